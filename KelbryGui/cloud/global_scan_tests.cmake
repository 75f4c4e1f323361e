# The global scan's rules and phases, and the defense's queue, without windows.
torvane_add_gtest(GuiGlobalScanPhases SOURCES cloud/tests/global_scan_phases_test.cpp
  cloud/tests/defense_alerts_test.cpp LIBS TorvaneGui)
# The defense popup in-process, with screenshots in <build>/screenshots.
torvane_add_gtest(GuiDefensePopup GUI TIMEOUT 120 SOURCES cloud/tests/cloudsec_defense_frm_test.cpp
  LIBS TorvaneGui platform_screenshot)
target_compile_definitions(GuiDefensePopup PRIVATE GLOBAL_SHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
