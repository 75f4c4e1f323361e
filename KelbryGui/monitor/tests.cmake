torvane_add_gtest(GuiProcessTree SOURCES monitor/tests/process_tree_test.cpp LIBS TorvaneGui)
