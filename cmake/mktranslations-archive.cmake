# mktranslations_add_archive(<name> OUTPUT <path> PO <files>... [CODEPAGES <files>...]
#                            [CHECK] [INSTALL_DESTINATION <dir>] [EMBED <target>])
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
# EMBED <target> compiles the archive's bytes into <target>: a generated
# source (C, or C++ when the project has no C enabled) holding them as an
# aligned static const array, added to <target>, with a header <name>.h on
# <target>'s include path that declares
#   extern const unsigned char* const <symbol>_data;
#   extern const size_t <symbol>_size;
# where <symbol> is <name> with every character but A-Z, a-z, 0-9 and _
# turned into _. The application opens them with
# mkt_open_view(<symbol>_data, <symbol>_size). The source is regenerated
# when the archive changes, and only then. <target> must be defined before
# the call, in the same folder.
#
# Needs the imported or alias executables mktranslations::mktranslations (and
# mktranslations::checktranslations for CHECK), which find_package() or
# add_subdirectory() of mktranslations defines.
function(mktranslations_add_archive name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CHECK" "OUTPUT;INSTALL_DESTINATION;EMBED" "PO;CODEPAGES")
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

  # EMBED: the archive's bytes as a source of <target>.
  if(DEFINED arg_EMBED)
    if(NOT TARGET "${arg_EMBED}")
      message(FATAL_ERROR "mktranslations_add_archive(${name}): EMBED names \"${arg_EMBED}\", which is "
                          "not a target; define it before this call")
    endif()
    string(MAKE_C_IDENTIFIER "${name}" embed_symbol)
    get_property(embed_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    if("C" IN_LIST embed_languages)
      set(embed_extension c)
    elseif("CXX" IN_LIST embed_languages)
      set(embed_extension cpp)
    else()
      message(FATAL_ERROR "mktranslations_add_archive(${name}): EMBED needs the C or the CXX language "
                          "enabled in the project")
    endif()
    set(embed_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${name}/embed")
    set(embed_source "${embed_dir}/${name}.${embed_extension}")
    set(embed_header "${embed_dir}/${name}.h")
    file(MAKE_DIRECTORY "${embed_dir}")
    add_custom_command(
      OUTPUT "${embed_source}"
      BYPRODUCTS "${embed_header}"
      COMMAND "${CMAKE_COMMAND}" -D "MKTRANSLATIONS_EMBED_ARCHIVE=${output}"
              -D "MKTRANSLATIONS_EMBED_SYMBOL=${embed_symbol}"
              -D "MKTRANSLATIONS_EMBED_SOURCE=${embed_source}"
              -D "MKTRANSLATIONS_EMBED_HEADER=${embed_header}"
              -P "${_mktranslations_archive_script}"
      DEPENDS "${output}" "${_mktranslations_archive_script}"
      COMMENT "Embedding ${shown} into ${arg_EMBED}"
      VERBATIM)
    target_sources("${arg_EMBED}" PRIVATE "${embed_source}" "${embed_header}")
    target_include_directories("${arg_EMBED}" PRIVATE "${embed_dir}")
    add_dependencies("${arg_EMBED}" ${name})
  endif()
endfunction()

# This file, run as a script by EMBED's command, writes the source and the
# header that hold an archive's bytes.
set(_mktranslations_archive_script "${CMAKE_CURRENT_LIST_FILE}")
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED MKTRANSLATIONS_EMBED_ARCHIVE)
  set(symbol "${MKTRANSLATIONS_EMBED_SYMBOL}")
  file(READ "${MKTRANSLATIONS_EMBED_ARCHIVE}" hex HEX)
  file(SIZE "${MKTRANSLATIONS_EMBED_ARCHIVE}" size)
  # 16 bytes a line, each as 0xNN.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  cmake_path(GET MKTRANSLATIONS_EMBED_HEADER FILENAME header_name)
  cmake_path(GET MKTRANSLATIONS_EMBED_ARCHIVE FILENAME archive_name)
  set(guard "MKTRANSLATIONS_EMBEDDED_${symbol}_H")
  string(TOUPPER "${guard}" guard)
  file(WRITE "${MKTRANSLATIONS_EMBED_HEADER}.tmp" "\
/* Generated by mktranslations_add_archive(EMBED): the bytes of ${archive_name}, for
 * mkt_open_view(${symbol}_data, ${symbol}_size). */
#ifndef ${guard}
#define ${guard}

#include <stddef.h>

#ifdef __cplusplus
extern \"C\" {
#endif

extern const unsigned char* const ${symbol}_data;
extern const size_t ${symbol}_size;

#ifdef __cplusplus
}
#endif

#endif
")
  file(WRITE "${MKTRANSLATIONS_EMBED_SOURCE}" "\
/* Generated by mktranslations_add_archive(EMBED): the ${size} bytes of ${archive_name}. */
#include \"${header_name}\"

#if defined(_MSC_VER)
#define MKTRANSLATIONS_ALIGNED __declspec(align(16))
#define MKTRANSLATIONS_ALIGNED_AFTER
#elif defined(__GNUC__)
#define MKTRANSLATIONS_ALIGNED
#define MKTRANSLATIONS_ALIGNED_AFTER __attribute__((aligned(16)))
#else
#define MKTRANSLATIONS_ALIGNED
#define MKTRANSLATIONS_ALIGNED_AFTER
#endif

MKTRANSLATIONS_ALIGNED static const unsigned char ${symbol}_bytes[${size}] MKTRANSLATIONS_ALIGNED_AFTER = {
${bytes}};

#ifdef __cplusplus
extern \"C\" {
#endif
const unsigned char* const ${symbol}_data = ${symbol}_bytes;
const size_t ${symbol}_size = sizeof ${symbol}_bytes;
#ifdef __cplusplus
}
#endif
")
  # The header says the same for every archive: replaced only when it
  # differs, so that the sources including it do not recompile.
  file(COPY_FILE "${MKTRANSLATIONS_EMBED_HEADER}.tmp" "${MKTRANSLATIONS_EMBED_HEADER}" ONLY_IF_DIFFERENT)
  file(REMOVE "${MKTRANSLATIONS_EMBED_HEADER}.tmp")
endif()
