// What the files of the Win32 layer give each other. Not part of the core's
// surface.
#ifndef QVRLANGW_PLATFORM_WIN32_LAYER_H
#define QVRLANGW_PLATFORM_WIN32_LAYER_H

#include <stdint.h>

// ---- Module entry ---------------------------------------------------------------
// Keeps the DLL's instance handle, which every module entry notification
// carries; PlatModuleHandle answers it.
void Win32ModuleNote(void *instance);

// ---- System ---------------------------------------------------------------------
// The rule by which PlatWideFileOpen decides the file route from the version
// query: the wide path from NT 5.0 on (VER_PLATFORM_WIN32_NT, major version 5
// or more, compared unsigned), the ANSI path on NT 4.0 and on every other
// platform id, as the library has always decided on each of them.
bool Win32WideOpenQualifies(uint32_t platformId, uint32_t majorVersion);

#endif
