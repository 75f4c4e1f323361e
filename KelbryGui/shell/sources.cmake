# Shell core: message catalogue, settings store, registry options, usage reports, verdicts.
list(APPEND TORVANE_GUI_SOURCES
  shell/settings.cpp
  shell/registry_options.cpp
  shell/usage_stats.cpp
  shell/verdict.cpp
  app/shell_effects.cpp
  app/core_queries.cpp
  app/system_clock.cpp)
list(APPEND TORVANE_GUI_LIBS skins)
