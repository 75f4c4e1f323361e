# GoogleTest, cross-built from Debian's googletest source package.
set(TORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${TORVANE_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest source not found at ${TORVANE_GTEST_SOURCE}: run scripts/setup")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${TORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL)

# gtest_main with UTF-8 console output, so failures that print Chinese texts stay readable.
add_library(torvane_gtest_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/gtest_main.cpp)
target_link_libraries(torvane_gtest_main PUBLIC gtest)
target_include_directories(torvane_gtest_main PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
