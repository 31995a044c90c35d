# What `cmake --install` puts into the prefix (GNUInstallDirs layout), the
# CMake package and the pkg-config file, and the CPack packages.
#
# Components: runtime (the shared library or DLL, the licence), dev (headers,
# the .so link and import libraries, the .def, the CMake package, qvrlangw.pc,
# the documents), tools (mlgtool and its man page).
include(CMakePackageConfigHelpers)
set(QVRLANGW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QVRlangW)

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
  set(QVRLANGW_DATE 2026-12-24)  # of the release the version names
  configure_file(${PROJECT_SOURCE_DIR}/docs/mlgtool.1.in ${PROJECT_BINARY_DIR}/mlgtool.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/mlgtool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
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
