# The services, drivers and history pages, in-process over real Kelbrycore data.
torvane_add_gtest(GuiServiceItemCache SOURCES monitor/tests/service_item_cache_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiServicePages GUI TIMEOUT 180
  SOURCES monitor/tests/service_pages_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui platform_screenshot)
