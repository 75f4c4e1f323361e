# Cross toolchain: x86_64 Windows with the posix thread model (std::thread, std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORVANE_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TORVANE_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVANE_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TORVANE_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TORVANE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Every binary carries its own GCC, C++ and winpthread runtimes, so the build's
# bin/ folder runs as it is under Wine and on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
