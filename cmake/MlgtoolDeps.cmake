# The libraries mlgtool is built on, as targets that tools/CMakeLists.txt
# links the same way on every platform:
#   mlgtool_dep_cli11      CLI11, the command line (header-only)
#   mlgtool_dep_json       nlohmann-json, JSON output (header-only)
#   mlgtool_dep_csv        libcsv, the CSV sources
#   mlgtool_dep_gettextpo  libgettextpo (from gettext), the PO files
#   mlgtool_dep_xml2       libxml2, the XLIFF files and the HTML report
#   mlgtool_dep_zlib       zlib, the HTML report's compressed texts
#
# Natively they are Debian's packages (libcli11-dev, nlohmann-json3-dev,
# libcsv-dev, libgettextpo-dev, libxml2-dev). For Windows, the two header-only ones are
# Debian's headers as they are. Debian ships libcsv and libgettextpo for Linux
# only, so a MinGW build compiles them from Debian's source packages, at the
# versions below (those of the Linux packages), with the build's own
# compiler, static, and only as far as the tool needs them (of gettext, just
# libgettextpo). They are made once, under
# <QVRLANGW_DEPS_DIR>/<target triple>/<package>-<version>-<hash of the recipe>/
# (by default in the build tree): a second build, or another build tree of
# the same toolchain given the same directory, finds them done; a new
# version, another compiler target or other options get a directory of
# their own.

set(QVRLANGW_LIBCSV_DEBIAN_VERSION "3.0.3+dfsg-6" CACHE STRING
    "Debian version of libcsv that a MinGW build of mlgtool compiles")
set(QVRLANGW_GETTEXT_DEBIAN_VERSION "0.21-12" CACHE STRING
    "Debian version of gettext whose libgettextpo a MinGW build of mlgtool compiles")
set(QVRLANGW_LIBXML2_DEBIAN_VERSION "2.9.14+dfsg-1.3~deb12u6" CACHE STRING
    "Debian version of libxml2 that a MinGW build of mlgtool compiles")

function(mlgtool_header_only_dep target header)
  if(NOT WIN32)
    find_path(MLGTOOL_${target}_INCLUDE ${header})
    if(NOT MLGTOOL_${target}_INCLUDE)
      message(FATAL_ERROR "mlgtool needs ${header} (${ARGN}), or configure with -DQVRLANGW_TOOLS=OFF")
    endif()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} INTERFACE ${MLGTOOL_${target}_INCLUDE})
    return()
  endif()
  # Cross builds: Debian's headers live in /usr/include beside the host's C
  # library, which must not come onto a MinGW include path. A directory in
  # the build tree links to just the library's own header directory.
  string(REGEX MATCH "^[^/]+" top "${header}")
  if(NOT EXISTS /usr/include/${top})
    message(FATAL_ERROR "mlgtool needs /usr/include/${top} (${ARGN}), or configure with -DQVRLANGW_TOOLS=OFF")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/deps/include-${target})
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK /usr/include/${top} ${dir}/${top} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()

function(mlgtool_native_library_dep target header library package)
  find_path(MLGTOOL_${target}_INCLUDE ${header})
  find_library(MLGTOOL_${target}_LIBRARY ${library})
  if(NOT MLGTOOL_${target}_INCLUDE OR NOT MLGTOOL_${target}_LIBRARY)
    message(FATAL_ERROR "mlgtool needs ${package} (apt-get install ${package}), "
                        "or configure with -DQVRLANGW_TOOLS=OFF")
  endif()
  add_library(${target} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${MLGTOOL_${target}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MLGTOOL_${target}_INCLUDE})
endfunction()

