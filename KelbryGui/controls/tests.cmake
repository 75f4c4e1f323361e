# Window bases of the program's views, pages and tab frames.
torvane_add_gtest(GuiControlsWindowBases GUI SOURCES controls/tests/window_bases_test.cpp LIBS platform_atlwtl)
target_include_directories(GuiControlsWindowBases PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
