# Run by cpack -G DEB (CPACK_PRE_BUILD_SCRIPTS) on the staged files of every
# component before they are packed: what Debian policy asks of a binary
# package beyond the install rules. Needs gzip. In each package:
#   - /usr/share/doc/PACKAGE/copyright, from LICENSE;
#   - the changelog of a native package, changelog.gz, pointing at
#     CHANGELOG.md;
#   - the man pages compressed with gzip -9n;
#   - the lintian overrides of the tags it keeps on purpose, with reasons.
# The values come from CPACK_MKT_* variables set in install.cmake;
# CPACK_MKT_PACKAGES pairs each component with its package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# The release's date, from its heading "## VERSION (YYYY-MM-DD)", at noon UTC.
file(STRINGS "${CPACK_MKT_CHANGELOG}" heading
  REGEX "^## ${CPACK_PACKAGE_VERSION} \\([0-9]+-[0-9]+-[0-9]+\\)$" LIMIT_COUNT 1)
if(NOT heading)
  message(FATAL_ERROR "CHANGELOG.md has no heading \"## ${CPACK_PACKAGE_VERSION} (YYYY-MM-DD)\"")
endif()
string(REGEX REPLACE ".*\\((.*)\\)$" "\\1" day "${heading}")
string(SUBSTRING "${day}" 0 4 year)
execute_process(COMMAND date -u -R -d "${day} 12:00:00" OUTPUT_VARIABLE date
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "date cannot read the release date ${day}")
endif()
file(READ "${CPACK_MKT_LICENSE}" license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
function(mkt_gzip file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

foreach(pair IN LISTS CPACK_MKT_PACKAGES)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT IS_DIRECTORY "${root}")
    message(FATAL_ERROR "no staged files of the component ${component} in ${root}")
  endif()
  set(doc "${root}/share/doc/${package}")
  file(MAKE_DIRECTORY "${doc}")

  file(WRITE "${doc}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${year} ${CPACK_PACKAGE_VENDOR}\n"
    "License: Expat\n"
    " ${license}\n")

  # The changes themselves are CHANGELOG.md, in the documentation of the
  # commands' package.
  set(changes "CHANGELOG.md beside this file")
  if(NOT component STREQUAL "commands")
    set(changes "/usr/share/doc/${CPACK_PACKAGE_NAME}/CHANGELOG.md")
  endif()
  file(WRITE "${doc}/changelog"
    "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
    "\n"
    "  * Release ${CPACK_PACKAGE_VERSION}; see ${changes}.\n"
    "\n"
    " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
  mkt_gzip("${doc}/changelog")

  file(GLOB_RECURSE pages "${root}/share/man/*.[1-9]")
  foreach(page IN LISTS pages)
    mkt_gzip("${page}")
  endforeach()

  # The lintian tags this package keeps on purpose, each with its reason.
  if(CPACK_MKT_LINTIAN_${package})
    set(text "")
    foreach(item IN LISTS CPACK_MKT_LINTIAN_${package})
      string(FIND "${item}" "|" bar)
      string(SUBSTRING "${item}" 0 ${bar} reason)
      math(EXPR bar "${bar} + 1")
      string(SUBSTRING "${item}" ${bar} -1 tag)
      string(APPEND text "# ${reason}\n${package}: ${tag}\n")
    endforeach()
    file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
    file(WRITE "${root}/share/lintian/overrides/${package}" "${text}")
  endif()
endforeach()
