# mlgtool.exe (under Wine) and the Linux mlgtool, run on the same inputs with
# the same command lines, write the same bytes: every output file, standard
# output, standard error and exit status.
#
#   cmake -DWINDOWS_TOOL=<mlgtool.exe> -DEMULATOR=<wine> -DLINUX_TOOL=<mlgtool>
#         -DSOURCE_DIR=<project> -DWORK_DIR=<scratch directory> -P same_output.cmake
#
# Both run in a directory of their own with relative file names, so that
# messages naming a file read the same.

cmake_minimum_required(VERSION 3.20)

if(NOT LINUX_TOOL OR NOT EXISTS "${LINUX_TOOL}")
  message("SKIPPED: no Linux mlgtool to compare with (configure with -DQVRLANGW_NATIVE_MLGTOOL=<path>)")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
set(sides linux windows)
set(run_linux "${LINUX_TOOL}")
set(run_windows ${EMULATOR} "${WINDOWS_TOOL}")

# A source with what a CSV field can hold: quotes, commas, CR LF and LF
# inside quoted fields, blanks at both ends, characters of several scripts
# and outside the BMP, empty and missing cells, the extreme numbers.
set(edge "id,aux,0,1,2\r\n"
  "0,65535,\"\",,\r\n"
  "1,0,\"He said \"\"hi\"\",\r\nthen\nleft\", x ,\"a,b\"\r\n"
  "2,1,Größe,Размер,サイズ\r\n"
  "3,0,😀𝄞,\"«ü»\",\"\"\"\"\r\n"
  "65535,2,last,,\r\n")
string(REPLACE ";" "" edge "${edge}")

# A migration: contexts that texts share, an accelerator column, a stale
# translation, a PO file of the project with contexts, format flags and a
# Language, and one of another project.
set(ctx "id,aux,context,accelerator,English,Deutsch,Deutsch:from,Francais\r\n"
  "1,0,abbrev. month,,May,Mai,May,mai\r\n"
  "2,0,abbrev. month,,Jun,Jun.,Jun,juin\r\n"
  "3,0,,_,_Open,Öffnen,_Open,_Ouvrir\r\n"
  "4,0,,,%d of %d files,%d von %d Dateien,%d of %d file,\r\n"
  "5,0,,,Delete the file?,Datei %s löschen?,,\r\n"
  "6,0,full month,,May,,,\r\n")
set(ctx_ini "[main]\r\nNumberLangs=3\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n"
  "[Lang001]\r\nNAME=Deutsch\r\nID=1031\r\nACP=1252\r\n[Lang002]\r\nNAME=Francais\r\nID=1036\r\nACP=1252\r\n")
string(REPLACE ";" "" ctx_ini "${ctx_ini}")
string(REPLACE ";" "" ctx "${ctx}")
set(upstream "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: ctx 2.0\\n\"\n\"Language: de\\n\"\n"
  "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
  "msgctxt \"full month\"\nmsgid \"May\"\nmsgstr \"Mai\"\n\n"
  "msgctxt \"menu\"\nmsgid \"Jun\"\nmsgstr \"Juni\"\n\n"
  "#, c-format\nmsgid \"%d of %d files\"\nmsgstr \"%d von %d Dateien\"\n")
string(REPLACE ";" "" upstream "${upstream}")
set(other "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: wxplayer 3.2\\n\"\n"
  "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
  "msgid \"May\"\nmsgstr \"Mai\"\n\nmsgid \"Frame rate\"\nmsgstr \"Bildrate\"\n\n"
  "msgid \"Volume\"\nmsgstr \"Lautst\"\n\nmsgid \"Subtitles\"\nmsgstr \"Untertitel\"\n\n"
  "msgid \"Codec\"\nmsgstr \"Codec\"\n")
string(REPLACE ";" "" other "${other}")
# More texts than one piece of a PO export holds.
set(many "id,aux,0,1\r\n")
foreach(n RANGE 2100)
  string(APPEND many "${n},0,Größe ${n},Taille ${n}\r\n")
endforeach()
# Fallback chains (the INI files in ASCII: the profile API reads a file
# without byte order mark in the ANSI code page), one with a loop.
set(fill_ini "[main]\r\nNumberLangs=3\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n"
  "[Lang001]\r\nNAME=Deutsch\r\nID=1031\r\nACP=1252\r\n[Lang002]\r\nNAME=Francais\r\nID=1036\r\nACP=1252\r\n")
