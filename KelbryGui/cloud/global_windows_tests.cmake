# In-process tests of the global scan windows, with screenshots in <build>/screenshots.
set(global_windows_shots ${CMAKE_BINARY_DIR}/screenshots)
torvane_add_gtest(GuiGlobalFileList GUI TIMEOUT 120 SOURCES cloud/tests/file_list_view_test.cpp
  LIBS TorvaneGui platform_screenshot)
torvane_add_gtest(GuiGlobalStartPage GUI TIMEOUT 120 SOURCES cloud/tests/global_start_page_test.cpp
  LIBS TorvaneGui platform_screenshot)
foreach(test GuiGlobalFileList GuiGlobalStartPage)
  target_compile_definitions(${test} PRIVATE GLOBAL_SHOT_DIR="${global_windows_shots}")
endforeach()
