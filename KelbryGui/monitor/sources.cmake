# System monitor views.
list(APPEND TORVANE_GUI_SOURCES
  monitor/process_tree.cpp)
