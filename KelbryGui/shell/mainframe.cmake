# Program entry, run routine, main window and crash reporter set-up.
list(APPEND TORVANE_GUI_SOURCES
  shell/crash_reporter_setup.cpp
  shell/main_frame.cpp
  shell/run.cpp)
list(APPEND TORVANE_GUI_LIBS platform_wtlext)
