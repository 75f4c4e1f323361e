# The process list in this process on synthetic processes; the system frame; the program itself.
torvane_add_gtest(GuiProcessList GUI SOURCES monitor/tests/process_list_view_test.cpp ${TORVANE_GUI_RESOURCES}
  LIBS TorvaneGui)
