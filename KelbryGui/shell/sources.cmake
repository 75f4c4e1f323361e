# The program: entry (start-up options, single instance, path hand-over), run routine, main
# window and its parts (status panel, tray icon, ribbon and the texts they show), crash reporter
# set-up, and the DirectUI option and help pages with their host and frames.
list(APPEND TORVANE_GUI_SOURCES
  shell/startup_options.cpp
  shell/single_instance.cpp
  shell/path_handover.cpp
  shell/system_commands.cpp
  shell/system_info_text.cpp
  shell/status_panel.cpp
  shell/tray_icon.cpp
  shell/ribbon.cpp
  shell/crash_reporter_setup.cpp
  shell/main_frame.cpp
  shell/run.cpp
  shell/registry_options.cpp
  shell/usage_stats.cpp
  shell/dui_directuix.cpp
  shell/dui_child_window.cpp
  shell/dui_pages.cpp
  shell/options_frame.cpp
  shell/help_frame.cpp)
list(APPEND TORVANE_GUI_LIBS platform_wtlext skins)

# The DirectUI page files go next to the program into bin/duixres; the check-box image is drawn
# at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(TORVANE_DUIXRES_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/duixres)
else()
  set(TORVANE_DUIXRES_DIR ${CMAKE_BINARY_DIR}/bin/duixres)
endif()
set(duixres_source ${CMAKE_CURRENT_SOURCE_DIR}/res/duixres)
set(duixres_outputs)
foreach(page_file
    optiongeneral/skin.xml optionadvanced/skin.xml helpabout/skin.xml helpnews/skin.xml
    helpnews/ComputerExamine.xml)
  add_custom_command(OUTPUT ${TORVANE_DUIXRES_DIR}/${page_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${duixres_source}/${page_file} ${TORVANE_DUIXRES_DIR}/${page_file}
    DEPENDS ${duixres_source}/${page_file}
    COMMENT "Page file ${page_file}")
  list(APPEND duixres_outputs ${TORVANE_DUIXRES_DIR}/${page_file})
endforeach()
add_custom_command(OUTPUT ${TORVANE_DUIXRES_DIR}/optiongeneral/btn_check.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TORVANE_DUIXRES_DIR}/optiongeneral
  COMMAND ${Python3_EXECUTABLE} ${duixres_source}/make_btn_check.py ${TORVANE_DUIXRES_DIR}/optiongeneral/btn_check.png
  DEPENDS ${duixres_source}/make_btn_check.py
  COMMENT "Check-box image of the general options page")
list(APPEND duixres_outputs ${TORVANE_DUIXRES_DIR}/optiongeneral/btn_check.png)
# As sources of the GUI library, the files are made before it (and so before the program).
list(APPEND TORVANE_GUI_SOURCES ${duixres_outputs})
