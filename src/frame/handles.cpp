// Handle creation and release.
#include "frame/handles.h"

#include "base/context.h"
#include "config/language_list.h"
#include "platform/platform.h"

namespace qvrcore {

TlsHandle CreateHandle(void) {
    uint32_t slot = PlatSlotAlloc();
    if (slot == kPlatNoSlot) return QVRLANGW_INVALID_HANDLE;

    auto *context = static_cast<LanguageContext *>(PlatLocalAlloc(sizeof(LanguageContext)));
    if (context == nullptr) {
        PlatSlotFree(slot);
        return QVRLANGW_INVALID_HANDLE;
    }
    if (PlatSlotSet(slot, context) != 1) {
        PlatLocalFree(context);
        PlatSlotFree(slot);
        return QVRLANGW_INVALID_HANDLE;
    }
    // A handle whose list failed to load is still a handle: it serves wide
    // lookups from the block its activeIndex names.
    LoadLanguageList(context);
    return slot;
}

int32_t ReleaseHandle(TlsHandle handle, LanguageContext *context) {
    ReleaseContext(context);
    PlatLocalFree(context);
    return PlatSlotFree(handle) == 1 ? 1 : 0;
}

}  // namespace qvrcore
