# The dialog toolkit: layout engine, detail tab strip, formatted-text renderer, separator line
# and bitmap button.
list(APPEND TORVANE_GUI_SOURCES
  controls/dialog_layout.cpp
  controls/rich_text.cpp
  controls/detail_tab.cpp
  controls/separator_line.cpp
  controls/bitmap_button.cpp
  controls/detail_dialog_handlers.cpp)
list(APPEND TORVANE_GUI_LIBS platform_wtlext)
