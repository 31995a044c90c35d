// The process-shared block of the in-memory layer: the process's own, as
// where the POSIX layer finds no shared memory, so that the INI override a
// fuzz target sets reaches no other program of the user.
#include "platform/platform.h"
#include "platform/posix/posix_layer.h"

namespace {

alignas(8) unsigned char g_block[kPlatSharedBlockSize];

}  // namespace

void PosixSharedAttach() {}

void PosixSharedDetach() {}

void *PlatSharedBlock(void) { return g_block; }
