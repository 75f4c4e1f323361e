torvane_add_gtest(GuiAssistLabel GUI TIMEOUT 60 SOURCES cloud/tests/assist_label_test.cpp LIBS TorvaneGui)
