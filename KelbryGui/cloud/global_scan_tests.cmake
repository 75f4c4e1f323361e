# The global scan's rules and phases, and the defense's queue, without windows.
torvane_add_gtest(GuiGlobalScanPhases SOURCES cloud/tests/global_scan_phases_test.cpp
  cloud/tests/defense_alerts_test.cpp LIBS TorvaneGui)
