// Test-only fault injection, shared by both platform layers. Off unless a
// test arms it.
#include <atomic>

#include "platform/platform.h"

namespace {
std::atomic<uint32_t> g_armed[kPlatFaultCount];
std::atomic<uint32_t> g_calls[kPlatFaultCount];
}  // namespace

void PlatFaultArm(PlatFault kind, uint32_t nth) {
    g_calls[kind].store(0);
    g_armed[kind].store(nth);
}

uint32_t PlatFaultCalls(PlatFault kind) { return g_calls[kind].load(); }

int PlatFaultHit(PlatFault kind) {
    // Calls are counted only while the kind is armed, so that the switch costs
    // one load when it is off.
    uint32_t armed = g_armed[kind].load(std::memory_order_relaxed);
    if (armed == 0) return 0;
    uint32_t call = g_calls[kind].fetch_add(1) + 1;
    return call == armed ? 1 : 0;
}
