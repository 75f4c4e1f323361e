# The process detail dialog with its connections and loaded-files pages.
list(APPEND TORVANE_GUI_SOURCES
  monitor/connection_rows.cpp
  monitor/load_file_list_view.cpp
  monitor/proc_detail_context.cpp
  monitor/process_detail_texts.cpp
  monitor/process_detail_window.cpp)
