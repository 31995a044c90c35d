// Heap blocks: the local heap for the context record, the global heap for
// everything it owns. Both give fixed, zero-filled blocks.
#include <windows.h>

#include "platform/layer.h"
#include "platform/platform.h"

void *LayerLocalAlloc(size_t bytes) {
    return LocalAlloc(LPTR, bytes == 0 ? 1 : bytes);
}

void PlatLocalFree(void *block) {
    if (block != nullptr) LocalFree(block);
}

void *LayerGlobalAlloc(size_t bytes) {
    // A fixed block's handle is its address; GlobalLock on it gives the same.
    HGLOBAL handle = GlobalAlloc(GPTR, bytes == 0 ? 1 : bytes);
    if (handle == nullptr) return nullptr;
    void *block = GlobalLock(handle);
    GlobalUnlock(handle);
    return block;
}

void PlatGlobalFree(void *block) {
    if (block != nullptr) GlobalFree(GlobalHandle(block));
}

void *LayerGlobalAllocUnfilled(size_t bytes) {
    HGLOBAL handle = GlobalAlloc(GMEM_FIXED, bytes == 0 ? 1 : bytes);
    if (handle == nullptr) return nullptr;
    void *block = GlobalLock(handle);
    GlobalUnlock(handle);
    return block;
}
