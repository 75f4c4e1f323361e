# Main window tests. They read and write the settings of the prefix's application-data folder.
torvane_add_gtest(GuiMainFrame GUI SOURCES shell/tests/main_frame_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui)
set_tests_properties(GuiMainFrame PROPERTIES RESOURCE_LOCK torvane_appdata)
