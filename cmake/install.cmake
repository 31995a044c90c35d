# What `cmake --install` puts into the prefix (GNUInstallDirs layout), the
# CMake package and the pkg-config file, and the CPack packages.
#
# Components: runtime (the shared library or DLL, the licence), dev (headers,
# the .so link and import libraries, the .def, the CMake package, qvrlangw.pc,
# the documents), tools (mlgtool and its man page).
include(CMakePackageConfigHelpers)
set(QVRLANGW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QVRlangW)

# The release date of this version, written once: in its heading in
# CHANGELOG.md ("## [1.1.0] - 2027-01-02"). The man page and the Debian
# changelog take it from there.
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md QVRLANGW_DATE
  REGEX "^## \\[${version_pattern}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT QVRLANGW_DATE)
  message(FATAL_ERROR "CHANGELOG.md has no heading \"## [${PROJECT_VERSION}] - YYYY-MM-DD\": "
                      "a version is installed and packaged only with its entry in the changelog")
endif()
string(REGEX REPLACE ".* - " "" QVRLANGW_DATE "${QVRLANGW_DATE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

install(TARGETS qvrlangw EXPORT QVRlangWTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${QVRLANGW_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
# The header-only C++ layer and its plural tables, beside the C header.
install(FILES ${PROJECT_SOURCE_DIR}/include/QVRlangW.hpp ${PROJECT_SOURCE_DIR}/include/QVRlangW_plural.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(WIN32)
  install(FILES ${QVRLANGW_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  if(QVRLANGW_MSVC_IMPLIB)
    install(FILES ${QVRLANGW_MSVC_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  endif()
endif()
if(TARGET mlgtool)
  # An export set of its own, installed with the tool: the library's package
  # (the dev component) must load where the tool is not installed.
  install(TARGETS mlgtool EXPORT QVRlangWToolTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  install(EXPORT QVRlangWToolTargets NAMESPACE QVRlangW:: FILE QVRlangWToolTargets.cmake
    DESTINATION ${QVRLANGW_CMAKE_DIR} COMPONENT tools)
  configure_file(${PROJECT_SOURCE_DIR}/docs/mlgtool.1.in ${PROJECT_BINARY_DIR}/mlgtool.1 @ONLY)
  if(WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/mlgtool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  else()
    # Compressed, as man reads it and Debian wants it (no name, no time).
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/mlgtool.1.gz
      COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/mlgtool.1
      DEPENDS ${PROJECT_BINARY_DIR}/mlgtool.1 VERBATIM)
    add_custom_target(mlgtool_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/mlgtool.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/mlgtool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  endif()
  # The libraries mlgtool links and their licences; the texts go with the
  # program (Debian's copies, from base-files and libxml2's package).
  install(FILES ${PROJECT_SOURCE_DIR}/docs/THIRD-PARTY.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tools)
  foreach(text GPL-3 LGPL-2.1)
    if(EXISTS /usr/share/common-licenses/${text})
      install(FILES /usr/share/common-licenses/${text}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses COMPONENT tools)
    endif()
  endforeach()
  if(EXISTS /usr/share/doc/libxml2/copyright)
    install(FILES /usr/share/doc/libxml2/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses
      RENAME libxml2 COMPONENT tools)
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/docs/mlgtool.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dev)

# Something to start from: the sample catalog (its INI file, its CSV source
# and, where this build can make it or was given it, its MLG file) and the
# smallest host with its CMake project (examples/host).
if(WIN32)
  set(QVRLANGW_EXAMPLES_DIR examples)
else()
  set(QVRLANGW_EXAMPLES_DIR ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample/QVRLANG.INI ${PROJECT_SOURCE_DIR}/examples/sample/sample.csv
  ${PROJECT_SOURCE_DIR}/examples/host/host.c ${PROJECT_SOURCE_DIR}/examples/host/CMakeLists.txt
  DESTINATION ${QVRLANGW_EXAMPLES_DIR} COMPONENT dev)
if(QVRLANGW_SAMPLE_MLG)
  install(FILES ${QVRLANGW_SAMPLE_MLG} DESTINATION ${QVRLANGW_EXAMPLES_DIR} RENAME sample.mlg COMPONENT dev)
elseif(TARGET mlgtool AND NOT CMAKE_CROSSCOMPILING)
  set(sample_mlg ${PROJECT_BINARY_DIR}/examples-sample/sample.mlg)
  add_custom_command(OUTPUT ${sample_mlg}
    COMMAND mlgtool build ${PROJECT_SOURCE_DIR}/examples/sample/sample.csv
      --ini ${PROJECT_SOURCE_DIR}/examples/sample/QVRLANG.INI -o ${sample_mlg}
    DEPENDS mlgtool ${PROJECT_SOURCE_DIR}/examples/sample/sample.csv ${PROJECT_SOURCE_DIR}/examples/sample/QVRLANG.INI
    COMMENT "mlgtool build: the examples' sample.mlg" VERBATIM)
  add_custom_target(qvrlangw_examples_sample ALL DEPENDS ${sample_mlg})
  install(FILES ${sample_mlg} DESTINATION ${QVRLANGW_EXAMPLES_DIR} COMPONENT dev)
endif()

if(NOT WIN32)
  # What Debian wants in every package: copyright and changelog.
  include(${CMAKE_CURRENT_LIST_DIR}/debian/debian.cmake)
endif()

# find_package(QVRlangW 1.0 CONFIG): QVRlangW::QVRlangW and QVRlangW::mlgtool.
install(EXPORT QVRlangWTargets NAMESPACE QVRlangW:: FILE QVRlangWTargets.cmake
  DESTINATION ${QVRLANGW_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QVRlangWConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QVRlangWConfig.cmake INSTALL_DESTINATION ${QVRLANGW_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QVRlangWConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QVRlangWConfig.cmake ${PROJECT_BINARY_DIR}/QVRlangWConfigVersion.cmake
  DESTINATION ${QVRLANGW_CMAKE_DIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/QVRlangWTexts.cmake DESTINATION ${QVRLANGW_CMAKE_DIR} COMPONENT dev)

# qvrlangw.pc, relocatable: the prefix is found from the file's own place.
file(RELATIVE_PATH QVRLANGW_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QVRLANGW_PC_TO_PREFIX "${QVRLANGW_PC_TO_PREFIX}")
file(RELATIVE_PATH QVRLANGW_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH QVRLANGW_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
if(WIN32)
  set(QVRLANGW_PC_LIB QVRlangW)  # libQVRlangW.dll.a
else()
  set(QVRLANGW_PC_LIB qvrlangw)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/qvrlangw.pc.in ${PROJECT_BINARY_DIR}/qvrlangw.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qvrlangw.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)
