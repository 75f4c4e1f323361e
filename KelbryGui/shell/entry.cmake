# Program entry: start-up options, single instance, path hand-over.
list(APPEND TORVANE_GUI_SOURCES
  shell/startup_options.cpp
  shell/single_instance.cpp
  shell/path_handover.cpp)

# Process, power and hand-over actions offered to every view.
list(APPEND TORVANE_GUI_SOURCES
  shell/action_prompts.cpp
  shell/process_actions.cpp
  shell/system_commands.cpp
  shell/cloud_handover.cpp
  shell/process_tree_observer.cpp)

# Main window parts: status panel, tray icon and the texts they show.
list(APPEND TORVANE_GUI_SOURCES
  shell/system_info_text.cpp
  shell/status_panel.cpp
  shell/tray_icon.cpp)
list(APPEND TORVANE_GUI_SOURCES shell/ribbon.cpp)
