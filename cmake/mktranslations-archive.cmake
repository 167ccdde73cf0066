# mktranslations_add_archive(<name> OUTPUT <path> PO <files>... [CODEPAGES <files>...]
#                            [CHECK] [CHECK_OPTIONS <args>...] [MIN_COMPLETE <percent>]
#                            [INSTALL_DESTINATION <dir>])
#
# Defines the target <name>, built by default, that compiles the PO files and
# codepage mapping files into the archive <path>. A relative OUTPUT is taken
# from the current binary folder, relative inputs from the current source
# folder. The archive is rebuilt when an input or the compiler changes, and
# only then. The compiler writes "translations.dat" into its working folder:
# it runs in the output's folder when that is the file name, else in a folder
# of the target's own, and the archive is then renamed onto <path>. When the
# compiler fails, the build fails and the old archive stays. CHECK runs
# "checktranslations --brief" on the same inputs first: errors fail the build
# before the archive is written, warnings are shown, and a clean check prints
# one total line. CHECK_OPTIONS passes a project's policy to it (for example
# "--werror", "--config ${CMAKE_CURRENT_SOURCE_DIR}/checktranslations.cfg" or
# "--ignore placeholder-mismatch"); it implies CHECK. MIN_COMPLETE leaves
# out of the archive, with a message, each PO file whose kept entries are
# fewer than <percent> % of the archive's message IDs (as checktranslations
# counts them), for release builds. INSTALL_DESTINATION installs
# the archive into that folder. The target's property MKTRANSLATIONS_ARCHIVE
# holds the archive's absolute path.
#
# Needs the imported or alias executables mktranslations::mktranslations (and
# mktranslations::checktranslations for CHECK and MIN_COMPLETE), which find_package() or
# add_subdirectory() of mktranslations defines.
function(mktranslations_add_archive name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CHECK" "OUTPUT;INSTALL_DESTINATION;MIN_COMPLETE" "PO;CODEPAGES;CHECK_OPTIONS")
  # CHECK: its options imply it.
  if(DEFINED arg_CHECK_OPTIONS)
    set(arg_CHECK TRUE)
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mktranslations_add_archive(${name}): unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_OUTPUT)
    message(FATAL_ERROR "mktranslations_add_archive(${name}): OUTPUT <path> is required")
  endif()
  if(NOT arg_PO)
    message(FATAL_ERROR "mktranslations_add_archive(${name}): PO needs at least one file")
  endif()
  if(NOT TARGET mktranslations::mktranslations)
    message(FATAL_ERROR "mktranslations_add_archive(${name}): the target mktranslations::mktranslations "
                        "is not defined; call find_package(mktranslations) or add the mktranslations "
                        "project first")
  endif()
  if(arg_CHECK AND NOT TARGET mktranslations::checktranslations)
    message(FATAL_ERROR "mktranslations_add_archive(${name}): CHECK needs the target "
                        "mktranslations::checktranslations, which this mktranslations does not provide")
  endif()
  # MIN_COMPLETE: a percent, and the check that measures it.
  if(DEFINED arg_MIN_COMPLETE)
    if(NOT arg_MIN_COMPLETE MATCHES "^[0-9]+(\\.[0-9]+)?$" OR arg_MIN_COMPLETE GREATER 100)
      message(FATAL_ERROR "mktranslations_add_archive(${name}): MIN_COMPLETE needs a percent from 0 "
                          "to 100, not \"${arg_MIN_COMPLETE}\"")
    endif()
    if(NOT TARGET mktranslations::checktranslations)
      message(FATAL_ERROR "mktranslations_add_archive(${name}): MIN_COMPLETE needs the target "
                          "mktranslations::checktranslations, which this mktranslations does not provide")
    endif()
  endif()

  # The compiler takes an argument by its last two characters alone and
  # ignores anything else without a word, so a file in the wrong list would
  # be dropped silently: refuse it here.
  set(inputs)
  foreach(kind PO CODEPAGES)
    if(kind STREQUAL "PO")
      set(ending "po")
    else()
      set(ending "cp")
    endif()
    foreach(file IN LISTS arg_${kind})
      string(LENGTH "${file}" length)
      if(length LESS 2)
        set(last "")
      else()
        math(EXPR start "${length} - 2")
        string(SUBSTRING "${file}" ${start} 2 last)
        string(TOLOWER "${last}" last)
      endif()
      if(NOT last STREQUAL ending)
        message(FATAL_ERROR "mktranslations_add_archive(${name}): \"${file}\" is listed under ${kind} "
                            "but does not end in \"${ending}\"; mktranslations would ignore it")
      endif()
      cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
      list(APPEND inputs "${file}")
    endforeach()
  endforeach()

  set(output "${arg_OUTPUT}")
  cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  cmake_path(GET output PARENT_PATH output_dir)
  cmake_path(GET output FILENAME output_name)
  file(MAKE_DIRECTORY "${output_dir}")

  set(commands)
  if(arg_CHECK)
    list(APPEND commands COMMAND mktranslations::checktranslations --brief ${arg_CHECK_OPTIONS} -- ${inputs})
  endif()
  set(compile COMMAND mktranslations::mktranslations ${inputs})
  # MIN_COMPLETE: a script of the target's own asks checktranslations for
  # each language's completeness and runs the compiler on what passes.
  if(DEFINED arg_MIN_COMPLETE)
    set(select_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${name}-select")
    file(MAKE_DIRECTORY "${select_dir}")
    string(JOIN "\n" input_lines ${inputs})
    file(WRITE "${select_dir}/inputs.txt" "${input_lines}\n")
    file(WRITE "${select_dir}/select.cmake" [=[
# Written by mktranslations_add_archive(): leaves out the PO files below
# MIN_COMPLETE and runs the compiler on the other inputs.
file(STRINGS "${INPUTS}" inputs)
execute_process(COMMAND "${CHECKER}" --json --quiet -- ${inputs}
                OUTPUT_VARIABLE report RESULT_VARIABLE checked)
string(JSON count ERROR_VARIABLE broken LENGTH "${report}" files)
if(broken)
  message(FATAL_ERROR "mktranslations: checktranslations gave no report (${broken})")
endif()
set(kept)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET inputs ${i} input)
  string(JSON type GET "${report}" files ${i} type)
  if(type STREQUAL "po")
    string(JSON complete ERROR_VARIABLE unread GET "${report}" files ${i} complete)
    if(NOT unread AND complete LESS MIN_COMPLETE)
      # The report gives one decimal, which the JSON parser turns into a
      # double: show it rounded to that decimal again.
      string(REGEX MATCH "^([0-9]+)(\\.([0-9]*))?" number "${complete}")
      set(fraction "${CMAKE_MATCH_3}00")
      string(SUBSTRING "${fraction}" 0 2 fraction)
      math(EXPR tenths "(${CMAKE_MATCH_1} * 100 + 1${fraction} - 100 + 5) / 10")
      math(EXPR whole "${tenths} / 10")
      math(EXPR decimal "${tenths} % 10")
      message("mktranslations: ${input} is left out of the archive: ${whole}.${decimal} % "
              "complete, below MIN_COMPLETE ${MIN_COMPLETE} %")
      continue()
    endif()
  endif()
  list(APPEND kept "${input}")
endforeach()
execute_process(COMMAND "${COMPILER}" ${kept} RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "mktranslations failed")
endif()
]=])
    set(compile COMMAND "${CMAKE_COMMAND}" "-DCHECKER=$<TARGET_FILE:mktranslations::checktranslations>"
                "-DCOMPILER=$<TARGET_FILE:mktranslations::mktranslations>"
                "-DINPUTS=${select_dir}/inputs.txt" "-DMIN_COMPLETE=${arg_MIN_COMPLETE}"
                -P "${select_dir}/select.cmake")
  endif()
  if(output_name STREQUAL "translations.dat")
    set(work_dir "${output_dir}")
    list(APPEND commands ${compile})
  else()
    set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${name}")
    file(MAKE_DIRECTORY "${work_dir}")
    list(APPEND commands
         ${compile}
         COMMAND "${CMAKE_COMMAND}" -E rename "${work_dir}/translations.dat" "${output}")
  endif()
  set(tools mktranslations::mktranslations)
  if(arg_CHECK OR DEFINED arg_MIN_COMPLETE)
    list(APPEND tools mktranslations::checktranslations)
  endif()
  set(tool_files)
  foreach(tool IN LISTS tools)
    list(APPEND tool_files "$<TARGET_FILE:${tool}>")
  endforeach()

  cmake_path(RELATIVE_PATH output BASE_DIRECTORY "${CMAKE_BINARY_DIR}" OUTPUT_VARIABLE shown)
  add_custom_command(
    OUTPUT "${output}"
    ${commands}
    DEPENDS ${inputs} ${tool_files}
    WORKING_DIRECTORY "${work_dir}"
    COMMENT "Compiling translations into ${shown}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${output}")
  set_target_properties(${name} PROPERTIES MKTRANSLATIONS_ARCHIVE "${output}")

  if(DEFINED arg_INSTALL_DESTINATION)
    install(FILES "${output}" DESTINATION "${arg_INSTALL_DESTINATION}")
  endif()
endfunction()
