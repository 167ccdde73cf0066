# Run by cpack -G DEB (CPACK_PRE_BUILD_SCRIPTS) on the staged files before
# they are packed: what Debian policy asks of a binary package beyond the
# install rules. Needs gzip.
#   - /usr/share/doc/mktranslations/copyright, from LICENSE;
#   - the changelog of a native package, changelog.gz, pointing at
#     CHANGELOG.md;
#   - the man pages compressed with gzip -9n;
#   - a lintian override for the executables linked statically on purpose.
# The values come from CPACK_MKT_* variables set in install.cmake.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")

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
file(WRITE "${doc}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${CPACK_PACKAGE_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${year} ${CPACK_PACKAGE_VENDOR}\n"
  "License: Expat\n"
  " ${license}\n")

function(mkt_gzip file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

file(WRITE "${doc}/changelog"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * Release ${CPACK_PACKAGE_VERSION}; see CHANGELOG.md beside this file.\n"
  "\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n")
mkt_gzip("${doc}/changelog")

file(GLOB_RECURSE pages "${root}/share/man/*.[1-9]")
foreach(page IN LISTS pages)
  mkt_gzip("${page}")
endforeach()

if(CPACK_MKT_STATIC_COMMANDS)
  set(overrides "${root}/share/lintian/overrides")
  file(MAKE_DIRECTORY "${overrides}")
  set(text "# Linked statically on purpose: a build runs them once per archive, and a\n"
           "# static executable spares the dynamic loader's work at every start.\n")
  foreach(command IN LISTS CPACK_MKT_STATIC_COMMANDS)
    string(APPEND text "${CPACK_PACKAGE_NAME}: statically-linked-binary [usr/bin/${command}]\n")
  endforeach()
  file(WRITE "${overrides}/${CPACK_PACKAGE_NAME}" ${text})
endif()
