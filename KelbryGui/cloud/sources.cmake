# Cloud security views: the assist label; the cloud-scan frame with its single-file scan and
# cloud history pages and the history's detail dialog; the windows of the global scan (file
# lists, start, status and report pages, the report's small controls, the result tip and the
# engine detail dialog); the global scan view, its phases and the automatic-defense popup.
list(APPEND TORVANE_GUI_SOURCES
  cloud/cloudsec_assist_label_ctrl.cpp
  cloud/cloud_scan_list_ctrl.cpp
  cloud/cloudsec_scan_view.cpp
  cloud/cloud_history_detail_dialog.cpp
  cloud/cloud_history_list_ctrl.cpp
  cloud/cloudsec_history_view.cpp
  cloud/cloudscan_frame.cpp
  cloud/file_list_ctrl.cpp
  cloud/global_start_page.cpp
  cloud/marked_text.cpp
  cloud/pie_static.cpp
  cloud/tip_static.cpp
  cloud/check_box_lable.cpp
  cloud/person_static.cpp
  cloud/phase_coverage.cpp
  cloud/global_status_page.cpp
  cloud/engine_row_list_ctrl.cpp
  cloud/soft_list_ctrl.cpp
  cloud/virus_list_ctrl.cpp
  cloud/sures_list_ctrl.cpp
  cloud/global_report_page.cpp
  cloud/engine_detail_dialog.cpp
  cloud/global_tip_frm.cpp
  cloud/global_scan_rules.cpp
  cloud/global_scan_phases.cpp
  cloud/defense_alerts.cpp
  cloud/cloudsec_defense_frm.cpp
  cloud/cloud_global_scan_view.cpp)
