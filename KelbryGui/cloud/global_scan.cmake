# The global scan view, its phases and the automatic-defense popup.
list(APPEND TORVANE_GUI_SOURCES
  cloud/global_scan_rules.cpp
  cloud/global_scan_phases.cpp
  cloud/defense_alerts.cpp
  cloud/cloudsec_defense_frm.cpp
  cloud/cloud_global_scan_view.cpp)
