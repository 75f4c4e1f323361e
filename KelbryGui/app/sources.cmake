# What every view shares, below the views and above the controls: the window messages and
# command ids, the verdicts and their looks, the settings store, the action prompts, the
# process actions, the hand-over of a file to the cloud scan, and the two tables through which
# the views reach the shell's outside effects and the scheduling core's queries.
list(APPEND TORVANE_GUI_SOURCES
  app/action_prompts.cpp
  app/cloud_handover.cpp
  app/core_queries.cpp
  app/process_actions.cpp
  app/settings.cpp
  app/shell_actions.cpp
  app/shell_effects.cpp
  app/system_clock.cpp
  app/verdict.cpp)