string(REPLACE ";" "" fill_ini "${fill_ini}")
set(fill_csv "id,aux,key,English,Deutsch,Francais\n1,0,IDS_OPEN,Open,Öffnen,Ouvrir\n2,3,menu.save,Save,Speichern,\n"
  "3,0,,Quit,,\n")
string(REPLACE ";" "" fill_csv "${fill_csv}")

# The gettext project's languages (in ASCII, as above).
set(gp_ini "[main]\r\nNumberLangs=7\r\nDefaultLanguage=0\r\n")
set(gp_index 0)
foreach(lang "English 1033 1252" "Deutsch 1031 1252" "Francais 1036 1252" "Russkij 1049 1251" "Polski 1045 1250"
             "Arabic 1025 1256" "Nihongo 1041 932")
  string(REPLACE " " ";" lang "${lang}")
  list(GET lang 0 name)
  list(GET lang 1 id)
  list(GET lang 2 acp)
  string(APPEND gp_ini "[Lang00${gp_index}]\r\nNAME=${name}\r\nID=${id}\r\nACP=${acp}\r\n")
  math(EXPR gp_index "${gp_index} + 1")
endforeach()

foreach(side IN LISTS sides)
  file(MAKE_DIRECTORY "${WORK_DIR}/${side}")
  file(WRITE "${WORK_DIR}/${side}/ctx.csv" "${ctx}")
  file(WRITE "${WORK_DIR}/${side}/ctx.ini" "${ctx_ini}")
  file(WRITE "${WORK_DIR}/${side}/upstream.po" "${upstream}")
  file(WRITE "${WORK_DIR}/${side}/other.po" "${other}")
  file(WRITE "${WORK_DIR}/${side}/many.csv" "${many}")
  file(COPY "${SOURCE_DIR}/examples/sample/sample.csv" "${SOURCE_DIR}/examples/sample/QVRLANG.INI"
       DESTINATION "${WORK_DIR}/${side}")
  file(WRITE "${WORK_DIR}/${side}/edge.csv" "${edge}")
  file(WRITE "${WORK_DIR}/${side}/fill.ini" "${fill_ini}FALLBACK=1\r\n")
  file(WRITE "${WORK_DIR}/${side}/loop.ini" "${fill_ini}FALLBACK=0x2\r\n")
  file(WRITE "${WORK_DIR}/${side}/fill.csv" "${fill_csv}")
  file(WRITE "${WORK_DIR}/${side}/bad.csv" "id,aux,key,English\n1,0,a.b,x\n2,0,a_b,y\n")
  # A gettext project's PO files, for init and the plural texts; a PO file
  # whose plural expression does not parse, a template that is not well
  # formed.
  file(COPY "${SOURCE_DIR}/tests/tools/data/gettext_project/po" DESTINATION "${WORK_DIR}/${side}/gp")
  file(WRITE "${WORK_DIR}/${side}/gp.ini" "${gp_ini}")
  file(WRITE "${WORK_DIR}/${side}/badplural.po" "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: nplurals=2; plural=n != 1 ?;\\n\"\n\n"
       "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n")
  file(WRITE "${WORK_DIR}/${side}/bad.pot" "msgid \"Open\"\nmsgstr \"\"\n\nmsgid \"Save\nmsgstr \"\"\n")
  # The scan fixture: a tree of C and C++ files and its catalogs.
  file(COPY "${SOURCE_DIR}/tests/tools/data/scan/src" "${SOURCE_DIR}/tests/tools/data/scan/texts.csv"
       "${SOURCE_DIR}/tests/tools/data/scan/header.csv" DESTINATION "${WORK_DIR}/${side}")
endforeach()

