# The services, drivers and history pages, in-process over real Kelbrycore data.
torvane_add_gtest(GuiServiceItemCache SOURCES monitor/tests/service_item_cache_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiServicePages GUI TIMEOUT 180
  SOURCES monitor/tests/service_pages_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui platform_screenshot)
add_executable(SystemPagesChild monitor/tests/system_pages_child.cpp)
target_link_options(SystemPagesChild PRIVATE -municode)
torvane_add_gtest(GuiProcHistory GUI TIMEOUT 180
  SOURCES monitor/tests/proc_history_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui platform_screenshot)
add_dependencies(GuiProcHistory SystemPagesChild)
torvane_add_gtest(GuiSystemPagesGdi GUI TIMEOUT 240
  SOURCES monitor/tests/system_pages_gdi_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui)
add_dependencies(GuiSystemPagesGdi SystemPagesChild)
