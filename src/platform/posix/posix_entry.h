// What the module entry calls in the layer when the library loads and unloads.
#ifndef QVRLANGW_PLATFORM_POSIX_ENTRY_H
#define QVRLANGW_PLATFORM_POSIX_ENTRY_H

// Attaches to the process-shared block, or detaches from it.
void PosixSharedAttach();
void PosixSharedDetach();

// Frees what the slots took from the heap. Only the unload calls it.
void PosixSlotsDetach();

#endif
