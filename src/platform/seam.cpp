// The seam between the core and the layer for every call that tests can make
// fail (layer.h): the fault check, then the layer's call. Injection is off
// unless a test arms it, and then costs one relaxed load per call.
#include <atomic>

#include "platform/layer.h"
#include "platform/platform.h"

namespace {

std::atomic<uint32_t> g_armed[kPlatFaultCount];
std::atomic<uint32_t> g_calls[kPlatFaultCount];

// 1 when this call of the kind is to fail. Calls are counted only while the
// kind is armed, so that the switch costs one load when it is off.
bool FaultHit(PlatFault kind) {
    uint32_t armed = g_armed[kind].load(std::memory_order_relaxed);
    if (armed == 0) return false;
    uint32_t call = g_calls[kind].fetch_add(1) + 1;
    return call == armed;
}

}  // namespace

void PlatFaultArm(PlatFault kind, uint32_t nth) {
    g_calls[kind].store(0);
    g_armed[kind].store(nth);
}

uint32_t PlatFaultCalls(PlatFault kind) { return g_calls[kind].load(); }

void *PlatLocalAlloc(size_t bytes) { return FaultHit(kPlatFaultAlloc) ? nullptr : LayerLocalAlloc(bytes); }

void *PlatGlobalAlloc(size_t bytes) { return FaultHit(kPlatFaultAlloc) ? nullptr : LayerGlobalAlloc(bytes); }

void *PlatGlobalAllocUnfilled(size_t bytes) {
    return FaultHit(kPlatFaultAlloc) ? nullptr : LayerGlobalAllocUnfilled(bytes);
}

uint32_t PlatSlotAlloc(void) { return FaultHit(kPlatFaultSlotAlloc) ? kPlatNoSlot : LayerSlotAlloc(); }

int PlatSlotSet(uint32_t index, void *value) { return FaultHit(kPlatFaultSlotSet) ? 0 : LayerSlotSet(index, value); }

// The read comes up one byte short, as a file that shrank would make it.
size_t PlatFileReadAt(PlatFile *file, uint64_t offset, void *buffer, size_t bytes) {
    if (bytes > 0 && FaultHit(kPlatFaultFileRead)) --bytes;
    return LayerFileReadAt(file, offset, buffer, bytes);
}

int PlatIniWrite(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key, const QvrWChar *value) {
    return FaultHit(kPlatFaultIniWrite) ? 0 : LayerIniWrite(path, section, key, value);
}

int PlatIniReplace(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key, const QvrWChar *absentText,
                   const QvrWChar *value) {
    return FaultHit(kPlatFaultIniWrite) ? 0 : LayerIniReplace(path, section, key, absentText, value);
}
