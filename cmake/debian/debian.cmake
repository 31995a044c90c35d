# Debian's metadata for the .deb packages (included by cmake/install.cmake
# on Linux; cmake/packaging.cmake hands the control files to CPack):
#   share/doc/<package>/copyright      machine-readable, the zlib licence;
#                                      mlgtool's names the GPL of the program
#   share/doc/<package>/changelog.gz   from CHANGELOG.md (changelog.sh)
#   the library package's control files: shlibs and symbols (the nine
#   exports, from the version script), and the ldconfig trigger
set(QVRLANGW_MAINTAINER "QVRlangW maintainers <maintainers@users.noreply.c-seed-bbfe5ed1.example>"
  CACHE STRING "Maintainer of the .deb packages (\"Name <address>\")")
set(QVRLANGW_DEB_SOURCE qvrlangw)
set(QVRLANGW_DEB_RUNTIME libqvrlangw${PROJECT_VERSION_MAJOR})
set(QVRLANGW_DEB_DEV libqvrlangw-dev)
set(QVRLANGW_DEB_TOOLS mlgtool)
set(debian_dir ${PROJECT_BINARY_DIR}/debian)

# copyright: the licence text as a field's continuation lines.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
set(QVRLANGW_DEB_LICENSE_TEXT " ${license}")
set(QVRLANGW_DEB_COPYRIGHT_COMMENT "")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${debian_dir}/library/copyright @ONLY)
set(QVRLANGW_DEB_COPYRIGHT_COMMENT "Comment: mlgtool links libgettextpo of GNU gettext, which is under the GNU
 General Public License, version 3 or later; the program as a whole is
 distributed under those terms (/usr/share/common-licenses/GPL-3). The
 libraries it links and their licences:
 /usr/share/doc/QVRlangW/THIRD-PARTY.md.
")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${debian_dir}/tools/copyright @ONLY)

add_custom_command(OUTPUT ${debian_dir}/changelog.gz
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${QVRLANGW_DEB_SOURCE}
    ${QVRLANGW_MAINTAINER} ${debian_dir}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/changelog.sh
  COMMENT "The Debian changelog, from CHANGELOG.md" VERBATIM)
add_custom_target(qvrlangw_debian_changelog ALL DEPENDS ${debian_dir}/changelog.gz)

foreach(component runtime dev tools)
  if(component STREQUAL "tools")
    if(NOT TARGET mlgtool)
      continue()
    endif()
    set(copyright ${debian_dir}/tools/copyright)
  else()
    set(copyright ${debian_dir}/library/copyright)
  endif()
  string(TOUPPER ${component} upper)
  install(FILES ${copyright} ${debian_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QVRLANGW_DEB_${upper}} COMPONENT ${component})
endforeach()

# shlibs and symbols: every export of the version script, each there since
# the first release of this major version (the ABI is the nine functions).
file(STRINGS ${PROJECT_SOURCE_DIR}/src/platform/posix/qvrlangw.map exports REGEX "^[ \t]+[A-Za-z_][A-Za-z0-9_]*;")
set(symbols "libqvrlangw.so.${PROJECT_VERSION_MAJOR} ${QVRLANGW_DEB_RUNTIME} #MINVER#\n")
string(APPEND symbols "* Build-Depends-Package: ${QVRLANGW_DEB_DEV}\n")
foreach(name IN LISTS exports)
  string(REGEX REPLACE "[ \t;]" "" name "${name}")
  if(name)
    string(APPEND symbols " ${name}@Base ${PROJECT_VERSION_MAJOR}.0.0\n")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/posix/qvrlangw.map)
file(WRITE ${debian_dir}/control/symbols "${symbols}")
file(WRITE ${debian_dir}/control/shlibs
  "libqvrlangw ${PROJECT_VERSION_MAJOR} ${QVRLANGW_DEB_RUNTIME} (>= ${PROJECT_VERSION_MAJOR}.0.0)\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/triggers ${debian_dir}/control/triggers COPYONLY)
set(QVRLANGW_DEB_RUNTIME_CONTROL ${debian_dir}/control/shlibs ${debian_dir}/control/symbols
  ${debian_dir}/control/triggers)
