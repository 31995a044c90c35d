# Holds the floors of src/ (the README's Layout): each folder includes only
# headers of its own floor and of the floors below it, so the arrows between
# folders run one way. Run as: cmake -DSRC=<src dir> -P floors.cmake
#
#   frame      the exports and the handles: the top, may use every floor
#   strings    the MLG loader, the lookups, the active language
#   config     the INI location, the override, values, the language list, the switch
#   base       the per-thread context record and wide text
#   platform   the seam (platform.h) and its two layers
#   text       text rules: UTF-8 below code pages, INI text above them
#   codepages  the Windows code pages
set(below_frame "frame/;strings/;config/;base/;platform/platform.h")
set(below_strings "strings/;config/;base/;platform/platform.h")
set(below_config "config/;base/;platform/platform.h")
set(below_base "base/;platform/platform.h")
set(below_platform "platform/;text/;codepages/")
set(below_text "text/;codepages/")
set(below_codepages "codepages/;text/utf8")
# Headers outside src/: the public header and the system's.
set(public "QVRlangW.h;QVRlangW_version.h")

get_filename_component(SRC "${SRC}" ABSOLUTE)
set(bad "")
foreach(floor frame strings config base platform text codepages)
  file(GLOB_RECURSE files ${SRC}/${floor}/*.h ${SRC}/${floor}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"")
    file(RELATIVE_PATH name ${SRC} ${file})
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      set(allowed FALSE)
      foreach(prefix ${below_${floor}} ${public})
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      endforeach()
      # The text floor's UTF-8 rules lie below the code pages, its INI rules above them.
      if(name MATCHES "^text/utf8" AND NOT header MATCHES "^text/utf8")
        set(allowed FALSE)
      endif()
      if(NOT allowed)
        string(APPEND bad "  ${name} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "includes against the floors of src/:\n${bad}")
endif()
message(STATUS "every include of src/ keeps to its floor")
