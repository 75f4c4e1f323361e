# Cloud security views. Each component lists its files in its own fragment; a component that
# is not there yet is stood in for by its pending file, so the callers build.
foreach(part assist_label cloudscan global_windows global_scan)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${part}.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/${part}.cmake)
  elseif(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${part}_pending.cpp)
    list(APPEND TORVANE_GUI_SOURCES cloud/${part}_pending.cpp)
  endif()
endforeach()
