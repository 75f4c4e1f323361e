# The cloud-scan frame with its single-file scan and cloud history pages and the history's
# detail dialog.
list(APPEND TORVANE_GUI_SOURCES
  cloud/cloud_scan_listctrl.cpp
  cloud/cloudsec_scan_view.cpp
  cloud/cloud_history_detail.cpp
  cloud/cloudhistory_listctrl.cpp
  cloud/cloudsec_history_view.cpp
  cloud/cloudscan_frame.cpp)
