# The services, drivers and history pages, in-process over real Kelbrycore data.
torvane_add_gtest(GuiServiceItemCache SOURCES monitor/tests/service_item_cache_test.cpp LIBS TorvaneGui platform_screenshot)
torvane_add_gtest(GuiServicePages GUI TIMEOUT 180
  SOURCES monitor/tests/service_pages_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui platform_screenshot)
add_executable(SystemPagesChild monitor/tests/system_pages_child.cpp)
target_link_options(SystemPagesChild PRIVATE -municode)
torvane_target_defaults(SystemPagesChild)
torvane_add_gtest(GuiProcHistory GUI TIMEOUT 300
  SOURCES monitor/tests/proc_history_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui platform_screenshot)
add_dependencies(GuiProcHistory SystemPagesChild)
torvane_add_gtest(GuiSystemPagesGdi GUI TIMEOUT 480
  SOURCES monitor/tests/system_pages_gdi_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui platform_screenshot)
add_dependencies(GuiSystemPagesGdi SystemPagesChild)
# The pages in the real program, against the vendor stand-in.
torvane_add_gtest(GuiSystemPagesProgram GUI VENDOR TIMEOUT 480 SOURCES monitor/tests/system_pages_program_test.cpp
  LIBS TorvaneGui ws2_32 platform_screenshot)
add_dependencies(GuiSystemPagesProgram Torvane SystemPagesChild)
set_tests_properties(GuiSystemPagesProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata;system_pages_screen")
# The pages' screenshots are taken from the shared screen, and the history cases start
# programs that a running Torvane.exe would list (with new icons, changing its GDI count):
# these programs, and the process list's program test, take turns.
set_tests_properties(GuiServicePages GuiProcHistory GuiSystemPagesGdi PROPERTIES RESOURCE_LOCK system_pages_screen)
set_property(TEST GuiProcessListProgram APPEND PROPERTY RESOURCE_LOCK system_pages_screen)
# The two GDI cases keep the run's one Wine server busy with window traffic for a minute; alone,
# they slow no other program's start.
set_tests_properties(GuiSystemPagesGdi GuiSystemPagesProgram PROPERTIES RUN_SERIAL TRUE)
