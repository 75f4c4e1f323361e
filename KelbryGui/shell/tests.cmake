# Shell core tests.
torvane_add_gtest(GuiSettings SOURCES shell/tests/settings_test.cpp LIBS TorvaneGui)
# It replaces config.xml and filetrace.db in the prefix's application-data folder.
set_tests_properties(GuiSettings PROPERTIES RESOURCE_LOCK torvane_appdata)
torvane_add_gtest(GuiRegistryOptions GUI SOURCES shell/tests/registry_options_test.cpp LIBS TorvaneGui)
# The option pages write the same registry values.
set_tests_properties(GuiRegistryOptions PROPERTIES RESOURCE_LOCK torvane_registry)
torvane_add_gtest(GuiVerdict SOURCES shell/tests/verdict_test.cpp LIBS TorvaneGui)
# The usage reports carry the version of the running program: this test carries Torvane's.
torvane_add_gtest(GuiUsageStats SOURCES shell/tests/usage_stats_test.cpp res/version.rc LIBS TorvaneGui)
target_compile_definitions(GuiUsageStats PRIVATE TORVANE_EXPECTED_VERSION="${PROJECT_VERSION}")
torvane_add_gtest(GuiUsageStatsVendor VENDOR SOURCES shell/tests/usage_stats_vendor_test.cpp res/version.rc
  LIBS TorvaneGui ws2_32)
target_compile_definitions(GuiUsageStatsVendor PRIVATE TORVANE_EXPECTED_VERSION="${PROJECT_VERSION}")
# The slot through which the scheduling worker's observers reach the views' windows.
torvane_add_gtest(GuiWindowSlot GUI SOURCES app/tests/window_slot_test.cpp LIBS TorvaneGui)
