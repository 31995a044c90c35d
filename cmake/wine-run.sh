#!/bin/sh
# wine-run.sh PROGRAM [ARGUMENTS...]: runs a Windows program of a cross build
# under Wine; the emulator of the cross builds' tests (mingw-common.cmake).
# Wine names files in the character set of the locale. In one that is not
# UTF-8 (the C locale of a bare shell or container) it cannot make a file
# whose name is not ASCII, so the program then runs in C.UTF-8, which every
# Debian system has. A UTF-8 locale is left as it is (it also chooses the
# ANSI code page that Wine gives the program).
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) LC_ALL=C.UTF-8; export LC_ALL ;;
esac
exec wine "$@"