# mlgtool_debian_source_dep(<target> PACKAGE <source package> VERSION <Debian version>
#   BINARY_PACKAGE <the Linux -dev package> CONFIGURE <configure script, relative to the source>
#   LIBRARY <built .a, relative to the build directory>
#   HEADER <public headers or header directories: src/... or build/...>...
#   [CONFIGURE_ARGS ...] [MAKE_ARGS ...])
# The work is cmake/debian-dep.sh's, from a recipe written here; the recipe
# names everything the library depends on, so that another version, compiler
# or set of options builds anew.
function(mlgtool_debian_source_dep target)
  cmake_parse_arguments(D "" "PACKAGE;VERSION;BINARY_PACKAGE;LIBRARY;CONFIGURE"
                        "HEADER;CONFIGURE_ARGS;MAKE_ARGS;DEFINES" ${ARGN})
  # The Linux tool and the Windows tool should be built on one version.
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${D_BINARY_PACKAGE}
                  OUTPUT_VARIABLE linux_version ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND NOT linux_version STREQUAL D_VERSION)
    message(WARNING "${D_BINARY_PACKAGE} is ${linux_version} here, the Windows mlgtool builds "
                    "${D_PACKAGE} ${D_VERSION}: the two tools use different versions")
  endif()

  # The packages' corresponding source names them (cmake/packaging.cmake).
  set_property(GLOBAL APPEND PROPERTY QVRLANGW_DEBIAN_SOURCES "${D_PACKAGE}=${D_VERSION}")
  get_filename_component(library_name ${D_LIBRARY} NAME)
  list(GET D_HEADER 0 first_header)
  get_filename_component(header_name ${first_header} NAME)
  string(REPLACE ";" " " headers "${D_HEADER}")
  string(REPLACE ";" " " configure_args "${D_CONFIGURE_ARGS}")
  string(REPLACE ";" " " make_args "${D_MAKE_ARGS}")
  string(CONFIGURE [[
PACKAGE='@D_PACKAGE@'
VERSION='@D_VERSION@'
CC='@CMAKE_C_COMPILER@'
CFLAGS='-O2'
BUILD_TRIPLE='@MLGTOOL_DEPS_BUILD@'
HOST_TRIPLE='@MLGTOOL_DEPS_HOST@'
CONFIGURE='@D_CONFIGURE@'
CONFIGURE_ARGS='@configure_args@'
MAKE_ARGS='@make_args@'
LIBRARY='@D_LIBRARY@'
HEADER='@headers@'
]] recipe @ONLY)
  # A directory per recipe: builds of other recipes (versions, compilers,
  # options) never take each other's place, even when they share the
  # directory at the same time.
  string(SHA256 recipe_hash "${recipe}")
  string(SUBSTRING ${recipe_hash} 0 12 recipe_hash)
  set(root ${QVRLANGW_DEPS_DIR}/${MLGTOOL_DEPS_HOST}/${D_PACKAGE}-${D_VERSION}-${recipe_hash})
  file(MAKE_DIRECTORY ${root}/out/include)
  file(CONFIGURE OUTPUT ${root}/recipe CONTENT "${recipe}")
  add_custom_command(OUTPUT ${root}/out/lib/${library_name} ${root}/out/include/${header_name}
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/debian-dep.sh ${root}/recipe ${QVRLANGW_DEPS_JOBS}
    DEPENDS ${root}/recipe ${PROJECT_SOURCE_DIR}/cmake/debian-dep.sh ${PROJECT_SOURCE_DIR}/cmake/debian-source.sh
    COMMENT "${D_PACKAGE} ${D_VERSION} for ${MLGTOOL_DEPS_HOST}, from Debian's source package"
    VERBATIM)
  add_custom_target(${target}_build DEPENDS ${root}/out/lib/${library_name} ${root}/out/include/${header_name})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${root}/out/lib/${library_name}
    INTERFACE_INCLUDE_DIRECTORIES ${root}/out/include INTERFACE_COMPILE_DEFINITIONS "${D_DEFINES}")
  add_dependencies(${target} ${target}_build)
endfunction()

mlgtool_header_only_dep(mlgtool_dep_cli11 CLI/CLI.hpp libcli11-dev)
mlgtool_header_only_dep(mlgtool_dep_json nlohmann/json.hpp nlohmann-json3-dev)

# zlib: Debian ships it for Linux (zlib1g-dev) and for MinGW
# (libz-mingw-w64-dev), at the same version, so that both tools compress to
# the same bytes; mlgtool.exe links it statically.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "mlgtool needs zlib (apt-get install zlib1g-dev libz-mingw-w64-dev), "
                      "or configure with -DQVRLANGW_TOOLS=OFF")
endif()
add_library(mlgtool_dep_zlib INTERFACE IMPORTED GLOBAL)
target_link_libraries(mlgtool_dep_zlib INTERFACE ZLIB::ZLIB)

