torvane_add_gtest(GuiProcessTree SOURCES monitor/tests/process_tree_test.cpp LIBS TorvaneGui)

# The process list in this process on synthetic processes; the system frame; the program itself.
torvane_add_gtest(GuiProcessList GUI SOURCES monitor/tests/process_list_view_test.cpp ${TORVANE_GUI_RESOURCES}
  LIBS TorvaneGui platform_screenshot)

# Torvane.exe with the vendor stand-in: the live tree, a child's row and its rating, GDI objects;
# the rows under a churn of short-lived processes (about a minute).
torvane_add_gtest(GuiProcessListProgram GUI VENDOR TIMEOUT 240 SOURCES monitor/tests/process_list_program_test.cpp
  LIBS TorvaneGui ws2_32 ntdll psapi)
add_dependencies(GuiProcessListProgram Torvane ProcessTreeProbe)
# It runs alone: every program that other tests start meanwhile would be a row (and an icon)
# more, and its two-second limits would measure the machine's load.
set_tests_properties(GuiProcessListProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata" RUN_SERIAL TRUE)

# The system frame with recording pages; it releases the process tree when it goes, so it has
# a program of its own.
torvane_add_gtest(GuiSystemFrame GUI SOURCES monitor/tests/system_frame_test.cpp ${TORVANE_GUI_RESOURCES} LIBS TorvaneGui)
# Its tooltip test moves the real pointer and its pictures are read from the shared screen.
set_tests_properties(GuiProcessList PROPERTIES RESOURCE_LOCK gui_pointer RUN_SERIAL TRUE)

# The process detail dialog in-process: its texts, its event pages against synthetic events and
# a real module pass of a child process, its buttons and the process actions, painting after a
# drag, placement, resources, screenshots.
torvane_add_gtest(GuiProcessDetail GUI TIMEOUT 600
  SOURCES monitor/tests/process_detail_test.cpp monitor/tests/process_detail_actions_test.cpp
    ${TORVANE_DIALOG_RESOURCES} res/menus.rc
  LIBS TorvaneGui platform_screenshot)
add_dependencies(GuiProcessDetail ProcessTreeProbe)
# Its real module passes and its fifty openings slow to a crawl when the window tests of the
# other programs share the Wine server with it.
set_tests_properties(GuiProcessDetail PROPERTIES RUN_SERIAL TRUE)

# Torvane.exe with the vendor stand-in: a real double click opens each detail dialog in front.
torvane_add_gtest(GuiDetailDialogsProgram GUI VENDOR TIMEOUT 240 SOURCES monitor/tests/detail_dialogs_program_test.cpp
  LIBS TorvaneGui ws2_32)
add_dependencies(GuiDetailDialogsProgram Torvane ProcessTreeProbe SystemPagesChild)
# Real mouse input goes to whatever window lies under the pointer: it runs alone.
set_tests_properties(GuiDetailDialogsProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata" RUN_SERIAL TRUE)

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
