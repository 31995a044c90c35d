// Heap blocks: both heaps are the C heap here.
#include <stdlib.h>

#include "platform/platform.h"

void *PlatLocalAlloc(size_t bytes) {
    if (PlatFaultHit(kPlatFaultAlloc)) return nullptr;
    return calloc(1, bytes == 0 ? 1 : bytes);
}

void PlatLocalFree(void *block) { free(block); }

void *PlatGlobalAlloc(size_t bytes) {
    if (PlatFaultHit(kPlatFaultAlloc)) return nullptr;
    return calloc(1, bytes == 0 ? 1 : bytes);
}

void PlatGlobalFree(void *block) { free(block); }

void *PlatGlobalAllocUnfilled(size_t bytes) {
    if (PlatFaultHit(kPlatFaultAlloc)) return nullptr;
    return malloc(bytes == 0 ? 1 : bytes);
}
