# The process detail dialog in-process: its texts, its event pages against synthetic events and
# a real module pass of a child process, its buttons and the process actions, painting after a
# drag, placement, resources, screenshots.
torvane_add_gtest(GuiProcessDetail GUI TIMEOUT 600
  SOURCES monitor/tests/process_detail_test.cpp monitor/tests/process_detail_actions_test.cpp
    ${TORVANE_DIALOG_RESOURCES} res/menus.rc
  LIBS TorvaneGui platform_screenshot)
target_compile_definitions(GuiProcessDetail PRIVATE PROCESS_DETAIL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(GuiProcessDetail ProcessTreeProbe)
# Its real module passes and its fifty openings slow to a crawl when the window tests of the
# other programs share the Wine server with it.
set_tests_properties(GuiProcessDetail PROPERTIES RUN_SERIAL TRUE)

# Torvane.exe with the vendor stand-in: a real double click opens each detail dialog in front.
torvane_add_gtest(GuiDetailDialogsProgram GUI VENDOR TIMEOUT 240 SOURCES monitor/tests/detail_dialogs_program_test.cpp
  LIBS TorvaneGui ws2_32)
target_compile_definitions(GuiDetailDialogsProgram PRIVATE DETAIL_DIALOGS_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(GuiDetailDialogsProgram Torvane ProcessTreeProbe SystemPagesChild)
# Real mouse input goes to whatever window lies under the pointer: it runs alone.
set_tests_properties(GuiDetailDialogsProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata" RUN_SERIAL TRUE)
