# The dialog toolkit: layout engine, detail tab strip, formatted-text renderer, separator line
# and bitmap button.
list(APPEND TORVANE_GUI_SOURCES
  controls/dialog_layout.cpp
  controls/rich_text.cpp)
list(APPEND TORVANE_GUI_LIBS platform_wtlext)
