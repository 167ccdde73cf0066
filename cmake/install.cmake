# Install rules, the CMake package, the pkg-config file and the Debian
# packages. Included from the root list after every target is defined.
include(CMakePackageConfigHelpers)

# Every file belongs to one component, and each component is one Debian
# package (cpack -G DEB, settings at the end):
#   commands  mktranslations: the commands, their man pages, the codepage
#             maps, the documentation
#   runtime   libmkt-loader1: the shared loader, libmkt_loader.so.1*
#   dev       libmkt-loader-dev: headers, static loader, the .so link, the
#             pkg-config files, the CMake package
#   python    python3-mktranslations: the pure-Python reader
# Any other install rule lands in dev (CMAKE_INSTALL_DEFAULT_COMPONENT_NAME,
# set in the root list).

set(mkt_commands mktranslations dumptranslations checktranslations convtranslations
  splittranslations)
install(TARGETS ${mkt_commands}
  EXPORT mktranslations-targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT commands)
install(TARGETS mkt_loader
  EXPORT mktranslations-targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# The shared loader goes beside the static one (loader/CMakeLists.txt).
if(TARGET mkt_loader_shared)
  install(TARGETS mkt_loader_shared
    EXPORT mktranslations-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
endif()
get_target_property(mkt_loader_public_headers mkt_loader MKT_PUBLIC_HEADERS)
install(FILES ${mkt_loader_public_headers}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mktranslations COMPONENT dev)

# find_package(mktranslations): the targets under the namespace that a
# subproject build gives them too, and mktranslations_add_archive().
set(mkt_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/mktranslations)
install(EXPORT mktranslations-targets
  NAMESPACE mktranslations::
  DESTINATION ${mkt_package_dir} COMPONENT dev)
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
  DESTINATION ${mkt_package_dir} COMPONENT dev)

# The shipped codepage maps, which find_package() names in
# MKTRANSLATIONS_CODEPAGE_DIR.
file(GLOB mkt_codepage_maps CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/codepage/maps/*.cp)
install(FILES ${mkt_codepage_maps} DESTINATION ${CMAKE_INSTALL_DATADIR}/mktranslations/codepages
  COMPONENT commands)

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
install(FILES ${PROJECT_BINARY_DIR}/mktranslations.pc DESTINATION ${mkt_pkgconfig_dir} COMPONENT dev)
if(TARGET mkt_loader_shared)
  set(mkt_loader_link "-L\${libdir} -lmkt_loader")
  set(mkt_loader_runtime "")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/mktranslations.pc.in
    ${PROJECT_BINARY_DIR}/mktranslations-shared.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/mktranslations-shared.pc DESTINATION ${mkt_pkgconfig_dir}
    COMPONENT dev)
endif()

# Man pages, each into the folder of its section, with the version of
# project() in the title line (.TH NAME SECTION DATE "mktranslations VERSION").
file(GLOB mkt_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
foreach(page IN LISTS mkt_man_pages)
  cmake_path(GET page FILENAME page_name)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section "${page_name}")
  file(READ ${page} text)
  string(REGEX REPLACE "(\\.TH [^\n]*\"mktranslations )[^\"\n]*\"" "\\1${PROJECT_VERSION}\""
         text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/man/${page_name} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  install(FILES ${PROJECT_BINARY_DIR}/man/${page_name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT commands)
endforeach()

file(GLOB mkt_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES LICENSE README.md CHANGELOG.md ${mkt_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT commands)

# The pure-Python reader, where Debian's python3 finds packages of every
# Python 3 version (/usr/lib/python3/dist-packages under /usr). Another
# prefix puts it on the path with PYTHONPATH=PREFIX/lib/python3/dist-packages.
set(MKT_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE STRING
    "Folder, under the prefix, of the installed Python package")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/mktranslations
  DESTINATION ${MKT_PYTHON_INSTALL_DIR} COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)

# cpack -G DEB: one package per component, as Debian splits a library.
#   mktranslations           the commands, man pages, codepage maps, docs
#   libmkt-loader1           libmkt_loader.so.1 and its file: Debian names a
#                            run-time library's package after its SONAME, so
#                            that a new SONAME installs beside the old one
#   libmkt-loader-dev        what a build against the loader needs: headers,
#                            the static library, the .so link, the .pc files
#                            and the CMake package. Named after the library,
#                            as Debian names -dev packages (libfoo-dev for
#                            libfoo.so.N); it holds the CMake function too,
#                            whose package names the commands, so it depends
#                            on mktranslations as well as on libmkt-loader1.
#   python3-mktranslations   the pure-Python reader, for every Python 3
# Each gets a copyright file and a changelog (cmake/debian-package.cmake).
set(CPACK_PACKAGE_NAME mktranslations)
set(CPACK_PACKAGE_VENDOR "The mktranslations authors")
set(CPACK_PACKAGE_CONTACT "The mktranslations authors")
# Debian wants a Maintainer with an address: a packager sets their own.
set(MKT_PACKAGE_MAINTAINER "The mktranslations authors <maintainers@mktranslations.example.org>"
  CACHE STRING "Maintainer (name and address) of the Debian packages")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MKT_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL commands runtime dev python)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies on shared libraries come from dpkg-shlibdeps; the compiler
# links the C++ runtime in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(mkt_deb_version "${PROJECT_VERSION}")

# Each package: name, section, and its description: the synopsis, then the
# extended description in lines of at most 79 characters. The summary of
# the whole project is CPack's default, which CPack does not put above
# every package's own synopsis as it does any other.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_COMMANDS_PACKAGE_NAME mktranslations)
set(CPACK_DEBIAN_COMMANDS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_COMMANDS_DESCRIPTION
  "Compiler of gettext PO catalogs and codepage maps into one translation archive"
  "mktranslations compiles gettext PO files, one per language, and 8-bit"
  "codepage mapping files into one binary archive, translations.dat, that an"
  "application or game loads at run time. The package holds the compiler,"
  "dumptranslations, checktranslations, convtranslations and"
  "splittranslations, ready codepage maps and the man pages.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libmkt-loader${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "loader of translations.dat archives - shared library"
  "The C library with which an application opens a translations.dat archive"
  "written by mktranslations, looks its messages up by language and context"
  "and converts them to UTF-8. This package holds the shared library.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libmkt-loader-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "loader of translations.dat archives - development files"
  "The C library with which an application opens a translations.dat archive"
  "written by mktranslations, and its C++ wrapper. This package holds the"
  "headers, the static library, the pkg-config files and the CMake package"
  "with the function mktranslations_add_archive().")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "libmkt-loader${PROJECT_VERSION_MAJOR} (= ${mkt_deb_version}), mktranslations (= ${mkt_deb_version})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-mktranslations)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "reader of translations.dat archives for Python 3"
  "A pure-Python reader of the translations.dat archives that mktranslations"
  "writes, with the checks and answers of the C loader: languages, lookups"
  "with context, codepage maps, UTF-8 conversion, language negotiation and"
  "plural forms, and the command python3 -m mktranslations dump.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any (>= 3.8)")
foreach(component IN ITEMS COMMANDS RUNTIME DEV PYTHON)
  list(JOIN CPACK_COMPONENT_${component}_DESCRIPTION "\n" CPACK_COMPONENT_${component}_DESCRIPTION)
endforeach()

# The shared library's shlibs file (only the package holding it has one),
# so that packages built against it depend on libmkt-loader1 (>= this
# version), and ldconfig after it is installed or removed by the trigger, as
# Debian does it. CPack also writes a postinst and a postrm that call
# ldconfig themselves (lintian: maintscript-calls-ldconfig), which
# cmake/debian-repack.cmake takes out of the package once it is built.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-repack.cmake)
set(CPACK_MKT_TRIGGERED_PACKAGE libmkt-loader${PROJECT_VERSION_MAJOR})

# The copyright files, the changelogs, compressed man pages and the lintian
# override for the static executables: cmake/debian-package.cmake.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-package.cmake)
set(CPACK_MKT_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_MKT_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
# component=package, for the script.
set(CPACK_MKT_PACKAGES commands=mktranslations runtime=libmkt-loader${PROJECT_VERSION_MAJOR}
    dev=libmkt-loader-dev python=python3-mktranslations)

# The lintian tags that remain, each overridden with its reason (the script
# writes /usr/share/lintian/overrides/PACKAGE); CPACK_MKT_LINTIAN_<PACKAGE>
# holds "reason|tag [path]" items (a reason without semicolons).
#   statically-linked-binary: the commands linked statically on purpose.
foreach(command IN LISTS mkt_commands)
  get_target_property(options ${command} LINK_OPTIONS)
  if("-static" IN_LIST options)
    list(APPEND CPACK_MKT_LINTIAN_mktranslations
      "Linked statically on purpose: a build runs it once per archive, and a static executable spares the dynamic loader's work at every start.|statically-linked-binary [usr/bin/${command}]")
  endif()
endforeach()
#   pkg-config-unavailable-for-cross-compilation: the .pc files lie beside
#   the libraries in <prefix>/lib, not in Debian's multiarch folder, when the
#   build was configured for another prefix than /usr (GNUInstallDirs picks
#   lib/<triplet> only for /usr): the files are the same, native builds find
#   them, and a build for /usr packs them where lintian wants them.
if(NOT CMAKE_INSTALL_LIBDIR MATCHES "/")
  foreach(pc mktranslations mktranslations-shared)
    list(APPEND CPACK_MKT_LINTIAN_libmkt-loader-dev
      "Beside the libraries in /usr/lib, where native builds find them. A build configured for the prefix /usr puts both in the multiarch folder.|pkg-config-unavailable-for-cross-compilation [usr/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${pc}.pc]")
  endforeach()
endif()
include(CPack)
