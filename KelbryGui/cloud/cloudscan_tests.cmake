# The cloud-scan frame and its pages in-process, on answers made by the tests.
torvane_add_gtest(GuiCloudScanPage GUI TIMEOUT 120 SOURCES cloud/tests/cloudsec_scan_view_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiCloudHistory GUI TIMEOUT 120
  SOURCES cloud/tests/cloud_history_test.cpp ${TORVANE_DIALOG_RESOURCES} LIBS TorvaneGui)
torvane_add_gtest(GuiCloudscanFrame GUI TIMEOUT 120
  SOURCES cloud/tests/cloudscan_frame_test.cpp ${TORVANE_DIALOG_RESOURCES} LIBS TorvaneGui)
