# System monitor views. Each component lists its files in its own fragment; a component that
# is not there yet is stood in for by its pending file, so the callers build.
list(APPEND TORVANE_GUI_SOURCES
  monitor/process_tree.cpp)
foreach(part process_list process_detail system_pages)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${part}.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/${part}.cmake)
  elseif(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${part}_pending.cpp)
    list(APPEND TORVANE_GUI_SOURCES monitor/${part}_pending.cpp)
  endif()
endforeach()
