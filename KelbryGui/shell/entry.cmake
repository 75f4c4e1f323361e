# Program entry: start-up options, single instance, path hand-over.
list(APPEND TORVANE_GUI_SOURCES
  shell/startup_options.cpp
  shell/single_instance.cpp
  shell/path_handover.cpp)
