# Drawing helpers shared by the views and controls.
list(APPEND TORVANE_GUI_SOURCES
  controls/drawing_helpers.cpp)
