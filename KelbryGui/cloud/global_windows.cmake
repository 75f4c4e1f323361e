# The windows of the global scan: file lists, start, status and report pages, the report's
# small controls, the result tip and the engine detail dialog.
list(APPEND TORVANE_GUI_SOURCES
  cloud/global_shell_actions.cpp
  cloud/file_list_view_ctrl.cpp
  cloud/global_start_page.cpp)
