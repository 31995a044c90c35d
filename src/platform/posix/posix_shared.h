// Attaching to the process-shared block, done by the module entry.
#ifndef QVRLANGW_PLATFORM_POSIX_SHARED_H
#define QVRLANGW_PLATFORM_POSIX_SHARED_H

void PosixSharedAttach();
void PosixSharedDetach();

#endif
