# Reruns text/generate_composition.py into WORK_DIR and compares with the
# checked-in table; skipped without /usr/bin/python3 (the test matches the
# word "skipped": CMake 3.25 has no exit code for a script).
if(NOT EXISTS /usr/bin/python3)
  message("no /usr/bin/python3: skipped")
  return()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND /usr/bin/python3 -B "${SOURCE_DIR}/text/generate_composition.py" "${WORK_DIR}"
                RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
  message(FATAL_ERROR "text/generate_composition.py failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/CompositionData.cpp"
                        "${SOURCE_DIR}/text/CompositionData.cpp" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "text/CompositionData.cpp differs from what text/generate_composition.py makes now")
endif()
