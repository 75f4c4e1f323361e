# Shell core tests.
torvane_add_gtest(GuiSettings SOURCES shell/tests/settings_test.cpp LIBS TorvaneGui)
torvane_add_gtest(GuiRegistryOptions GUI SOURCES shell/tests/registry_options_test.cpp LIBS TorvaneGui)
if(TARGET skins)
  torvane_add_gtest(GuiVerdict SOURCES shell/tests/verdict_test.cpp LIBS TorvaneGui)
endif()
