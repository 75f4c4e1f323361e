# The list control: row orders without a window, then the window driven by messages.
torvane_add_gtest(GuiListCompare SOURCES controls/tests/list_compare_test.cpp controls/list_compare.cpp)
target_include_directories(GuiListCompare PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
torvane_add_gtest(GuiList GUI SOURCES controls/tests/list_ctrl_test.cpp controls/tests/list_ctrl_paint_test.cpp LIBS TorvaneGui)
target_compile_definitions(GuiList PRIVATE LIST_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
# Some cases move the real mouse pointer (the system drag loop and the resize timer read it).
# Other test programs on the same desktop take the pointer and the focus now and then, so
# this one runs alone.
set_tests_properties(GuiList PROPERTIES RESOURCE_LOCK gui_pointer RUN_SERIAL TRUE)
