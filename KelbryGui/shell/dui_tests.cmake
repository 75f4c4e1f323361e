# The option and help pages and their frames. The page test writes the registry values of the
# general page (Run and taskmgr.exe Debugger) in the prefix and puts them back.
torvane_add_gtest(GuiDuiPages GUI SOURCES shell/tests/dui_pages_test.cpp res/version.rc LIBS TorvaneGui)
target_compile_definitions(GuiDuiPages PRIVATE "TORVANE_EXPECTED_VERSION_W=L\"${PROJECT_VERSION}\"")
set_tests_properties(GuiDuiPages PROPERTIES RESOURCE_LOCK torvane_registry)
# With the program's version, so the about page in its picture shows it.
torvane_add_gtest(GuiDuiFrames GUI SOURCES shell/tests/dui_frames_test.cpp res/version.rc LIBS TorvaneGui)
