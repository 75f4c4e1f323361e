# Shared build helpers for every Torvane target.

set(TORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Wno-cast-function-type)
# A warning fails the build, so that a fresh clone's build (and CI's) prints none. A developer
# may turn it off in a build folder of their own: cmake -DTORVANE_WARNINGS_AS_ERRORS=OFF.
option(TORVANE_WARNINGS_AS_ERRORS "Compiler warnings in our own code fail the build" ON)
if(TORVANE_WARNINGS_AS_ERRORS)
  list(APPEND TORVANE_WARNINGS -Werror)
endif()

# Debug information stays in the build tree, in debug/<binary>.debug: the binaries in bin/ (the
# folder a user copies) carry none, only their symbol names. Each binary names its debug file
# (.gnu_debuglink), and both keep the link's time stamp, which a minidump records for every
# module: a dump is matched to its binaries and their debug files by name and time stamp.
# (No build id: Wine's dbghelp faults on the CodeView record that it adds, and the crash
# reporter's dump then comes out incomplete.)
set(TORVANE_DEBUG_DIR ${CMAKE_BINARY_DIR}/debug)
set(TORVANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
file(MAKE_DIRECTORY ${TORVANE_DEBUG_DIR})

function(torvane_split_debug_info target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE" AND NOT type STREQUAL "SHARED_LIBRARY")
    return()
  endif()
  set(debug_file ${TORVANE_DEBUG_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DBINARY=$<TARGET_FILE:${target}>
            -DDEBUG_FILE=${debug_file} -P ${TORVANE_CMAKE_DIR}/split_debug_info.cmake
    VERBATIM)
endfunction()

# torvane_target_defaults(<target>): warnings and common settings for our own code.
function(torvane_target_defaults target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${TORVANE_WARNINGS}>)
  torvane_split_debug_info(${target})
endfunction()

# torvane_add_gtest(<name> SOURCES ... [LIBS ...] [GUI] [VENDOR] [TIMEOUT s])
# Builds a GoogleTest program and registers it with ctest; ctest runs it under Wine
# through the cross-compiling emulator. GUI tests need the X display that scripts/test starts;
# VENDOR tests need the vendor stand-in fixture (see tools/vendor-service).
function(torvane_add_gtest name)
  cmake_parse_arguments(T "GUI;VENDOR" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} torvane_gtest_main)
  torvane_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(labels unit)
  if(T_GUI)
    list(APPEND labels gui)
  endif()
  # wine-run shows the stacks of a program that is still running shortly before the limit.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}"
    ENVIRONMENT "TORVANE_TEST_TIMEOUT=${T_TIMEOUT}")
  # Every test waits for the vendor stand-in to hold its ports: a library started by any test
  # binds the client's UDP port on all addresses, which would keep the stand-in from binding
  # the same port on loopback. VENDOR tests also take turns with the stand-in's state.
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED vendor_service)
  if(T_VENDOR)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK vendor_service)
  endif()
endfunction()

# torvane_add_dll(<name> <sources...>): a Windows DLL named exactly <name>.dll with plain
# C exports. Public headers live in <folder>/include; the exporting side sees <NAME>_BUILD.
function(torvane_add_dll name)
  add_library(${name} SHARED ${ARGN})
  string(TOUPPER ${name} upper)
  set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib.a")
  target_compile_definitions(${name} PRIVATE ${upper}_BUILD)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  # Exports keep their plain names (no @N decorations, no C++ mangling).
  target_link_options(${name} PRIVATE -Wl,--kill-at)
  torvane_target_defaults(${name})
endfunction()
