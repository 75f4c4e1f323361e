# Resources of the built program, read back from Torvane.exe.
torvane_add_gtest(GuiResources SOURCES res/tests/resources_test.cpp LIBS TorvaneGui version)
target_compile_definitions(GuiResources PRIVATE TORVANE_EXPECTED_VERSION="${PROJECT_VERSION}")
add_dependencies(GuiResources Torvane)