if(NOT WIN32)
  mlgtool_native_library_dep(mlgtool_dep_csv csv.h csv libcsv-dev)
  mlgtool_native_library_dep(mlgtool_dep_gettextpo gettext-po.h gettextpo libgettextpo-dev)
  find_package(LibXml2)
  if(NOT LibXml2_FOUND)
    message(FATAL_ERROR "mlgtool needs libxml2-dev (apt-get install libxml2-dev), "
                        "or configure with -DQVRLANGW_TOOLS=OFF")
  endif()
  add_library(mlgtool_dep_xml2 INTERFACE IMPORTED GLOBAL)
  target_include_directories(mlgtool_dep_xml2 INTERFACE ${LIBXML2_INCLUDE_DIRS})
  target_link_libraries(mlgtool_dep_xml2 INTERFACE ${LIBXML2_LIBRARIES})
  return()
endif()

set(QVRLANGW_DEPS_DIR ${CMAKE_BINARY_DIR}/deps CACHE PATH
    "Where a MinGW build keeps the libraries it compiles for mlgtool.exe (shared by build trees that name it)")
cmake_host_system_information(RESULT host_cores QUERY NUMBER_OF_LOGICAL_CORES)
if(DEFINED ENV{QVR_JOBS})
  set(host_cores $ENV{QVR_JOBS})
endif()
set(QVRLANGW_DEPS_JOBS ${host_cores} CACHE STRING "make -j for the libraries mlgtool.exe is built on")
execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpmachine OUTPUT_VARIABLE MLGTOOL_DEPS_HOST
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND sh -c "gcc -dumpmachine || cc -dumpmachine" OUTPUT_VARIABLE MLGTOOL_DEPS_BUILD
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# libcsv: one C file; its configure and Makefile build libcsv.a.
mlgtool_debian_source_dep(mlgtool_dep_csv
  PACKAGE libcsv VERSION ${QVRLANGW_LIBCSV_DEBIAN_VERSION} BINARY_PACKAGE libcsv-dev
  CONFIGURE configure
  MAKE_ARGS libcsv.la
  LIBRARY .libs/libcsv.a
  HEADER src/csv.h)

# libgettextpo: gettext-tools' configure, then only its libgettextpo
# directory. Without native language support (the tool writes its own
# messages), threads through the Windows API, none of the optional tools'
# libraries. MinGW has no iconv: the library then reads the tool's UTF-8 PO
# files byte by byte, and the tool checks their UTF-8 itself. WOE32_LIBADD
# empty leaves libgettextpo's version resource out of the archive, so that
# mlgtool.exe carries only its own.
mlgtool_debian_source_dep(mlgtool_dep_gettextpo
  PACKAGE gettext VERSION ${QVRLANGW_GETTEXT_DEBIAN_VERSION} BINARY_PACKAGE libgettextpo-dev
  CONFIGURE gettext-tools/configure
  CONFIGURE_ARGS --disable-nls --disable-java --disable-csharp --without-emacs --disable-openmp
    --disable-curses --disable-acl --disable-xattr --disable-libasprintf --enable-threads=windows
    --without-libiconv-prefix --without-libintl-prefix --without-libxml2-prefix
    --without-git --without-cvs --without-bzip2 --without-xz --cache-file=config.cache
  MAKE_ARGS -C libgettextpo WOE32_LIBADD=
  LIBRARY libgettextpo/.libs/libgettextpo.a
  HEADER build/libgettextpo/gettext-po.h)

# libxml2: its configure, then only the library, without the parts the tool
# does not use (network, compression, other character sets: MinGW has no
# iconv, and the XLIFF files are UTF-8 or UTF-16, which libxml2 reads by
# itself; threads). Its public headers, the generated xmlversion.h among
# them, and LIBXML_STATIC for the static archive.
mlgtool_debian_source_dep(mlgtool_dep_xml2
  PACKAGE libxml2 VERSION ${QVRLANGW_LIBXML2_DEBIAN_VERSION} BINARY_PACKAGE libxml2-dev
  CONFIGURE configure
  CONFIGURE_ARGS --without-python --without-iconv --without-icu --without-zlib --without-lzma --without-http
    --without-ftp --without-threads --without-thread-alloc --without-modules --without-debug --without-readline
    --without-history --without-legacy
  MAKE_ARGS libxml2.la
  LIBRARY .libs/libxml2.a
  HEADER src/include/libxml build/include/libxml
  DEFINES LIBXML_STATIC)
