# mktranslations_add_archive(<name> OUTPUT <path> PO <files>... [CODEPAGES <files>...]
#                            [CHECK] [INSTALL_DESTINATION <dir>])
#
# Defines the target <name>, built by default, that compiles the PO files and
# codepage mapping files into the archive <path>. A relative OUTPUT is taken
# from the current binary folder, relative inputs from the current source
# folder. The archive is rebuilt when an input or the compiler changes, and
# only then. The compiler writes "translations.dat" into its working folder:
# it runs in the output's folder when that is the file name, else in a folder
# of the target's own, and the archive is then renamed onto <path>. When the
# compiler fails, the build fails and the old archive stays. CHECK runs
# "checktranslations --werror" on the same inputs first, so that any warning
# fails the build before the archive is written. INSTALL_DESTINATION installs
# the archive into that folder. The target's property MKTRANSLATIONS_ARCHIVE
# holds the archive's absolute path.
#
# Needs the imported or alias executables mktranslations::mktranslations (and
# mktranslations::checktranslations for CHECK), which find_package() or
# add_subdirectory() of mktranslations defines.
function(mktranslations_add_archive name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CHECK" "OUTPUT;INSTALL_DESTINATION" "PO;CODEPAGES")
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

  # A ";" would split a path into two arguments on its way to the compiler,
  # and a backslash would come out as "/": refuse both here, not in the build.
  foreach(path IN LISTS arg_PO arg_CODEPAGES ITEMS "${arg_OUTPUT}")
    if(path MATCHES "[;\\\\]")
      message(FATAL_ERROR "mktranslations_add_archive(${name}): \"${path}\" holds a \";\" or a "
                          "backslash, which a path given to mktranslations cannot hold")
    endif()
  endforeach()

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
    list(APPEND commands COMMAND mktranslations::checktranslations --werror -- ${inputs})
  endif()
  if(output_name STREQUAL "translations.dat")
    set(work_dir "${output_dir}")
    list(APPEND commands COMMAND mktranslations::mktranslations ${inputs})
  else()
    set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${name}")
    file(MAKE_DIRECTORY "${work_dir}")
    list(APPEND commands
         COMMAND mktranslations::mktranslations ${inputs}
         COMMAND "${CMAKE_COMMAND}" -E rename "${work_dir}/translations.dat" "${output}")
  endif()
  set(tools mktranslations::mktranslations)
  if(arg_CHECK)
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
