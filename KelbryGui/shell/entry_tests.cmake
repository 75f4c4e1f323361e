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
torvane_add_gtest(GuiFadeStateButton GUI SOURCES controls/tests/fade_state_button_test.cpp LIBS TorvaneGui)
