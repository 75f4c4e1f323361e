# Tests of the dialog toolkit (windows under the test display).
torvane_add_gtest(GuiDialogLayout GUI TIMEOUT 120
  SOURCES controls/tests/dialog_layout_test.cpp controls/tests/dialog_layout_test.rc LIBS TorvaneGui)
torvane_add_gtest(GuiRichText GUI TIMEOUT 120 SOURCES controls/tests/rich_text_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiDetailTab GUI TIMEOUT 120 SOURCES controls/tests/detail_tab_test.cpp
  LIBS TorvaneGui platform_screenshot)
torvane_add_gtest(GuiSeparatorLine GUI TIMEOUT 60 SOURCES controls/tests/separator_line_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiBitmapButton GUI TIMEOUT 60 SOURCES controls/tests/bitmap_button_test.cpp LIBS TorvaneGui)
