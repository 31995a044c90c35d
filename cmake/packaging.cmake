# CPack: scripts/package.sh runs it for each build.
#   Windows (each architecture): QVRlangW-<version>-win32.zip / -win64.zip with
#     the DLL, both import libraries, the .def, the headers, the CMake package,
#     mlgtool.exe, the documents, the examples and the licences; and
#     QVRlangW-<version>-win32-library.zip / -win64-library.zip, the same
#     without mlgtool.exe and its licences (CPackLibraryConfig.cmake:
#     cpack --config CPackLibraryConfig.cmake).
#   Linux: libqvrlangw<major> (the library), libqvrlangw-dev (headers, .so link,
#     CMake package, qvrlangw.pc, documents, examples) and mlgtool as .deb
#     packages, with Debian's metadata (cmake/debian/), and everything in one
#     .tar.gz.
# Every archive is made again by cmake/cpack-normalize.cmake after CPack
# wrote it, so that its bytes depend only on the files it holds and the last
# commit's time (SOURCE_DATE_EPOCH).
set(CPACK_PACKAGE_NAME QVRlangW)
set(CPACK_PACKAGE_VENDOR "The QVRlangW authors")
if(QVRLANGW_MAINTAINER)
  set(CPACK_PACKAGE_CONTACT "${QVRLANGW_MAINTAINER}")
else()
  set(CPACK_PACKAGE_CONTACT "The QVRlangW authors")
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-normalize.cmake)
set(CPACK_QVRLANGW_SOURCE_DIR ${PROJECT_SOURCE_DIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SOURCE ${QVRLANGW_DEB_SOURCE})
  # Each package has a synopsis of its own, the first line of its
  # description; CPack's DEB generator would put the summary above each of
  # them unless the summary is CPack's default text.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${QVRLANGW_DEB_RUNTIME})
  # shlibs and symbols, so that dpkg-shlibdeps finds what a host built
  # against the library depends on, and the ldconfig trigger.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${QVRLANGW_DEB_RUNTIME_CONTROL}")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "user-interface texts in the user's language (library)
QVRlangW hands an application its user-interface texts in the language the
user chose: the texts of every language in one MLG file, the languages and
the last choice in an INI file (QVRLANG.INI).
.
This package holds the shared library, libqvrlangw.so.${PROJECT_VERSION_MAJOR}.")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${QVRLANGW_DEB_DEV})
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_DESCRIPTION "user-interface texts in the user's language (development files)
QVRlangW hands an application its user-interface texts in the language the
user chose: the texts of every language in one MLG file, the languages and
the last choice in an INI file (QVRLANG.INI).
.
This package holds the headers, the link for building, the CMake package
(find_package(QVRlangW)), the pkg-config file, the documents and the
examples: a sample catalog and the smallest host.")
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${QVRLANGW_DEB_TOOLS})
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_TOOLS_DESCRIPTION "make, check and translate the MLG text files of QVRlangW
mlgtool makes MLG files from a CSV source, dumps, checks and compares them,
hands languages to translators as gettext PO or XLIFF files and takes their
translations back, writes an HTML report of a catalog, and shows what a
copy of the library reads (mlgtool doctor).")
endif()

set(CPACK_COMPONENTS_ALL runtime dev)
if(TARGET mlgtool)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "The QVRlangW shared library")
set(CPACK_COMPONENT_DEV_DESCRIPTION "QVRlangW headers, link files, CMake and pkg-config files, examples")
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "mlgtool: makes, checks and translates QVRlangW MLG files")
include(CPack)

# The Debian source packages built into this build's programs, one
# "package=version" a line: scripts/package.sh puts them into the
# corresponding source beside the binaries.
get_property(debian_sources GLOBAL PROPERTY QVRLANGW_DEBIAN_SOURCES)
list(JOIN debian_sources "\n" debian_sources)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian-sources.txt CONTENT "${debian_sources}\n")

if(WIN32)
  # The library alone, for a developer who takes no GPL code: the runtime
  # and dev components in one ZIP.
  file(WRITE ${PROJECT_BINARY_DIR}/CPackLibraryConfig.cmake
"include(\"\${CMAKE_CURRENT_LIST_DIR}/CPackConfig.cmake\")
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_FILE_NAME \"\${CPACK_PACKAGE_FILE_NAME}-library\")
set(CPACK_ARCHIVE_FILE_NAME \"\${CPACK_PACKAGE_FILE_NAME}\")
")
endif()
