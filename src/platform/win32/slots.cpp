// Thread-local slots: the system's TLS indexes. The system stores a value
// under any index below its limit, allocated or not, and reads it back; so
// the layer keeps its own mark of the indexes it allocated, and an index
// without one stores nothing and reads as empty (a freed one, one never
// allocated, one that other code of the process allocated).
#include <windows.h>

#include <atomic>

#include "platform/layer.h"
#include "platform/platform.h"

namespace {

// TLS_MINIMUM_AVAILABLE plus the expansion slots: no index reaches this.
constexpr uint32_t kIndexLimit = 1088;
std::atomic<bool> g_allocated[kIndexLimit];

bool Allocated(uint32_t index) { return index < kIndexLimit && g_allocated[index].load(); }

}  // namespace

uint32_t LayerSlotAlloc(void) {
    DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) return kPlatNoSlot;
    if (index >= kIndexLimit) {
        TlsFree(index);
        return kPlatNoSlot;
    }
    g_allocated[index].store(true);
    return static_cast<uint32_t>(index);
}

int LayerSlotSet(uint32_t index, void *value) {
    if (!Allocated(index)) return 0;
    return TlsSetValue(index, value) ? 1 : 0;
}

void *PlatSlotGet(uint32_t index) {
    // TlsGetValue answers null both for "no value" and for a bad index; both
    // mean "no value" here.
    if (!Allocated(index)) return nullptr;
    return TlsGetValue(index);
}

int PlatSlotFree(uint32_t index) {
    // The mark goes first, so that no thread stores into the index while the
    // system clears it in every thread.
    if (index >= kIndexLimit || !g_allocated[index].exchange(false)) return 0;
    return TlsFree(index) ? 1 : 0;
}
