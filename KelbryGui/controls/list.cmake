# The owner-drawn list control that every list of the views uses.
list(APPEND TORVANE_GUI_SOURCES
  controls/list_compare.cpp
  controls/list_drag_drop.cpp
  controls/list_title_tip.cpp
  controls/list_vista_style.cpp
  controls/list_vista_scroll.cpp
  controls/list_vista_input.cpp
  controls/list_vista_paint.cpp
  controls/list_vista_header.cpp
  controls/list_ctrl_data.cpp
  controls/list_columns.cpp)
