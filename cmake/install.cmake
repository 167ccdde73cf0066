# Install rules, the CMake package, the pkg-config file and the Debian
# package. Included from the root list after every target is defined.
include(CMakePackageConfigHelpers)

set(mkt_commands mktranslations dumptranslations checktranslations convtranslations)
# The shared loader goes beside the static one (loader/CMakeLists.txt).
set(mkt_loader_shared_target "")
if(TARGET mkt_loader_shared)
  set(mkt_loader_shared_target mkt_loader_shared)
endif()
install(TARGETS ${mkt_commands} mkt_loader ${mkt_loader_shared_target}
  EXPORT mktranslations-targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
get_target_property(mkt_loader_public_headers mkt_loader MKT_PUBLIC_HEADERS)
install(FILES ${mkt_loader_public_headers}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mktranslations)

# find_package(mktranslations): the targets under the namespace that a
# subproject build gives them too, and mktranslations_add_archive().
set(mkt_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mktranslations)
install(EXPORT mktranslations-targets
  NAMESPACE mktranslations::
  DESTINATION ${mkt_package_dir})
set(MKT_CODEPAGE_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/mktranslations/codepages)
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/mktranslations-config.cmake.in
  ${PROJECT_BINARY_DIR}/mktranslations-config.cmake
  INSTALL_DESTINATION ${mkt_package_dir}
  PATH_VARS MKT_CODEPAGE_INSTALL_DIR)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/mktranslations-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/mktranslations-config.cmake
  ${PROJECT_BINARY_DIR}/mktranslations-config-version.cmake
  ${PROJECT_SOURCE_DIR}/cmake/mktranslations-archive.cmake
  DESTINATION ${mkt_package_dir})

# The shipped codepage maps, which find_package() names in
# MKTRANSLATIONS_CODEPAGE_DIR.
file(GLOB mkt_codepage_maps CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/codepage/maps/*.cp)
install(FILES ${mkt_codepage_maps} DESTINATION ${CMAKE_INSTALL_DATADIR}/mktranslations/codepages)

# pkg-config, for builds without CMake. The prefix is found from the file's
# own place, so that the same file serves every install prefix and the
# Debian package. The loader is C: a C program's link needs no C++ runtime.
# With the shared library installed beside the static one, -lmkt_loader would
# pick the shared one, so mktranslations.pc names the static archive by its
# path and mktranslations-shared.pc gives -lmkt_loader.
set(mkt_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}/${mkt_pkgconfig_dir}"
  OUTPUT_VARIABLE mkt_pkgconfig_to_prefix)
get_target_property(mkt_loader_type mkt_loader TYPE)
set(mkt_loader_runtime "")
set(mkt_loader_link "-L\${libdir} -lmkt_loader")
if(mkt_loader_type STREQUAL "STATIC_LIBRARY" AND TARGET mkt_loader_shared)
  set(mkt_loader_link "\${libdir}/${CMAKE_STATIC_LIBRARY_PREFIX}mkt_loader${CMAKE_STATIC_LIBRARY_SUFFIX}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/mktranslations.pc.in
  ${PROJECT_BINARY_DIR}/mktranslations.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/mktranslations.pc DESTINATION ${mkt_pkgconfig_dir})
if(TARGET mkt_loader_shared)
  set(mkt_loader_link "-L\${libdir} -lmkt_loader")
  set(mkt_loader_runtime "")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/mktranslations.pc.in
    ${PROJECT_BINARY_DIR}/mktranslations-shared.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/mktranslations-shared.pc DESTINATION ${mkt_pkgconfig_dir})
endif()

# Man pages, each into the folder of its section.
file(GLOB mkt_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
foreach(page IN LISTS mkt_man_pages)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section "${page}")
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

file(GLOB mkt_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES LICENSE README.md CHANGELOG.md ${mkt_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB
set(CPACK_PACKAGE_NAME mktranslations)
set(CPACK_PACKAGE_VENDOR "The mktranslations authors")
set(CPACK_PACKAGE_CONTACT "The mktranslations authors")
# Debian wants a Maintainer with an address: a packager sets their own.
set(MKT_PACKAGE_MAINTAINER "The mktranslations authors <maintainers@mktranslations.example.org>"
  CACHE STRING "Maintainer (name and address) of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MKT_PACKAGE_MAINTAINER}")
# At most 80 characters, as Debian wants a synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Compiler of gettext PO catalogs and codepage maps into one translation archive")
set(CPACK_PACKAGE_DESCRIPTION
  "mktranslations compiles gettext PO files, one per language, and 8-bit codepage\n"
  "mapping files into one binary archive, translations.dat, that an application\n"
  "or game loads at run time. The package holds the compiler, dumptranslations,\n"
  "checktranslations, convtranslations with ready codepage maps, the loader\n"
  "library with its C++ and C headers, a CMake package with the function\n"
  "mktranslations_add_archive(), a pkg-config file and the man pages.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The compiler links the C++ runtime in; the other commands' dependencies
# come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The copyright file, the changelog, compressed man pages and the lintian
# override for the static executables: cmake/debian-package.cmake.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-package.cmake)
set(CPACK_MKT_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_MKT_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(CPACK_MKT_STATIC_COMMANDS)
foreach(command IN LISTS mkt_commands)
  get_target_property(options ${command} LINK_OPTIONS)
  if("-static" IN_LIST options)
    list(APPEND CPACK_MKT_STATIC_COMMANDS ${command})
  endif()
endforeach()
# The shared loader's shlibs file, so that packages built against it depend
# on this one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ... and ldconfig runs after the library is installed or removed.
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
include(CPack)
