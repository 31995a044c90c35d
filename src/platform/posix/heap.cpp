// Heap blocks: both heaps are the C heap here.
#include <stdlib.h>

#include "platform/layer.h"
#include "platform/platform.h"

void *LayerLocalAlloc(size_t bytes) {
    return calloc(1, bytes == 0 ? 1 : bytes);
}

void PlatLocalFree(void *block) { free(block); }

void *LayerGlobalAlloc(size_t bytes) {
    return calloc(1, bytes == 0 ? 1 : bytes);
}

void PlatGlobalFree(void *block) { free(block); }

void *LayerGlobalAllocUnfilled(size_t bytes) {
    return malloc(bytes == 0 ? 1 : bytes);
}
