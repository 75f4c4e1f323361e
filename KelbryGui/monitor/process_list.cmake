# The process list and the system frame that hosts it.
list(APPEND TORVANE_GUI_SOURCES
  monitor/hover_buttons.cpp
  monitor/process_icon_cache.cpp
  monitor/process_list_actions.cpp
  monitor/process_list_columns.cpp
  monitor/process_list_observer.cpp
  monitor/process_list_view.cpp
  monitor/process_list_view_paint.cpp
  monitor/process_menu.cpp
  monitor/system_frame.cpp)
