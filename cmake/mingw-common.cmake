# Shared part of the MinGW-w64 toolchain files (cross-building on Debian):
# they set QVRLANGW_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR, then include this.
#
# Programs are built with the POSIX-threads flavour of the compilers, whose
# C++ runtime has std::thread and std::mutex. QVRLANGW_DLL_CXX_COMPILER names
# the win32-threads flavour, with which the library itself is compiled and
# linked (src/CMakeLists.txt): its runtime needs no winpthreads, so the DLL
# takes no thread-local index when it loads and imports nothing newer than
# Windows XP has. Everything links its runtime statically, so nothing depends
# on MinGW's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QVRLANGW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QVRLANGW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QVRLANGW_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${QVRLANGW_MINGW_TRIPLE}-dlltool)
find_program(QVRLANGW_DLL_CXX_COMPILER ${QVRLANGW_MINGW_TRIPLE}-g++-win32)
set(CMAKE_FIND_ROOT_PATH /usr/${QVRLANGW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
