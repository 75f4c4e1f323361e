# The windows of the global scan: file lists, start, status and report pages, the report's
# small controls, the result tip and the engine detail dialog.
list(APPEND TORVANE_GUI_SOURCES
  cloud/global_shell_actions.cpp
  cloud/file_list_view_ctrl.cpp
  cloud/global_start_page.cpp
  cloud/marked_text.cpp
  cloud/pie_static.cpp
  cloud/tip_static.cpp
  cloud/check_box_lable.cpp
  cloud/person_static.cpp
  cloud/phase_coverage.cpp
  cloud/global_status_page.cpp
  cloud/engine_row_list_ctrl.cpp
  cloud/soft_list_view_ctrl.cpp
  cloud/virus_list_view_ctrl.cpp
  cloud/sures_list_view_ctrl.cpp
  cloud/global_affix_page.cpp
  cloud/global_detail_context.cpp
  cloud/global_tip_frm.cpp)
