# Resources of Torvane.exe: icon, title string, manifest, version information and menus.
set(torvane_res_dir ${CMAKE_CURRENT_LIST_DIR})
set(torvane_res_files ${torvane_res_dir}/Torvane.rc ${torvane_res_dir}/version.rc ${torvane_res_dir}/menus.rc)
# The detail dialogs, one script each; tests that create a dialog link its script too.
set(TORVANE_DIALOG_RESOURCES)
foreach(dialog driver_detail proc_history_detail process_detail cloud_history_detail engine_detail)
  list(APPEND TORVANE_DIALOG_RESOURCES ${torvane_res_dir}/dialogs/${dialog}.rc)
endforeach()
list(APPEND torvane_res_files ${TORVANE_DIALOG_RESOURCES})
list(APPEND TORVANE_GUI_RESOURCES ${torvane_res_files})
set_property(SOURCE ${torvane_res_files} APPEND PROPERTY INCLUDE_DIRECTORIES
  ${CMAKE_CURRENT_SOURCE_DIR} ${torvane_res_dir})
set_property(SOURCE ${torvane_res_dir}/version.rc APPEND PROPERTY COMPILE_DEFINITIONS
  TORVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TORVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TORVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  TORVANE_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})
set_property(SOURCE ${torvane_res_dir}/Torvane.rc APPEND PROPERTY OBJECT_DEPENDS
  ${torvane_res_dir}/Torvane.ico ${torvane_res_dir}/Torvane.manifest)
