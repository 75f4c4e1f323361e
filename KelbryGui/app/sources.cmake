# What every view shares, below the views and above the controls: the window messages and
# command ids, the verdicts and their looks, the settings store, the action prompts, the
# process actions and the hand-over of a file to the cloud scan.
list(APPEND TORVANE_GUI_SOURCES
  app/action_prompts.cpp
  app/cloud_handover.cpp
  app/process_actions.cpp
  app/settings.cpp
  app/verdict.cpp)
