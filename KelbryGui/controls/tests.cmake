# Window bases of the program's views, pages and tab frames.
torvane_add_gtest(GuiControlsWindowBases GUI SOURCES controls/tests/window_bases_test.cpp LIBS platform_atlwtl)
target_include_directories(GuiControlsWindowBases PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

# The list control: row orders without a window, then the window driven by messages.
torvane_add_gtest(GuiListCompare SOURCES controls/tests/list_compare_test.cpp controls/list_compare.cpp)
target_include_directories(GuiListCompare PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
torvane_add_gtest(GuiList GUI SOURCES controls/tests/list_ctrl_test.cpp controls/tests/list_ctrl_paint_test.cpp LIBS TorvaneGui)
# Some cases move the real mouse pointer (the system drag loop and the resize timer read it).
# Other test programs on the same desktop take the pointer and the focus now and then, so
# this one runs alone.
set_tests_properties(GuiList PROPERTIES RESOURCE_LOCK gui_pointer RUN_SERIAL TRUE)

# Tests of the dialog toolkit (windows under the test display).
torvane_add_gtest(GuiDialogLayout GUI TIMEOUT 120
  SOURCES controls/tests/dialog_layout_test.cpp controls/tests/dialog_layout_test.rc LIBS TorvaneGui)
torvane_add_gtest(GuiRichText GUI TIMEOUT 120 SOURCES controls/tests/rich_text_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiDetailTab GUI TIMEOUT 120 SOURCES controls/tests/detail_tab_test.cpp
  LIBS TorvaneGui platform_screenshot)
torvane_add_gtest(GuiSeparatorLine GUI TIMEOUT 60 SOURCES controls/tests/separator_line_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiBitmapButton GUI TIMEOUT 60 SOURCES controls/tests/bitmap_button_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiFadeStateButton GUI SOURCES controls/tests/fade_state_button_test.cpp LIBS TorvaneGui)
