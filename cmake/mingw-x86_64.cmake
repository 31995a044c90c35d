# Cross-build for 64-bit Windows with MinGW-w64; ctest runs the results in Wine
# (a 64-bit prefix: WINEARCH=win64, Debian's wine64).
set(QVRLANGW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
