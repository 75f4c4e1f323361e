# The settings store, the verdicts and the window slot.
torvane_add_gtest(GuiSettings SOURCES app/tests/settings_test.cpp LIBS TorvaneGui)
# It replaces config.xml and filetrace.db in the prefix's application-data folder.
set_tests_properties(GuiSettings PROPERTIES RESOURCE_LOCK torvane_appdata)
torvane_add_gtest(GuiVerdict SOURCES app/tests/verdict_test.cpp LIBS TorvaneGui)
# The slot through which the scheduling worker's observers reach the views' windows.
torvane_add_gtest(GuiWindowSlot GUI SOURCES app/tests/window_slot_test.cpp LIBS TorvaneGui)
