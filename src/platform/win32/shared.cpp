// The process-shared block: a data section that the loader maps shared into
// every process that loads the DLL (and zero until someone writes it).
#include <windows.h>

#include "platform/platform.h"

namespace {
__attribute__((section("QVRLangW"), shared, aligned(4)))
unsigned char g_sharedBlock[kPlatSharedBlockSize] = {0};
}  // namespace

void *PlatSharedBlock(void) { return g_sharedBlock; }
