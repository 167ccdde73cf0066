# Reruns text/generate_character_names.py and conv/generate_tables.py into
# WORK_DIR and compares with the checked-in tables; skipped without
# /usr/bin/python3 and babel (the test matches the word "skipped": CMake 3.25
# has no exit code for a script).
if(NOT EXISTS /usr/bin/python3)
  message("no /usr/bin/python3: skipped")
  return()
endif()
execute_process(COMMAND /usr/bin/python3 -c "import babel" RESULT_VARIABLE has_babel)
if(NOT has_babel EQUAL 0)
  message("python3-babel is not installed: skipped")
  return()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
foreach(table text/generate_character_names.py:text/CharacterNameData.cpp conv/generate_tables.py:conv/Endonyms.cpp)
  string(REPLACE ":" ";" parts "${table}")
  list(GET parts 0 script)
  list(GET parts 1 output)
  get_filename_component(name "${output}" NAME)
  execute_process(COMMAND /usr/bin/python3 -B "${SOURCE_DIR}/${script}" "${WORK_DIR}"
                  RESULT_VARIABLE generated)
  if(NOT generated EQUAL 0)
    message(FATAL_ERROR "${script} failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/${name}" "${SOURCE_DIR}/${output}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${output} differs from what ${script} makes now")
  endif()
endforeach()
