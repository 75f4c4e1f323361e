# System monitor views: the process tree, the process list and the system frame that hosts it,
# the process detail dialog with its connections and loaded-files pages, and the services,
# drivers and process-history pages with their cache and detail dialogs.
list(APPEND TORVANE_GUI_SOURCES
  monitor/process_tree.cpp
  monitor/process_tree_observer.cpp
  monitor/hover_buttons.cpp
  monitor/process_icon_cache.cpp
  monitor/process_list_actions.cpp
  monitor/process_list_columns.cpp
  monitor/process_list_observer.cpp
  monitor/process_list_view.cpp
  monitor/process_list_view_paint.cpp
  monitor/process_menu.cpp
  monitor/system_frame.cpp
  monitor/process_detail_connection_rows.cpp
  monitor/process_detail_load_file_list_ctrl.cpp
  monitor/process_detail_dialog.cpp
  monitor/process_detail_texts.cpp
  monitor/process_detail_window.cpp
  monitor/detail_dialog_texts.cpp
  monitor/driver_detail_dialog.cpp
  monitor/driver_list_view.cpp
  monitor/page_menu.cpp
  monitor/proc_history_detail_dialog.cpp
  monitor/proc_history_view.cpp
  monitor/service_item_cache.cpp
  monitor/service_list_view.cpp
  monitor/service_page.cpp
  monitor/system_pages.cpp)
