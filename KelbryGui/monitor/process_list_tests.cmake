# The process list in this process on synthetic processes; the system frame; the program itself.
torvane_add_gtest(GuiProcessList GUI SOURCES monitor/tests/process_list_view_test.cpp ${TORVANE_GUI_RESOURCES}
  LIBS TorvaneGui platform_screenshot)

# Torvane.exe with the vendor stand-in: the live tree, a child's row and its rating, GDI objects;
# the rows under a churn of short-lived processes (about a minute).
torvane_add_gtest(GuiProcessListProgram GUI VENDOR TIMEOUT 240 SOURCES monitor/tests/process_list_program_test.cpp
  LIBS TorvaneGui ws2_32 ntdll psapi)
target_compile_definitions(GuiProcessListProgram PRIVATE PROCESS_LIST_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(GuiProcessListProgram Torvane ProcessTreeProbe)
# It runs alone: every program that other tests start meanwhile would be a row (and an icon)
# more, and its two-second limits would measure the machine's load.
set_tests_properties(GuiProcessListProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata" RUN_SERIAL TRUE)

# The system frame with recording pages; it releases the process tree when it goes, so it has
# a program of its own.
torvane_add_gtest(GuiSystemFrame GUI SOURCES monitor/tests/system_frame_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui)
# Its tooltip test moves the real pointer and its pictures are read from the shared screen.
set_tests_properties(GuiProcessList PROPERTIES RESOURCE_LOCK gui_pointer RUN_SERIAL TRUE)