set(steps
  "build|sample.csv|--ini|QVRLANG.INI|-o|sample.mlg"
  "build|edge.csv|-o|edge.mlg"
  "dump|sample.mlg|--ini|QVRLANG.INI|-o|sample-back.csv"
  "dump|edge.mlg"
  "dump|edge.mlg|--format|listing"
  "dump|sample.mlg|--lang|2"
  "po-export|sample.mlg|--lang|1|--ini|QVRLANG.INI|-o|de.po"
  "po-export|edge.mlg|--lang|2"
  "po-import|de.po|--into|sample.mlg|-o|sample-de.mlg"
  "po-import|de.po|--into|sample.csv|-o|sample-de.csv"
  "check|sample.mlg|--ini|QVRLANG.INI"
  "check|sample.mlg|--ini|QVRLANG.INI|--format|json"
  "check|edge.mlg"
  "get|sample.mlg|5|--lang|3"
  "get|edge.mlg|3|--lang|0"
  "get|edge.mlg|4"
  "stats|sample.mlg|--ini|QVRLANG.INI"
  "pseudo|sample.csv|-o|pseudo.csv"
  "build|pseudo.csv|-o|pseudo.mlg"
  "xliff-export|sample.mlg|--lang|2|--ini|QVRLANG.INI|-o|ja.xlf"
  "xliff-export|edge.mlg|--lang|1|--version|1.2|-o|edge12.xlf"
  "xliff-import|ja.xlf|--into|sample.mlg|-o|sample-ja.mlg"
  "xliff-import|edge12.xlf|--into|edge.mlg|-o|edge-back.mlg"
  "xliff-import|de.po|--into|sample.mlg|-o|never.mlg"
  "report|sample.mlg|--ini|QVRLANG.INI|-o|report.html"
  "report|edge.mlg|--compress|always|-o|edge-report.html"
  "build|ctx.csv|-o|ctx.mlg"
  "build|ctx.csv|--no-stale|-o|ctx-fresh.mlg"
  "check|ctx.csv|--ini|ctx.ini"
  "check|ctx.csv|--accelerator|_|--format|json"
  "po-export|ctx.csv|--lang|1|--ini|ctx.ini|-o|ctx.po"
  "po-import|upstream.po|--into|ctx.csv|--ini|ctx.ini|--verbose|-o|ctx-up.csv"
  "po-import|upstream.po|--into|ctx.csv|--ini|ctx.ini|--lang|2|-o|never.csv"
  "po-import|upstream.po|--into|ctx.csv|--lang|1|--match|number|-o|never.csv"
  "po-import|other.po|--into|ctx.csv|--lang|1|-o|never.csv"
  "po-import|other.po|--into|ctx.csv|--lang|1|--force|-o|ctx-forced.csv"
  "xliff-export|ctx.csv|--lang|1|--version|1.2|-o|ctx12.xlf"
  "xliff-export|ctx.csv|--lang|1|-o|ctx20.xlf"
  "track|ctx.csv|--accept|1,4|-o|ctx-tracked.csv"
  "pseudo|ctx.csv|-o|ctx-pseudo.csv"
  "po-export|many.csv|--lang|1|-o|many.po"
  "po-import|many.po|--into|many.csv|-o|many-back.csv"
  "build|fill.csv|--ini|fill.ini|-o|fill.mlg|--fill-missing"
  "stats|fill.mlg|--ini|fill.ini"
  "stats|fill.csv|--ini|fill.ini"
  "check|fill.mlg|--ini|fill.ini|--format|json"
  "check|fill.csv|--ini|fill.ini"
  "check|bad.csv"
  "dump|fill.mlg|--ini|fill.ini"
  "po-export|fill.mlg|--lang|2|--ini|fill.ini|-o|fill-fr.po"
  "report|fill.csv|--ini|fill.ini|-o|fill-report.html"
  "report|fill.mlg|--ini|fill.ini|--compress|always|-o|fill-mlg-report.html"
  "report|fill.csv|--ini|loop.ini|-o|loop-report.html"
  "build|fill.csv|--ini|loop.ini|-o|never.mlg|--fill-missing"
  "header|fill.csv|-o|fill.h"
  "header|fill.csv|-o|fill.hpp|--form|constexpr|--namespace|app::texts|--prefix|T_"
  "header|bad.csv|-o|never.h"
  "header|header.csv|-o|texts.h"
  "scan|texts.csv|--header|texts.h|src"
  "scan|texts.csv|--header|texts.h|src|--format|json|-D|WITH_EXTRA"
  "init|gp.csv|--from|gp/po/de.po|--ini|gp.ini|--first|100"
  "init|gp.csv|--from|gp/po/de.po|--ini|gp.ini"
  "init|never.csv|--from|bad.pot|--ini|gp.ini"
  "po-import|gp/po/fr.po|--into|gp.csv|--ini|gp.ini|-o|gp-fr.csv"
  "po-import|gp/po/ar.po|--into|gp-fr.csv|--ini|gp.ini|-o|gp-ar.csv"
  "po-import|gp/po/ru.po|--into|gp-ar.csv|--ini|gp.ini|-o|gp-ru.csv"
  "po-import|badplural.po|--into|gp-ru.csv|--ini|gp.ini|--lang|1|-o|never.csv"
  "build|gp-ru.csv|--ini|gp.ini|-o|gp.mlg|--fill-missing"
  "check|gp-ru.csv|--ini|gp.ini"
  "dump|gp-ru.csv|-o|gp-dump.csv"
  "get|gp.mlg|105|--lang|5|--count|3|--ini|gp.ini"
  "get|gp.mlg|105|--lang|3|--count|21|--ini|gp.ini"
  "po-export|gp-ru.csv|--lang|5|--ini|gp.ini|-o|gp-ar.po"
  "xliff-export|gp-ru.csv|--lang|3|--ini|gp.ini|-o|gp-ru20.xlf"
  "xliff-export|gp-ru.csv|--lang|5|--ini|gp.ini|--version|1.2|-o|gp-ar12.xlf"
  "xliff-import|gp-ar12.xlf|--into|gp-ru.csv|--ini|gp.ini|-o|gp-back.csv"
  "track|gp-ru.csv|-o|gp-tracked.csv"
  "pseudo|gp-ru.csv|-o|gp-pseudo.csv"
  "build|missing.csv|-o|never.mlg"
  "po-import|sample.csv|--into|sample.mlg|-o|never.mlg"
  "frobnicate")

