# Cross-build for 32-bit Windows with MinGW-w64; ctest runs the results in Wine
# (a 32-bit prefix: WINEARCH=win32).
set(QVRLANGW_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
