// What the files of the POSIX layer give each other. Not part of the core's
// surface.
#ifndef QVRLANGW_PLATFORM_POSIX_LAYER_H
#define QVRLANGW_PLATFORM_POSIX_LAYER_H

#include <string>

// ---- Module entry ---------------------------------------------------------------
// Attach to the process-shared block when the library loads, detach when it
// unloads.
void PosixSharedAttach();
void PosixSharedDetach();
// Frees what the slots took from the heap. Only the unload calls it.
void PosixSlotsDetach();

// ---- Module file ----------------------------------------------------------------
// The file name of the module that holds `address` (the program itself when
// the code is linked into it), resolved to an absolute path without symbolic
// links where the file system allows, as the file system's bytes. False when
// it cannot be had.
bool PosixModulePath(const void *address, std::string &out);

#endif
