// Thread-local slots: the system's TLS indexes.
#include <windows.h>

#include "platform/platform.h"

uint32_t PlatSlotAlloc(void) {
    if (PlatFaultHit(kPlatFaultSlotAlloc)) return kPlatNoSlot;
    DWORD index = TlsAlloc();
    return index == TLS_OUT_OF_INDEXES ? kPlatNoSlot : static_cast<uint32_t>(index);
}

int PlatSlotSet(uint32_t index, void *value) {
    if (PlatFaultHit(kPlatFaultSlotSet)) return 0;
    return TlsSetValue(index, value) ? 1 : 0;
}

void *PlatSlotGet(uint32_t index) {
    // TlsGetValue answers null both for "no value" and for a bad index; both
    // mean "no value" here.
    return TlsGetValue(index);
}

int PlatSlotFree(uint32_t index) { return TlsFree(index) ? 1 : 0; }
