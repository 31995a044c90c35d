# qvrlangw_add_texts: a host's texts as part of its build. From the CSV
# source and the INI file, mlgtool makes the MLG file and a header with one
# constant per keyed text (mlgtool header); both are made again when the
# source changes, the MLG file also when the INI file does.
#
#   qvrlangw_add_texts(<target> SOURCE <texts.csv> INI <QVRLANG.INI>
#                      [MLG <file.mlg>] [HEADER <file.h>] [FILL_MISSING]
#                      [FORM define|enum|constexpr] [PREFIX <prefix>]
#                      [NAMESPACE <namespace>] [MLGTOOL <program or target>])
#
# MLG     the MLG file to make (default: <build dir>/<source name>.mlg)
# HEADER  the header (default: <build dir>/<source name>_texts.h); its
#         directory is added to the target's include path, so that the
#         target's sources #include "<source name>_texts.h"
# FILL_MISSING  mlgtool build --fill-missing (each language's missing texts
#         from its FALLBACK chain, else from position 0)
# FORM, PREFIX, NAMESPACE  as mlgtool header's --form, --prefix, --namespace
# MLGTOOL the mlgtool to run: a program or an executable target. Default:
#         the cache variable QVRLANGW_MLGTOOL when set, else the target
#         QVRlangW::mlgtool (the installed tool of the package, or the tool
#         of a build that adds QVRlangW's source tree), else a target mlgtool.
#         A cross build names a tool that runs on the build machine.
#
# Relative SOURCE, INI, MLG and HEADER paths are taken from the current
# source directory (SOURCE, INI) and binary directory (MLG, HEADER). The
# files are made by a target <target>_texts, which <target> depends on. The
# target gets the properties QVRLANGW_TEXTS_MLG and QVRLANGW_TEXTS_HEADER,
# the two files' full paths.
include_guard(GLOBAL)

function(qvrlangw_add_texts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FILL_MISSING" "SOURCE;INI;MLG;HEADER;FORM;PREFIX;NAMESPACE;MLGTOOL" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qvrlangw_add_texts: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "qvrlangw_add_texts: ${target} is not a target")
  endif()
  foreach(required SOURCE INI)
    if(NOT arg_${required})
      message(FATAL_ERROR "qvrlangw_add_texts: ${required} is required")
    endif()
  endforeach()

  # The tool: a target (built first, its file followed) or a program.
  set(tool "${arg_MLGTOOL}")
  if(NOT tool AND QVRLANGW_MLGTOOL)
    set(tool "${QVRLANGW_MLGTOOL}")
  endif()
  if(NOT tool)
    if(TARGET QVRlangW::mlgtool)
      set(tool QVRlangW::mlgtool)
    elseif(TARGET mlgtool)
      set(tool mlgtool)
    else()
      message(FATAL_ERROR "qvrlangw_add_texts: no mlgtool: install it (on Debian the package mlgtool), "
                          "or give MLGTOOL or -DQVRLANGW_MLGTOOL=<program>")
    endif()
  endif()
  set(tool_depends "")
  if(TARGET ${tool})
    get_target_property(aliased ${tool} ALIASED_TARGET)
    if(aliased)
      set(tool ${aliased})
    endif()
    # By its name: CMake runs a target it cross-compiles through its
    # emulator, where one is set.
    set(tool_command ${tool})
    get_target_property(imported ${tool} IMPORTED)
    if(imported)
      set(tool_depends "$<TARGET_FILE:${tool}>")
    else()
      set(tool_depends ${tool})  # built before, and the outputs follow it
    endif()
  else()
    set(tool_command "${tool}")
    if(IS_ABSOLUTE "${tool}")
      set(tool_depends "${tool}")
    endif()
  endif()

  get_filename_component(source "${arg_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(ini "${arg_INI}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(stem "${source}" NAME_WE)
  if(NOT arg_MLG)
    set(arg_MLG "${stem}.mlg")
  endif()
  if(NOT arg_HEADER)
    set(arg_HEADER "${stem}_texts.h")
  endif()
  get_filename_component(mlg "${arg_MLG}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(header "${arg_HEADER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(mlg_dir "${mlg}" DIRECTORY)
  get_filename_component(header_dir "${header}" DIRECTORY)

  set(build_options "")
  if(arg_FILL_MISSING)
    list(APPEND build_options --fill-missing)
  endif()
  set(header_options "")
  foreach(option FORM PREFIX NAMESPACE)
    if(DEFINED arg_${option} AND NOT arg_${option} STREQUAL "")
      string(TOLOWER "${option}" name)
      list(APPEND header_options "--${name}" "${arg_${option}}")
    endif()
  endforeach()

  add_custom_command(OUTPUT "${mlg}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${mlg_dir}"
    COMMAND ${tool_command} build "${source}" --ini "${ini}" -o "${mlg}" ${build_options}
    DEPENDS "${source}" "${ini}" ${tool_depends}
    COMMENT "Making ${arg_MLG} from ${arg_SOURCE}"
    VERBATIM)
  add_custom_command(OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${header_dir}"
    COMMAND ${tool_command} header "${source}" -o "${header}" ${header_options}
    DEPENDS "${source}" ${tool_depends}
    COMMENT "Making ${arg_HEADER} from ${arg_SOURCE}"
    VERBATIM)
  # Both are made before the target is built (the header before anything
  # that includes it is compiled) and again when they are out of date, by a
  # target of their own: so the target may come from another directory.
  add_custom_target(${target}_texts DEPENDS "${mlg}" "${header}")
  add_dependencies(${target} ${target}_texts)
  target_include_directories(${target} PRIVATE "${header_dir}")
  set_target_properties(${target} PROPERTIES QVRLANGW_TEXTS_MLG "${mlg}" QVRLANGW_TEXTS_HEADER "${header}")
endfunction()
