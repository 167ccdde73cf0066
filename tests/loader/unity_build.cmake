# The loader's C files concatenated into one translation unit, as an
# application's unity build compiles them, and that compiled as strict C99:
# a static name defined in two of the files, or a macro one leaves behind
# for the next, fails here.
#   cmake -DCC=... -DSOURCE_DIR=... -DWORK_DIR=... -P unity_build.cmake
file(GLOB core_files ${SOURCE_DIR}/loader/*.c)
file(GLOB plural_files ${SOURCE_DIR}/loader/plural/*.c)
# mkt_loader.c first: it sets the POSIX feature macro before any system header.
list(REMOVE_ITEM core_files ${SOURCE_DIR}/loader/mkt_loader.c)
set(files ${SOURCE_DIR}/loader/mkt_loader.c ${core_files} ${plural_files})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(unity ${WORK_DIR}/mkt_loader_unity.c)
file(WRITE ${unity} "")
foreach(file IN LISTS files)
  file(READ ${file} text)
  file(APPEND ${unity} "${text}")
endforeach()
execute_process(
  COMMAND ${CC} -std=c99 -pedantic -Wall -Wextra -Werror -I${SOURCE_DIR}/loader
          -I${SOURCE_DIR}/loader/plural -c -o ${WORK_DIR}/mkt_loader_unity.o ${unity}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the loader's C files do not compile as one translation unit")
endif()
list(LENGTH files count)
message(STATUS "${count} C files compiled as one translation unit")
