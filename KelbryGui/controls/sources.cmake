# Window bases (header-only templates over our window class library), drawing helpers, the
# owner-drawn list control that every list of the views uses, and the dialog toolkit: layout
# engine, detail tab strip, formatted-text renderer, separator line and bitmap button.
list(APPEND TORVANE_GUI_SOURCES
  controls/drawing_helpers.cpp
  controls/global_command_bar.cpp
  controls/list_compare.cpp
  controls/list_drag_drop.cpp
  controls/list_title_tip.cpp
  controls/list_vista_style.cpp
  controls/list_vista_scroll.cpp
  controls/list_vista_input.cpp
  controls/list_vista_paint.cpp
  controls/list_vista_header.cpp
  controls/list_ctrl_data.cpp
  controls/list_columns.cpp
  controls/dialog_layout.cpp
  controls/rich_text.cpp
  controls/detail_tab.cpp
  controls/separator_line.cpp
  controls/bitmap_button.cpp
  controls/detail_dialog_handlers.cpp)
list(APPEND TORVANE_GUI_LIBS platform_atlwtl platform_wtlext)
