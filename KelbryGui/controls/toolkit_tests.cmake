# Tests of the dialog toolkit (windows under the test display).
torvane_add_gtest(GuiDialogLayout GUI TIMEOUT 120
  SOURCES controls/tests/dialog_layout_test.cpp controls/tests/dialog_layout_test.rc LIBS TorvaneGui)
torvane_add_gtest(GuiRichText GUI TIMEOUT 120 SOURCES controls/tests/rich_text_test.cpp LIBS TorvaneGui)