set(failures "")
set(index 0)
foreach(step IN LISTS steps)
  string(REPLACE "|" ";" args "${step}")
  foreach(side IN LISTS sides)
    # Output through files, not pipes: a Wine server that the run starts
    # holds on to its pipes until it exits, seconds later.
    execute_process(COMMAND ${run_${side}} ${args}
                    WORKING_DIRECTORY "${WORK_DIR}/${side}"
                    RESULT_VARIABLE status_${side}
                    OUTPUT_FILE "${WORK_DIR}/${side}.out"
                    ERROR_FILE "${WORK_DIR}/${side}.err")
    # As hex: a text read would lose the difference between CR LF and LF.
    file(READ "${WORK_DIR}/${side}.out" out_${side} HEX)
    file(READ "${WORK_DIR}/${side}.err" err_${side} HEX)
  endforeach()
  string(REPLACE "|" " " shown "${step}")
  foreach(what status out err)
    if(NOT "${${what}_linux}" STREQUAL "${${what}_windows}")
      string(APPEND failures "mlgtool ${shown}: ${what} differs (bytes in hex)\n  Linux:   ${${what}_linux}\n"
                             "  Windows: ${${what}_windows}\n")
    endif()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

# Every file either side made, byte for byte.
file(GLOB made LIST_DIRECTORIES false RELATIVE "${WORK_DIR}/linux" "${WORK_DIR}/linux/*")
file(GLOB made_windows LIST_DIRECTORIES false RELATIVE "${WORK_DIR}/windows" "${WORK_DIR}/windows/*")
if(NOT made STREQUAL made_windows)
  string(APPEND failures "the two tools left different files:\n  Linux:   ${made}\n  Windows: ${made_windows}\n")
endif()
foreach(name sample.mlg edge.mlg sample-back.csv de.po sample-de.mlg sample-de.csv pseudo.csv pseudo.mlg ja.xlf
             edge12.xlf sample-ja.mlg edge-back.mlg report.html ctx.mlg ctx-fresh.mlg ctx.po ctx-up.csv
             ctx-forced.csv ctx12.xlf ctx20.xlf ctx-tracked.csv ctx-pseudo.csv many.po many-back.csv edge-report.html fill.mlg fill-fr.po fill.h fill.hpp
             texts.h fill-report.html fill-mlg-report.html loop-report.html gp.csv gp-fr.csv gp-ar.csv gp-ru.csv
             gp.mlg gp-dump.csv gp-ar.po gp-ru20.xlf gp-ar12.xlf gp-back.csv gp-tracked.csv gp-pseudo.csv)
  if(NOT name IN_LIST made)
    string(APPEND failures "${name} was not made\n")
  endif()
endforeach()
list(LENGTH made count)
foreach(name IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${WORK_DIR}/linux/${name}" "${WORK_DIR}/windows/${name}" RESULT_VARIABLE differ)
  if(differ)
    string(APPEND failures "${name}: the two files differ\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "mlgtool.exe and the Linux mlgtool disagree:\n${failures}")
endif()
message(STATUS "${index} command lines and ${count} files: the same on both")
