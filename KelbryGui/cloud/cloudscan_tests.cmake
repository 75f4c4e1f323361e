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
target_compile_definitions(GuiCloudscanVendor PRIVATE CLOUDSCAN_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_tests_properties(GuiCloudscanVendor PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")

# Torvane.exe as a user starts it: a second start hands its file over; a restart keeps the history.
torvane_add_gtest(GuiCloudscanProgram GUI VENDOR TIMEOUT 180 SOURCES cloud/tests/cloudscan_program_test.cpp LIBS TorvaneGui ws2_32)
target_compile_definitions(GuiCloudscanProgram PRIVATE CLOUDSCAN_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(GuiCloudscanProgram Torvane)
set_tests_properties(GuiCloudscanProgram PROPERTIES RESOURCE_LOCK "vendor_service;torvane_appdata")
