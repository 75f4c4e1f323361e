torvane_add_gtest(GuiStartupOptions SOURCES shell/tests/startup_options_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiPathHandOver GUI SOURCES shell/tests/path_handover_test.cpp LIBS TorvaneGui)
# It registers the main window class, which the program tests look for.
set_tests_properties(GuiPathHandOver PROPERTIES RESOURCE_LOCK torvane_appdata)

add_executable(ProcessTreeProbe shell/tests/process_tree_probe.cpp)
target_link_options(ProcessTreeProbe PRIVATE -municode)
torvane_target_defaults(ProcessTreeProbe)
torvane_add_gtest(GuiProcessActions SOURCES shell/tests/process_actions_test.cpp LIBS TorvaneGui)
add_dependencies(GuiProcessActions ProcessTreeProbe)
torvane_add_gtest(GuiSystemInfo GUI SOURCES shell/tests/system_info_text_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiRibbon GUI SOURCES shell/tests/ribbon_test.cpp LIBS TorvaneGui)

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
add_dependencies(GuiMainFrameProgram Torvane TorvaneHandOverHost TorvaneCrashProbe)
# The program it starts logs in and reports usage to the vendor stand-in.
set_tests_properties(GuiMainFrameProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

torvane_add_gtest(GuiMainFrameStatistics VENDOR TIMEOUT 60 SOURCES shell/tests/main_frame_statistics_test.cpp LIBS ws2_32)
add_dependencies(GuiMainFrameStatistics Torvane)
set_tests_properties(GuiMainFrameStatistics PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

# The option and help pages and their frames. The page test writes the registry values of the
# general page (Run and taskmgr.exe Debugger) in the prefix and puts them back.
torvane_add_gtest(GuiDuiPages GUI SOURCES shell/tests/dui_pages_test.cpp res/version.rc LIBS TorvaneGui)
target_compile_definitions(GuiDuiPages PRIVATE "TORVANE_EXPECTED_VERSION_W=L\"${PROJECT_VERSION}\"")
set_tests_properties(GuiDuiPages PROPERTIES RESOURCE_LOCK torvane_registry)
# With the program's version, so the about page in its picture shows it.
torvane_add_gtest(GuiDuiFrames GUI SOURCES shell/tests/dui_frames_test.cpp res/version.rc LIBS TorvaneGui)

# The registry options and the usage reports.
torvane_add_gtest(GuiRegistryOptions GUI SOURCES shell/tests/registry_options_test.cpp LIBS TorvaneGui)
# The option pages write the same registry values.
set_tests_properties(GuiRegistryOptions PROPERTIES RESOURCE_LOCK torvane_registry)
# The usage reports carry the version of the running program: this test carries Torvane's.
torvane_add_gtest(GuiUsageStats SOURCES shell/tests/usage_stats_test.cpp res/version.rc LIBS TorvaneGui)
target_compile_definitions(GuiUsageStats PRIVATE TORVANE_EXPECTED_VERSION="${PROJECT_VERSION}")
torvane_add_gtest(GuiUsageStatsVendor VENDOR SOURCES shell/tests/usage_stats_vendor_test.cpp res/version.rc
  LIBS TorvaneGui ws2_32)
target_compile_definitions(GuiUsageStatsVendor PRIVATE TORVANE_EXPECTED_VERSION="${PROJECT_VERSION}")
