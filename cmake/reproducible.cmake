# With QVRLANGW_REPRODUCIBLE, two builds of the same sources make the same
# bytes wherever they lie and whenever they run:
#   - the compilers write the source and build directories as relative
#     names (into debug information, __FILE__, assertions);
#   - the MinGW linker writes no time of the link as the PE time stamp of
#     the DLL and the programs: SOURCE_DATE_EPOCH when it is set (binutils
#     takes it from the environment), else 0.
# The packages' archives are made the same way by cmake/cpack-normalize.cmake.
# Builds for development keep the absolute names, which debuggers and
# editors follow.
if(NOT QVRLANGW_REPRODUCIBLE)
  return()
endif()
# The last map that matches wins: the build directory, which often lies in
# the source tree, comes last.
foreach(dir ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${dir}/=>)
endforeach()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
