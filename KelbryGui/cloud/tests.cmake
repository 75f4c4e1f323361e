torvane_add_gtest(GuiAssistLabel GUI TIMEOUT 60 SOURCES cloud/tests/assist_label_test.cpp LIBS TorvaneGui)

# The cloud-scan frame and its pages in-process, on answers made by the tests.
torvane_add_gtest(GuiCloudScanPage GUI TIMEOUT 120 SOURCES cloud/tests/cloudsec_scan_view_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiCloudHistory GUI TIMEOUT 120
  SOURCES cloud/tests/cloud_history_test.cpp ${TORVANE_DIALOG_RESOURCES} LIBS TorvaneGui)
torvane_add_gtest(GuiCloudscanFrame GUI TIMEOUT 120
  SOURCES cloud/tests/cloudscan_frame_test.cpp ${TORVANE_DIALOG_RESOURCES} LIBS TorvaneGui)

# The same with the real scheduling core against the vendor stand-in. It reads and writes the
# trace database of the prefix's application-data folder.
torvane_add_gtest(GuiCloudscanVendor GUI VENDOR TIMEOUT 240
  SOURCES cloud/tests/cloudscan_vendor_test.cpp ${TORVANE_DIALOG_RESOURCES} LIBS TorvaneGui ws2_32 advapi32)
set_tests_properties(GuiCloudscanVendor PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

# Torvane.exe as a user starts it: a second start hands its file over; a restart keeps the history.
torvane_add_gtest(GuiCloudscanProgram GUI VENDOR TIMEOUT 180 SOURCES cloud/tests/cloudscan_program_test.cpp LIBS TorvaneGui ws2_32)
add_dependencies(GuiCloudscanProgram Torvane)
set_tests_properties(GuiCloudscanProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

# In-process tests of the global scan windows, with screenshots in bin/screenshots.
set(global_windows_tests
  GuiGlobalFileList:file_list_ctrl_test
  GuiGlobalStartPage:global_start_page_test
  GuiGlobalStatusPage:global_status_page_test
  GuiGlobalReportStatics:report_statics_test
  GuiGlobalReportPage:global_report_page_test
  GuiGlobalDetailDialog:engine_detail_dialog_test
  GuiGlobalTipFrm:global_tip_frm_test)
foreach(entry ${global_windows_tests})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 test)
  list(GET parts 1 source)
  torvane_add_gtest(${test} GUI TIMEOUT 600 SOURCES cloud/tests/${source}.cpp ${TORVANE_DIALOG_RESOURCES}
    LIBS TorvaneGui)
endforeach()
# The report page fed by the scheduling core from the vendor stand-in.
torvane_add_gtest(GuiGlobalReportVendor GUI VENDOR TIMEOUT 120 SOURCES cloud/tests/global_report_vendor_test.cpp
  LIBS TorvaneGui)
set_tests_properties(GuiGlobalReportVendor PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

# The global scan's rules and phases, and the defense's queue, without windows.
torvane_add_gtest(GuiGlobalScanPhases SOURCES cloud/tests/global_scan_phases_test.cpp
  cloud/tests/defense_alerts_test.cpp LIBS TorvaneGui)
# The defense popup in-process, with screenshots in bin/screenshots.
torvane_add_gtest(GuiDefensePopup GUI TIMEOUT 120 SOURCES cloud/tests/cloudsec_defense_frm_test.cpp
  LIBS TorvaneGui platform_screenshot)
# The notice's box writes the settings, which are read from the application-data folder.
set_tests_properties(GuiDefensePopup PROPERTIES RESOURCE_LOCK torvane_appdata)

# The real program against the stand-in: programs and a module of a scratch folder, other
# machines seeded, the page read from the windows it shows. Screenshots in bin/screenshots.
add_executable(GlobalScanChild cloud/tests/global_scan_child.cpp)
target_link_options(GlobalScanChild PRIVATE -municode)
torvane_target_defaults(GlobalScanChild)
add_library(GlobalScanHelper SHARED cloud/tests/global_scan_helper.cpp)
set_target_properties(GlobalScanHelper PROPERTIES PREFIX "")
torvane_target_defaults(GlobalScanHelper)
torvane_add_gtest(GuiGlobalScanProgram GUI VENDOR TIMEOUT 900 SOURCES cloud/tests/global_scan_program_test.cpp
  LIBS ws2_32 advapi32 shell32)
add_dependencies(GuiGlobalScanProgram Torvane GlobalScanChild GlobalScanHelper)
set_tests_properties(GuiGlobalScanProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

# The page on the real core and network library against the stand-in's refused and stalled
# cloud endpoint, with the page's clock as a seam.
torvane_add_gtest(GuiGlobalScanFaults GUI VENDOR TIMEOUT 300
  SOURCES cloud/tests/global_scan_faults_test.cpp ${TORVANE_DIALOG_RESOURCES} res/menus.rc
  LIBS TorvaneGui ws2_32)
set_tests_properties(GuiGlobalScanFaults PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

# The defense on the real core beside an open process detail dialog: a new process's module
# checks leave the dialog's rows of its own process alone.
torvane_add_gtest(GuiDefenseWithProcessDetail GUI TIMEOUT 180
  SOURCES cloud/tests/defense_detail_test.cpp ${TORVANE_DIALOG_RESOURCES} res/menus.rc
  LIBS TorvaneGui)
add_dependencies(GuiDefenseWithProcessDetail GlobalScanChild GlobalScanHelper)
set_tests_properties(GuiDefenseWithProcessDetail PROPERTIES RESOURCE_LOCK "torvane_appdata")

# The page in-process on a fake core: what it shows at the ends of the phases, its figures and
# columns, and the references of the traced files it is handed.
torvane_add_gtest(GuiGlobalScanView GUI TIMEOUT 120
  SOURCES cloud/tests/global_scan_view_test.cpp ${TORVANE_DIALOG_RESOURCES} res/menus.rc LIBS TorvaneGui)

# The page on the real core and network library against a stand-in that reads uploads slowly:
# one upload per new file, one upload connection at a time.
torvane_add_gtest(GuiGlobalScanUploads GUI VENDOR TIMEOUT 300
  SOURCES cloud/tests/global_scan_uploads_test.cpp ${TORVANE_DIALOG_RESOURCES} res/menus.rc
  LIBS TorvaneGui ws2_32 psapi)
set_tests_properties(GuiGlobalScanUploads PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")
