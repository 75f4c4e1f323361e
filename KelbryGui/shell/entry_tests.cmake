torvane_add_gtest(GuiStartupOptions SOURCES shell/tests/startup_options_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiPathHandOver GUI SOURCES shell/tests/path_handover_test.cpp LIBS TorvaneGui)
