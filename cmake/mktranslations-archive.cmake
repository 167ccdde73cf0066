# mktranslations_add_archive(<name> OUTPUT <path> PO <files>... [CODEPAGES <files>...]
#                            [CHECK] [CHECK_OPTIONS <args>...] [MIN_COMPLETE <percent>]
#                            [INSTALL_DESTINATION <dir>] [EMBED <target>]
#                            [CHARSET <name>|AUTO|CUSTOM] [CHARSET_<code> <name>...]
#                            [SUBSTITUTE] [DISPLAY_NAMES AUTO] [FALLBACK UTF-8|SKIP|ERROR]
#                            [PLURALS] [PSEUDO <code>] [VISUAL_ORDER] [VISUAL_ORDER_<code>...] [SHAPE]
#                            [BASE <archive>|<target>|<files>...] [SPLIT])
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
# EMBED <target> compiles the archive's bytes into <target>: a generated
# source (C, or C++ when the calling folder has no C enabled) holding them as an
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
# UTF-8 catalogs: [CHARSET <name>|AUTO|CUSTOM] [CHARSET_<code> <name>|AUTO|CUSTOM...]
# [SUBSTITUTE] [DISPLAY_NAMES AUTO]. With CHARSET every PO file, with
# CHARSET_<code> that language's, is converted by convtranslations into
# <binary folder>/mktranslations/<name>/po/<code>.po first (--to <name>, auto
# or custom; SUBSTITUTE adds --substitute, DISPLAY_NAMES AUTO --display-name
# auto), and the map it names is added to the compiler's arguments: the
# map of that name listed under CODEPAGES, else the shipped one (none for
# iso-8859-1, which is built in), or for
# AUTO and CUSTOM a map of the language's own, auto-<code> or custom-<code>.
# FALLBACK UTF-8|SKIP|ERROR: what CHARSET AUTO does with a language that no
# shipped map holds and that uses more characters than a map of its own can
# hold (128 beyond ASCII): keep it in UTF-8 with the byte-by-byte map
# utf-8 (a loader's UTF-8 lookups pass it through), leave it out of the
# archive with a warning in the build output (the default, so that one
# language never stops the build), or fail the build. CHARSET_<code> UTF-8
# keeps that language in UTF-8 on purpose.
# A PO path .../<code>/LC_MESSAGES/<domain>.po gives the language <code>
# (and is copied to <code>.po when it is not converted). Editing one PO file
# reruns its own conversion and the compiler only.
#
# Right-to-left text: VISUAL_ORDER puts the translations of every
# right-to-left language among the converted PO files into visual order
# ("convtranslations --visual-order"), for engines that draw each line left
# to right; VISUAL_ORDER_<code> (repeatable) does so for that language alone,
# whichever it is. SHAPE adds --shape: Arabic letters in their joined forms
# (a CUSTOM map, or any map of your own that holds them). Both need the
# file to be converted (CHARSET or CHARSET_<code>). The right-to-left
# languages, by the code before any "_", "-" or "@": ar arc ckb dv fa he iw
# ji ks nqo ps sd syr ug ur yi.
#
# Plural forms: PLURALS runs every PO file through "convtranslations
# --plurals" (with CHARSET in the same step, else alone, which keeps the
# file's charset), into <binary folder>/mktranslations/<name>/po/<code>.po,
# so that the archive holds every form of each plural entry and the
# language's Plural-Forms rule for mkt_lookup_plural.
#
# Fonts: a "--font [<code>=]<file>" in CHECK_OPTIONS draws each language in
# the engine's font (missing-glyph, max-width); a relative <file> is taken
# from the current source folder, and editing the font reruns the check.
#
# PSEUDO <code> adds a pseudo-language <code> for testing the screens:
# "convtranslations --pseudo <code>" makes it from the first PO file (the
# message IDs in accented look-alikes of the language's charset, lengthened
# and bracketed) into <binary folder>/mktranslations/<name>/pseudo/, in the
# charset of CHARSET_<code> when given (else the language's first map, or
# iso-8859-1), with its map beside it, and both go to the compiler.
#
# SPLIT: a set too big for one archive (more than 65535 message IDs, or a
# block past 65535 bytes) is compiled by splittranslations instead of the
# compiler: OUTPUT is then the one joined file of the fewest parts that each
# fit, which the loader opens as one archive, and EMBED and
# INSTALL_DESTINATION take that file. A set that fits gives the archive the
# function writes without SPLIT, byte for byte. CHECK judges each part
# ("checktranslations --split"). What no split can make fit fails the build
# with the compiler's message.
#
# Mods: BASE makes the archive a mod over a base archive, which a loader
# opens below it (mkt_open_layers). The base is an archive file (a relative
# path taken from the current source folder), the target of another
# mktranslations_add_archive() call (its archive, built first), or the
# base's own PO and codepage files, compiled as they are (a PO path
# .../<code>/LC_MESSAGES/<domain>.po as <code>.po) into
# <binary folder>/mktranslations/<name>/base/translations.dat first. The
# mod's archive is compiled from its own inputs as without BASE; before it,
# checktranslations runs with "--base <archive>": with CHECK it is the
# check above, which so also shows where the base still answers before the
# mod (base-context-wins, base-forms-win), else a check of "base-charset" and
# "base-refused" alone, so that a language whose charset
# differs from the base's (which a loader refuses) or a base that does not
# load fails the build. The mod's archive is rebuilt when the base changes.
#
# Needs the imported or alias executables mktranslations::mktranslations (and
# mktranslations::splittranslations for SPLIT,
# mktranslations::checktranslations for CHECK, MIN_COMPLETE and BASE, mktranslations::convtranslations
# and MKTRANSLATIONS_CODEPAGE_DIR for CHARSET, mktranslations::convtranslations for PLURALS), which find_package() or
# add_subdirectory() of mktranslations defines.
function(mktranslations_add_archive name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CHECK;SUBSTITUTE;PLURALS;VISUAL_ORDER;SHAPE;SPLIT"
                        "OUTPUT;INSTALL_DESTINATION;MIN_COMPLETE;EMBED;CHARSET;DISPLAY_NAMES;PSEUDO;FALLBACK"
                        "PO;CODEPAGES;CHECK_OPTIONS;BASE")
  # A ";" would split a path into two arguments on its way to the compiler,
  # and a backslash would come out as "/": refuse both here, not in the build,
  # and before any list of them is rebuilt (which would split it).
  foreach(path IN LISTS arg_PO arg_CODEPAGES arg_BASE ITEMS "${arg_OUTPUT}")
    if(path MATCHES "[;\\\\]")
      message(FATAL_ERROR "mktranslations_add_archive(${name}): \"${path}\" holds a \";\" or a "
                          "backslash, which a path given to mktranslations cannot hold")
    endif()
  endforeach()
  # UTF-8 catalogs: CHARSET_<code> <name> pairs land in whichever list came
  # before them; take them out.
  _mktranslations_take_charset_overrides(arg_PO)
  _mktranslations_take_charset_overrides(arg_CODEPAGES)
  _mktranslations_take_charset_overrides(arg_CHECK_OPTIONS)
  _mktranslations_take_charset_overrides(arg_UNPARSED_ARGUMENTS)
  foreach(_mkt_list IN ITEMS arg_PO arg_CODEPAGES arg_CHECK_OPTIONS arg_UNPARSED_ARGUMENTS)
    _mktranslations_take_visual_order(${_mkt_list})
  endforeach()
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
  # SPLIT: splittranslations takes the compiler's place, with its arguments,
  # and writes translations.dat where the compiler would; the check judges
  # the parts.
  set(compiler mktranslations::mktranslations)
  if(arg_SPLIT)
    if(NOT TARGET mktranslations::splittranslations)
      message(FATAL_ERROR "mktranslations_add_archive(${name}): SPLIT needs the target "
                          "mktranslations::splittranslations, which this mktranslations does not provide")
    endif()
    set(compiler mktranslations::splittranslations)
  endif()
  _mktranslations_base(${name} base_depends)
  # Any check of a SPLIT set, BASE's own too, judges the parts.
  if(arg_SPLIT AND arg_CHECK)
    list(PREPEND arg_CHECK_OPTIONS --split)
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

  # UTF-8 catalogs: with a CHARSET keyword every PO file is converted by
  # convtranslations into the build folder first, and a PO file of the
  # gettext layout is copied to <code>.po; inputs then names the copies and
  # the maps they need.
  _mktranslations_convert_po(${name})
  _mktranslations_add_pseudo(${name})
  _mktranslations_check_fonts(arg_CHECK_OPTIONS check_fonts)

  set(output "${arg_OUTPUT}")
  cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  cmake_path(GET output PARENT_PATH output_dir)
  cmake_path(GET output FILENAME output_name)
  file(MAKE_DIRECTORY "${output_dir}")

  # The inputs that FALLBACK leaves: every one, else those that are not
  # empty and the first utf-8 map, in the scripts below.
  set(_mkt_filter_code "set(kept \${inputs})\n")
  if(_mkt_filter_inputs)
    set(_mkt_filter_code [=[
set(kept)
set(utf8_map FALSE)
foreach(input IN LISTS inputs)
  if(NOT EXISTS "${input}")
    continue()
  endif()
  file(SIZE "${input}" size)
  get_filename_component(file_name "${input}" NAME)
  if(size EQUAL 0 OR (file_name STREQUAL "utf-8.cp" AND utf8_map))
    continue()
  endif()
  if(file_name STREQUAL "utf-8.cp")
    set(utf8_map TRUE)
  endif()
  list(APPEND kept "${input}")
endforeach()
]=])
  endif()
  set(commands)
  if(arg_CHECK AND NOT _mkt_filter_inputs)
    list(APPEND commands COMMAND mktranslations::checktranslations --brief ${arg_CHECK_OPTIONS} -- ${inputs})
  endif()
  set(compile COMMAND ${compiler} ${inputs})
  # A language that FALLBACK SKIP left out has empty files, and each language
  # kept in UTF-8 its own utf-8 map: a script passes the compiler the files
  # that are not empty and the first map of each file name.
  if(_mkt_filter_inputs AND NOT DEFINED arg_MIN_COMPLETE)
    set(filter_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${name}-inputs")
    file(MAKE_DIRECTORY "${filter_dir}")
    string(JOIN "\n" input_lines ${inputs})
    file(WRITE "${filter_dir}/inputs.txt" "${input_lines}\n")
    file(WRITE "${filter_dir}/compile.cmake" "# Written by mktranslations_add_archive().\n"
               "file(STRINGS \"\${INPUTS}\" inputs)\n${_mkt_filter_code}"
               "if(DEFINED CHECKER)\n"
               "  execute_process(COMMAND \"\${CHECKER}\" --brief \${CHECK_OPTIONS} -- \${kept} "
               "RESULT_VARIABLE checked)\n"
               "  if(NOT checked EQUAL 0)\n    message(FATAL_ERROR \"checktranslations failed\")\n  endif()\n"
               "endif()\n"
               "execute_process(COMMAND \"\${COMPILER}\" \${kept} RESULT_VARIABLE compiled)\n"
               "if(NOT compiled EQUAL 0)\n  message(FATAL_ERROR \"mktranslations failed\")\nendif()\n")
    set(check_defines)
    if(arg_CHECK)
      string(REPLACE ";" "$<SEMICOLON>" check_options "${arg_CHECK_OPTIONS}")
      set(check_defines "-DCHECKER=$<TARGET_FILE:mktranslations::checktranslations>"
                        "-DCHECK_OPTIONS=${check_options}")
    endif()
    set(compile COMMAND "${CMAKE_COMMAND}" "-DCOMPILER=$<TARGET_FILE:${compiler}>"
                ${check_defines} "-DINPUTS=${filter_dir}/inputs.txt" -P "${filter_dir}/compile.cmake")
  endif()
  # MIN_COMPLETE: a script of the target's own asks checktranslations for
  # each language's completeness and runs the compiler on what passes.
  if(DEFINED arg_MIN_COMPLETE)
    set(select_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${name}-select")
    file(MAKE_DIRECTORY "${select_dir}")
    string(JOIN "\n" input_lines ${inputs})
    file(WRITE "${select_dir}/inputs.txt" "${input_lines}\n")
    set(select_script [=[
# Written by mktranslations_add_archive(): leaves out the PO files below
# MIN_COMPLETE and runs the compiler on the other inputs.
file(STRINGS "${INPUTS}" inputs)
@_mkt_filter_code@
set(inputs ${kept})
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
    string(REPLACE "@_mkt_filter_code@" "${_mkt_filter_code}" select_script "${select_script}")
    file(WRITE "${select_dir}/select.cmake" "${select_script}")
    set(compile COMMAND "${CMAKE_COMMAND}" "-DCHECKER=$<TARGET_FILE:mktranslations::checktranslations>"
                "-DCOMPILER=$<TARGET_FILE:${compiler}>"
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
  set(tools ${compiler})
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
    DEPENDS ${inputs} ${tool_files} ${check_fonts} ${base_depends}
    WORKING_DIRECTORY "${work_dir}"
    COMMENT "Compiling translations into ${shown}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS "${output}")
  set_target_properties(${name} PROPERTIES MKTRANSLATIONS_ARCHIVE "${output}")
  if(base_target)
    add_dependencies(${name} ${base_target})
  endif()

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
    # The languages of the calling folder, not of the whole build: a
    # subproject (this one among them) may enable a language that the
    # application's own folder cannot compile.
    if(CMAKE_C_COMPILER_LOADED)
      set(embed_extension c)
    elseif(CMAKE_CXX_COMPILER_LOADED)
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
              -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
      DEPENDS "${output}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
      COMMENT "Embedding ${shown} into ${arg_EMBED}"
      VERBATIM)
    target_sources("${arg_EMBED}" PRIVATE "${embed_source}" "${embed_header}")
    target_include_directories("${arg_EMBED}" PRIVATE "${embed_dir}")
    add_dependencies("${arg_EMBED}" ${name})
  endif()
endfunction()

# This file, run as a script by EMBED's command (the function names it by
# CMAKE_CURRENT_FUNCTION_LIST_FILE, which holds in every folder that calls
# it), writes the source and the header that hold an archive's bytes.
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

# --- UTF-8 catalogs: CHARSET, CHARSET_<code>, SUBSTITUTE, DISPLAY_NAMES ---

# Moves each "CHARSET_<code> <value>" pair out of the list in list_var into
# the caller's charset_override_<code>, and <code> into charset_override_codes.
macro(_mktranslations_take_charset_overrides list_var)
  set(_mkt_kept)
  set(_mkt_take "")
  foreach(_mkt_item IN LISTS ${list_var})
    if(_mkt_take)
      set(charset_override_${_mkt_take} "${_mkt_item}")
      list(APPEND charset_override_codes "${_mkt_take}")
      set(_mkt_take "")
    elseif(_mkt_item MATCHES "^CHARSET_(.+)$")
      set(_mkt_take "${CMAKE_MATCH_1}")
    else()
      list(APPEND _mkt_kept "${_mkt_item}")
    endif()
  endforeach()
  if(_mkt_take)
    message(FATAL_ERROR "mktranslations_add_archive(${name}): CHARSET_${_mkt_take} needs a charset")
  endif()
  set(${list_var} ${_mkt_kept})
endmacro()

# --- Mods: BASE ---

# BASE <archive>|<target>|<files>...: the base archive, compiled first from
# files; the check of the mod runs with --base on it (the caller's CHECK, or
# one of the base's codes alone). The files the mod's archive depends on go
# into depends_var, the base's target, if any, into base_target.
macro(_mktranslations_base target_name depends_var)
  set(${depends_var})
  set(base_target)
  if(DEFINED arg_BASE OR "BASE" IN_LIST arg_KEYWORDS_MISSING_VALUES)
    if(NOT arg_BASE)
      message(FATAL_ERROR "mktranslations_add_archive(${target_name}): BASE needs an archive, a "
                          "target or PO files")
    endif()
    if(NOT TARGET mktranslations::checktranslations)
      message(FATAL_ERROR "mktranslations_add_archive(${target_name}): BASE needs the target "
                          "mktranslations::checktranslations, which this mktranslations does not provide")
    endif()
    set(_mkt_base_files)
    set(_mkt_base_other)
    foreach(_mkt_item IN LISTS arg_BASE)
      string(TOLOWER "${_mkt_item}" _mkt_lower)
      if(_mkt_lower MATCHES "(po|cp)$" AND NOT TARGET "${_mkt_item}")
        cmake_path(ABSOLUTE_PATH _mkt_item BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        list(APPEND _mkt_base_files "${_mkt_item}")
      else()
        list(APPEND _mkt_base_other "${_mkt_item}")
      endif()
    endforeach()
    list(LENGTH _mkt_base_other _mkt_others)
    if(_mkt_others GREATER 1 OR (_mkt_others EQUAL 1 AND _mkt_base_files))
      list(JOIN arg_BASE " " _mkt_shown)
      message(FATAL_ERROR "mktranslations_add_archive(${target_name}): BASE takes one archive or "
                          "target, or PO and codepage files, not ${_mkt_shown}")
    endif()
    if(_mkt_base_files)
      set(_mkt_base_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${target_name}/base")
      set(_mkt_base_archive "${_mkt_base_dir}/translations.dat")
      file(MAKE_DIRECTORY "${_mkt_base_dir}")
      # A PO file of gettext's layout is compiled as <code>.po, as the
      # mod's own are.
      set(_mkt_base_inputs)
      foreach(_mkt_file IN LISTS _mkt_base_files)
        string(TOLOWER "${_mkt_file}" _mkt_lower)
        _mktranslations_po_code("${_mkt_file}" _mkt_code _mkt_gettext)
        if(NOT _mkt_gettext OR NOT _mkt_lower MATCHES "po$")
          list(APPEND _mkt_base_inputs "${_mkt_file}")
          continue()
        endif()
        set(_mkt_copy "${_mkt_base_dir}/po/${_mkt_code}.po")
        if("${_mkt_copy}" IN_LIST _mkt_base_inputs)
          message(FATAL_ERROR "mktranslations_add_archive(${target_name}): two PO files of BASE "
                              "give the language \"${_mkt_code}\"")
        endif()
        file(MAKE_DIRECTORY "${_mkt_base_dir}/po")
        add_custom_command(OUTPUT "${_mkt_copy}"
          COMMAND "${CMAKE_COMMAND}" -E copy "${_mkt_file}" "${_mkt_copy}"
          DEPENDS "${_mkt_file}" VERBATIM)
        list(APPEND _mkt_base_inputs "${_mkt_copy}")
      endforeach()
      cmake_path(RELATIVE_PATH _mkt_base_archive BASE_DIRECTORY "${CMAKE_BINARY_DIR}"
                 OUTPUT_VARIABLE _mkt_shown)
      add_custom_command(OUTPUT "${_mkt_base_archive}"
        COMMAND mktranslations::mktranslations ${_mkt_base_inputs}
        DEPENDS ${_mkt_base_inputs} "$<TARGET_FILE:mktranslations::mktranslations>"
        WORKING_DIRECTORY "${_mkt_base_dir}"
        COMMENT "Compiling the base translations into ${_mkt_shown}" VERBATIM)
    elseif(TARGET "${_mkt_base_other}")
      get_target_property(_mkt_base_archive "${_mkt_base_other}" MKTRANSLATIONS_ARCHIVE)
      if(NOT _mkt_base_archive)
        message(FATAL_ERROR "mktranslations_add_archive(${target_name}): BASE names the target "
                            "\"${_mkt_base_other}\", which mktranslations_add_archive() did not define")
      endif()
      set(base_target "${_mkt_base_other}")
    else()
      set(_mkt_base_archive "${_mkt_base_other}")
      cmake_path(ABSOLUTE_PATH _mkt_base_archive BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                 NORMALIZE)
    endif()
    set(${depends_var} "${_mkt_base_archive}")
    if(arg_CHECK)
      list(PREPEND arg_CHECK_OPTIONS --base "${_mkt_base_archive}")
    else()
      set(arg_CHECK TRUE)
      set(arg_CHECK_OPTIONS --ignore all --error base-charset,base-refused
                            --base "${_mkt_base_archive}")
    endif()
  endif()
endmacro()

# --- Right-to-left text: VISUAL_ORDER, VISUAL_ORDER_<code>, SHAPE ---

# The languages written right to left, as convtranslations knows them.
set(_MKTRANSLATIONS_RIGHT_TO_LEFT ar arc ckb dv fa he iw ji ks nqo ps sd syr ug ur yi)

# Moves each VISUAL_ORDER_<code> out of the list in list_var, <code> into
# the caller's visual_order_codes.
macro(_mktranslations_take_visual_order list_var)
  set(_mkt_kept)
  foreach(_mkt_item IN LISTS ${list_var})
    if(_mkt_item MATCHES "^VISUAL_ORDER_(.+)$")
      list(APPEND visual_order_codes "${CMAKE_MATCH_1}")
    else()
      list(APPEND _mkt_kept "${_mkt_item}")
    endif()
  endforeach()
  set(${list_var} ${_mkt_kept})
endmacro()

# The convtranslations options that put the language code's file into
# visual order, into out_var (empty for none).
function(_mktranslations_visual_order_args code out_var)
  string(REGEX REPLACE "[-_@.].*$" "" _mkt_language "${code}")
  string(TOLOWER "${_mkt_language}" _mkt_language)
  set(_mkt_args)
  if("${code}" IN_LIST visual_order_codes OR
     (arg_VISUAL_ORDER AND _mkt_language IN_LIST _MKTRANSLATIONS_RIGHT_TO_LEFT))
    set(_mkt_args --visual-order)
    if(arg_SHAPE)
      list(APPEND _mkt_args --shape)
    endif()
  endif()
  set(${out_var} ${_mkt_args} PARENT_SCOPE)
endfunction()

# The language code of a PO path: <code> of .../<code>/LC_MESSAGES/<domain>.po,
# else the file name up to its first dot, as the compiler takes it.
function(_mktranslations_po_code path out_code out_gettext)
  if(path MATCHES "/([^/]+)/LC_MESSAGES/[^/]+$")
    set(${out_code} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(${out_gettext} TRUE PARENT_SCOPE)
    return()
  endif()
  cmake_path(GET path FILENAME file_name)
  string(REGEX REPLACE "\\..*$" "" code "${file_name}")
  set(${out_code} "${code}" PARENT_SCOPE)
  set(${out_gettext} FALSE PARENT_SCOPE)
endfunction()

# Rewrites the caller's inputs: each PO file that needs it is replaced by its
# converted (or copied) <code>.po in the build folder, made by a command of
# its own so that editing one PO file reruns its own step only; the maps the
# copies name go into converted_inputs.
macro(_mktranslations_convert_po target_name)
  set(converted_inputs)
  set(_mkt_any_charset FALSE)
  if(DEFINED arg_CHARSET OR charset_override_codes)
    set(_mkt_any_charset TRUE)
  endif()
  set(_mkt_filter_inputs FALSE)
  if(DEFINED arg_FALLBACK AND NOT arg_FALLBACK MATCHES "^(UTF-8|SKIP|ERROR)$")
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): FALLBACK takes UTF-8, SKIP or "
                        "ERROR, not \"${arg_FALLBACK}\"")
  endif()
  if(DEFINED arg_DISPLAY_NAMES AND NOT arg_DISPLAY_NAMES STREQUAL "AUTO")
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): DISPLAY_NAMES takes AUTO only")
  endif()
  if((arg_SUBSTITUTE OR DEFINED arg_DISPLAY_NAMES) AND NOT _mkt_any_charset)
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): SUBSTITUTE and DISPLAY_NAMES "
                        "need CHARSET <name>|AUTO|CUSTOM (or CHARSET_<code>)")
  endif()
  if((arg_VISUAL_ORDER OR arg_SHAPE OR visual_order_codes) AND NOT _mkt_any_charset)
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): VISUAL_ORDER, VISUAL_ORDER_<code> "
                        "and SHAPE need CHARSET <name>|AUTO|CUSTOM (or CHARSET_<code>)")
  endif()
  if(arg_SHAPE AND NOT arg_VISUAL_ORDER AND NOT visual_order_codes)
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): SHAPE needs VISUAL_ORDER "
                        "or VISUAL_ORDER_<code>")
  endif()
  _mktranslations_plurals_need_converter(${target_name})
  if(_mkt_any_charset AND NOT TARGET mktranslations::convtranslations)
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): CHARSET needs the target "
                        "mktranslations::convtranslations, which this mktranslations does not provide")
  endif()
  set(_mkt_maps_dir "${MKTRANSLATIONS_CODEPAGE_DIR}")
  if(_mkt_any_charset AND NOT IS_DIRECTORY "${_mkt_maps_dir}")
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): the shipped codepage maps "
                        "were not found (MKTRANSLATIONS_CODEPAGE_DIR is \"${_mkt_maps_dir}\")")
  endif()
  set(_mkt_step_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${target_name}")
  set(_mkt_new_inputs)
  set(_mkt_codes)
  foreach(_mkt_input IN LISTS inputs)
    string(TOLOWER "${_mkt_input}" _mkt_lower)
    if(NOT _mkt_lower MATCHES "po$")
      list(APPEND _mkt_new_inputs "${_mkt_input}")
      continue()
    endif()
    _mktranslations_po_code("${_mkt_input}" _mkt_code _mkt_gettext)
    set(_mkt_charset "${arg_CHARSET}")
    if(DEFINED charset_override_${_mkt_code})
      set(_mkt_charset "${charset_override_${_mkt_code}}")
    endif()
    if(_mkt_charset STREQUAL "" AND NOT _mkt_gettext AND NOT arg_PLURALS)
      list(APPEND _mkt_new_inputs "${_mkt_input}")
      continue()
    endif()
    if("${_mkt_code}" IN_LIST _mkt_codes)
      message(FATAL_ERROR "mktranslations_add_archive(${target_name}): two PO files give the "
                          "language \"${_mkt_code}\"")
    endif()
    list(APPEND _mkt_codes "${_mkt_code}")
    set(_mkt_copy "${_mkt_step_dir}/po/${_mkt_code}.po")
    file(MAKE_DIRECTORY "${_mkt_step_dir}/po" "${_mkt_step_dir}/maps")
    list(APPEND _mkt_new_inputs "${_mkt_copy}")
    cmake_path(RELATIVE_PATH _mkt_copy BASE_DIRECTORY "${CMAKE_BINARY_DIR}" OUTPUT_VARIABLE _mkt_shown)
    if(_mkt_charset STREQUAL "" AND arg_PLURALS)
      _mktranslations_plurals_only("${_mkt_input}" "${_mkt_copy}" "${_mkt_shown}")
      continue()
    endif()
    if(_mkt_charset STREQUAL "")
      add_custom_command(OUTPUT "${_mkt_copy}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${_mkt_input}" "${_mkt_copy}"
        DEPENDS "${_mkt_input}"
        COMMENT "Copying ${_mkt_shown}" VERBATIM)
      continue()
    endif()
    set(_mkt_args --quiet --codepages "${_mkt_maps_dir}")
    set(_mkt_outputs "${_mkt_copy}")
    string(TOLOWER "${_mkt_charset}" _mkt_charset_lower)
    set(_mkt_fallback "")
    if(_mkt_charset STREQUAL "AUTO")
      set(_mkt_fallback SKIP)
      if(DEFINED arg_FALLBACK)
        set(_mkt_fallback "${arg_FALLBACK}")
      endif()
    endif()
    if(_mkt_charset STREQUAL "AUTO" AND NOT _mkt_fallback STREQUAL "ERROR")
      # A language left out leaves its outputs empty; one kept in UTF-8
      # writes the utf-8 map beside its auto-<code> map, in a folder of its
      # own. The compiler is given what is not empty.
      set(_mkt_filter_inputs TRUE)
      set(_mkt_map "${_mkt_step_dir}/maps/${_mkt_code}/auto-${_mkt_code}.cp")
      file(MAKE_DIRECTORY "${_mkt_step_dir}/maps/${_mkt_code}")
      string(TOLOWER "${_mkt_fallback}" _mkt_fallback_arg)
      list(APPEND _mkt_args --to auto --fallback ${_mkt_fallback_arg} --cp-out "${_mkt_map}")
      list(APPEND _mkt_outputs "${_mkt_map}")
      list(APPEND converted_inputs "${_mkt_map}")
      if(_mkt_fallback STREQUAL "UTF-8")
        list(APPEND _mkt_outputs "${_mkt_step_dir}/maps/${_mkt_code}/utf-8.cp")
        list(APPEND converted_inputs "${_mkt_step_dir}/maps/${_mkt_code}/utf-8.cp")
      endif()
    elseif(_mkt_charset_lower STREQUAL "utf-8")
      # Kept in UTF-8 on purpose, with the byte-by-byte map utf-8.
      set(_mkt_filter_inputs TRUE)
      set(_mkt_map "${_mkt_step_dir}/maps/${_mkt_code}/utf-8.cp")
      file(MAKE_DIRECTORY "${_mkt_step_dir}/maps/${_mkt_code}")
      list(APPEND _mkt_args --to utf-8 --cp-out "${_mkt_map}")
      list(APPEND _mkt_outputs "${_mkt_map}")
      list(APPEND converted_inputs "${_mkt_map}")
    elseif(_mkt_charset STREQUAL "AUTO" OR _mkt_charset STREQUAL "CUSTOM")
      # The map is known only once the file is converted: each language gets
      # its own, named auto-<code> or custom-<code>.
      string(TOLOWER "${_mkt_charset}" _mkt_kind)
      set(_mkt_map "${_mkt_step_dir}/maps/${_mkt_kind}-${_mkt_code}.cp")
      list(APPEND _mkt_args --to ${_mkt_kind} --cp-out "${_mkt_map}")
      list(APPEND _mkt_outputs "${_mkt_map}")
      list(APPEND converted_inputs "${_mkt_map}")
    else()
      list(APPEND _mkt_args --to "${_mkt_charset_lower}")
      # A map of the project's own, listed under CODEPAGES, comes first.
      set(_mkt_own_map "")
      foreach(_mkt_cp IN LISTS arg_CODEPAGES)
        cmake_path(GET _mkt_cp STEM LAST_ONLY _mkt_cp_name)
        string(TOLOWER "${_mkt_cp_name}" _mkt_cp_name)
        if(_mkt_cp_name STREQUAL _mkt_charset_lower AND _mkt_own_map STREQUAL "")
          cmake_path(ABSOLUTE_PATH _mkt_cp BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
                     OUTPUT_VARIABLE _mkt_own_map)
        endif()
      endforeach()
      if(NOT _mkt_own_map STREQUAL "")
        list(APPEND _mkt_args --map "${_mkt_own_map}")
      elseif(EXISTS "${_mkt_maps_dir}/${_mkt_charset_lower}.cp")
        if(NOT _mkt_charset_lower STREQUAL "iso-8859-1" AND
           NOT "${_mkt_maps_dir}/${_mkt_charset_lower}.cp" IN_LIST converted_inputs)
          list(APPEND converted_inputs "${_mkt_maps_dir}/${_mkt_charset_lower}.cp")
        endif()
      elseif(NOT _mkt_charset_lower STREQUAL "ascii")
        message(FATAL_ERROR "mktranslations_add_archive(${target_name}): no shipped map is named "
                            "\"${_mkt_charset}\"; give a map's own name (such as windows-1251), AUTO or CUSTOM")
      endif()
    endif()
    if(arg_SUBSTITUTE)
      list(APPEND _mkt_args --substitute)
    endif()
    if(arg_DISPLAY_NAMES STREQUAL "AUTO")
      list(APPEND _mkt_args --display-name auto)
    endif()
    if(arg_PLURALS)
      list(APPEND _mkt_args --plurals)
    endif()
    _mktranslations_visual_order_args("${_mkt_code}" _mkt_visual)
    list(APPEND _mkt_args ${_mkt_visual})
    # With a fallback, the outputs of an earlier run go first and whatever
    # the run leaves unwritten (a language left out, the maps of a route not
    # taken) is made empty, so that the step's outputs always exist.
    set(_mkt_before)
    set(_mkt_after)
    if(_mkt_filter_inputs)
      set(_mkt_before COMMAND "${CMAKE_COMMAND}" -E rm -f ${_mkt_outputs})
      set(_mkt_after COMMAND "${CMAKE_COMMAND}" -E touch ${_mkt_outputs})
    endif()
    add_custom_command(OUTPUT ${_mkt_outputs}
      ${_mkt_before}
      COMMAND mktranslations::convtranslations ${_mkt_args} "${_mkt_input}" -o "${_mkt_copy}"
      ${_mkt_after}
      DEPENDS "${_mkt_input}" ${_mkt_own_map} "$<TARGET_FILE:mktranslations::convtranslations>"
      COMMENT "Converting ${_mkt_shown}" VERBATIM)
  endforeach()
  set(inputs ${_mkt_new_inputs} ${converted_inputs})
endmacro()

# --- Plural forms: PLURALS ---

# PLURALS needs the converter whether or not a charset is converted.
macro(_mktranslations_plurals_need_converter target_name)
  if(arg_PLURALS AND NOT TARGET mktranslations::convtranslations)
    message(FATAL_ERROR "mktranslations_add_archive(${target_name}): PLURALS needs the target "
                        "mktranslations::convtranslations, which this mktranslations does not provide")
  endif()
endmacro()

# A PO file that PLURALS alone prepares: its bytes as they are, the plural
# forms and the rule appended.
function(_mktranslations_plurals_only input copy shown)
  add_custom_command(OUTPUT "${copy}"
    COMMAND mktranslations::convtranslations --quiet --plurals "${input}" -o "${copy}"
    DEPENDS "${input}" "$<TARGET_FILE:mktranslations::convtranslations>"
    COMMENT "Preparing the plural forms of ${shown}" VERBATIM)
endfunction()

# --- Fonts and the pseudo-language ---

# Makes the file of each "--font [<code>=]<file>" (or "--font=...") in the
# list in list_var absolute from the current source folder, since the check
# runs in a folder of the build; the font files go into out_var.
function(_mktranslations_check_fonts list_var out_var)
  set(options)
  set(fonts)
  set(next_is_font FALSE)
  foreach(item IN LISTS ${list_var})
    set(prefix "")
    set(value "")
    if(next_is_font)
      set(value "${item}")
      set(next_is_font FALSE)
    elseif(item STREQUAL "--font")
      set(next_is_font TRUE)
      list(APPEND options "${item}")
      continue()
    elseif(item MATCHES "^--font=(.*)$")
      set(prefix "--font=")
      set(value "${CMAKE_MATCH_1}")
    else()
      list(APPEND options "${item}")
      continue()
    endif()
    set(code "")
    if(value MATCHES "^([^=/]+)=(.+)$" AND NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${value}")
      set(code "${CMAKE_MATCH_1}=")
      set(value "${CMAKE_MATCH_2}")
    endif()
    cmake_path(ABSOLUTE_PATH value BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND options "${prefix}${code}${value}")
    list(APPEND fonts "${value}")
  endforeach()
  set(${list_var} "${options}" PARENT_SCOPE)
  set(${out_var} "${fonts}" PARENT_SCOPE)
endfunction()

# PSEUDO <code>: the pseudo-language's catalog and map, made from the first
# PO file, added to inputs.
macro(_mktranslations_add_pseudo target_name)
  if(DEFINED arg_PSEUDO)
    if(NOT TARGET mktranslations::convtranslations)
      message(FATAL_ERROR "mktranslations_add_archive(${target_name}): PSEUDO needs the target "
                          "mktranslations::convtranslations, which this mktranslations does not provide")
    endif()
    if(NOT arg_PSEUDO MATCHES "^[A-Za-z0-9_@-]+$")
      message(FATAL_ERROR "mktranslations_add_archive(${target_name}): PSEUDO needs a language "
                          "code, not \"${arg_PSEUDO}\"")
    endif()
    list(GET arg_PO 0 _mkt_source)
    cmake_path(ABSOLUTE_PATH _mkt_source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    set(_mkt_pseudo_dir "${CMAKE_CURRENT_BINARY_DIR}/mktranslations/${target_name}/pseudo")
    file(MAKE_DIRECTORY "${_mkt_pseudo_dir}")
    set(_mkt_pseudo_po "${_mkt_pseudo_dir}/${arg_PSEUDO}.po")
    set(_mkt_pseudo_map "${_mkt_pseudo_dir}/pseudo-${arg_PSEUDO}.cp")
    set(_mkt_pseudo_to)
    if(DEFINED charset_override_${arg_PSEUDO})
      set(_mkt_pseudo_to --to "${charset_override_${arg_PSEUDO}}")
    endif()
    set(_mkt_pseudo_maps)
    if(IS_DIRECTORY "${MKTRANSLATIONS_CODEPAGE_DIR}")
      set(_mkt_pseudo_maps --codepages "${MKTRANSLATIONS_CODEPAGE_DIR}")
    endif()
    cmake_path(RELATIVE_PATH _mkt_pseudo_po BASE_DIRECTORY "${CMAKE_BINARY_DIR}"
               OUTPUT_VARIABLE _mkt_shown)
    add_custom_command(OUTPUT "${_mkt_pseudo_po}" "${_mkt_pseudo_map}"
      COMMAND mktranslations::convtranslations --pseudo "${arg_PSEUDO}" ${_mkt_pseudo_to}
              ${_mkt_pseudo_maps} --quiet --cp-out "${_mkt_pseudo_map}" "${_mkt_source}"
              -o "${_mkt_pseudo_po}"
      DEPENDS "${_mkt_source}" "$<TARGET_FILE:mktranslations::convtranslations>"
      COMMENT "Making the pseudo-language ${_mkt_shown}" VERBATIM)
    list(APPEND inputs "${_mkt_pseudo_po}" "${_mkt_pseudo_map}")
  endif()
endmacro()
