# Moves a linked binary's debug information into a file of its own (cmake -P, a post-build step):
#   cmake -DOBJCOPY=<objcopy> -DBINARY=<exe or dll> -DDEBUG_FILE=<file.debug> -P split_debug_info.cmake
# objcopy stamps what it writes with the time of day; both files keep the link's time stamp
# instead, which is what a minidump records of each module.

function(read_le32 file offset out)
  file(READ ${file} bytes OFFSET ${offset} LIMIT 4 HEX)
  string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" big_endian "${bytes}")
  math(EXPR value "0x${big_endian}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

read_le32(${BINARY} 60 pe_header)  # e_lfanew
math(EXPR stamp_offset "${pe_header} + 8")
read_le32(${BINARY} ${stamp_offset} stamp)
set(ENV{SOURCE_DATE_EPOCH} ${stamp})

foreach(step "--only-keep-debug;${BINARY};${DEBUG_FILE}" "--strip-debug;--add-gnu-debuglink=${DEBUG_FILE};${BINARY}")
  execute_process(COMMAND ${OBJCOPY} ${step} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJCOPY} ${step} failed (${failed})")
  endif()
endforeach()
