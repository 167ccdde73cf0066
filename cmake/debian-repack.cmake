# Run by cpack -G DEB (CPACK_POST_BUILD_SCRIPTS) after the packages are
# built. CPack gives a package with a shared library in /usr/lib a postinst
# and a postrm that run ldconfig; the library's package runs it through the
# ldconfig trigger instead (its triggers file), as Debian's packages do, so
# those two scripts are taken out: the package is unpacked with dpkg-deb,
# and packed again without them, owned by root.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  cmake_path(GET deb FILENAME name)
  if(NOT name MATCHES "^${CPACK_MKT_TRIGGERED_PACKAGE}_")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb -R ${deb} failed")
  endif()
  file(STRINGS "${tree}/DEBIAN/triggers" triggers REGEX "ldconfig")
  if(NOT triggers)
    message(FATAL_ERROR "${name} has no ldconfig trigger: its postinst and postrm are kept")
  endif()
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b "${tree}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb -b ${tree} failed")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
