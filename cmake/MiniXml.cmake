# Mini-XML 3.x, compiled from Debian's source package that scripts/fetch-mxml unpacks
# into .cache/mxml (outside the repository's tracked files).
set(TORVANE_MXML_SOURCE ${CMAKE_SOURCE_DIR}/.cache/mxml/src CACHE PATH "Unpacked Mini-XML source")
if(NOT EXISTS ${TORVANE_MXML_SOURCE}/mxml.h)
  message(FATAL_ERROR "Mini-XML source not found in ${TORVANE_MXML_SOURCE}: run scripts/setup")
endif()

set(mxml_sources)
foreach(part attr entity file get index node private search set string)
  list(APPEND mxml_sources ${TORVANE_MXML_SOURCE}/mxml-${part}.c)
endforeach()

add_library(mxml STATIC ${mxml_sources})
target_include_directories(mxml
  PUBLIC ${TORVANE_MXML_SOURCE}
  PRIVATE ${CMAKE_SOURCE_DIR}/cmake/mxml)
set_target_properties(mxml PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(mxml PRIVATE -w)
