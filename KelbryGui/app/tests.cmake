# The settings store and the verdicts.
torvane_add_gtest(GuiSettings SOURCES app/tests/settings_test.cpp LIBS TorvaneGui)
# It replaces config.xml and filetrace.db in the prefix's application-data folder.
set_tests_properties(GuiSettings PROPERTIES RESOURCE_LOCK torvane_appdata)
torvane_add_gtest(GuiVerdict SOURCES app/tests/verdict_test.cpp LIBS TorvaneGui)
