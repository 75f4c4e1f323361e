# Main window tests. They read and write the settings of the prefix's application-data folder.
torvane_add_gtest(GuiMainFrame GUI SOURCES shell/tests/main_frame_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui)
set_tests_properties(GuiMainFrame PROPERTIES RESOURCE_LOCK torvane_appdata)

# The program started as a user starts it. The hand-over host is the program with a recording
# single-file scan; the crash probe installs the program's crash reporter and crashes.
add_executable(TorvaneHandOverHost WIN32 shell/tests/main_frame_host.cpp ${TORVANE_GUI_RESOURCES})
target_link_libraries(TorvaneHandOverHost PRIVATE TorvaneGui)
target_link_options(TorvaneHandOverHost PRIVATE -municode)
torvane_target_defaults(TorvaneHandOverHost)
add_executable(TorvaneCrashProbe shell/tests/main_frame_crash_probe.cpp)
target_link_libraries(TorvaneCrashProbe PRIVATE TorvaneGui)
target_link_options(TorvaneCrashProbe PRIVATE -municode)
torvane_target_defaults(TorvaneCrashProbe)

torvane_add_gtest(GuiMainFrameProgram GUI TIMEOUT 240 SOURCES shell/tests/main_frame_program_test.cpp LIBS shell32)
target_compile_definitions(GuiMainFrameProgram PRIVATE MAINFRAME_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(GuiMainFrameProgram Torvane TorvaneHandOverHost TorvaneCrashProbe)
# The program it starts logs in and reports usage to the vendor stand-in.
set_tests_properties(GuiMainFrameProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

torvane_add_gtest(GuiMainFrameStatistics VENDOR TIMEOUT 60 SOURCES shell/tests/main_frame_statistics_test.cpp LIBS ws2_32)
add_dependencies(GuiMainFrameStatistics Torvane)
set_tests_properties(GuiMainFrameStatistics PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")
