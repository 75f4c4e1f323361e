# The services, drivers and process-history pages, their cache and detail dialogs.
list(APPEND TORVANE_GUI_SOURCES
  monitor/detail_texts.cpp
  monitor/driver_detail_dialog.cpp
  monitor/driver_list_view.cpp
  monitor/page_menu.cpp
  monitor/proc_history_detail_dialog.cpp
  monitor/proc_history_view.cpp
  monitor/service_item_cache.cpp
  monitor/service_list_view.cpp
  monitor/service_page.cpp
  monitor/system_page_actions.cpp
  monitor/system_pages.cpp)
