// Handles: the thread-local slot whose calling thread's value is a context.
// The top floor of the core, with the exports.
#ifndef QVRLANGW_FRAME_HANDLES_H
#define QVRLANGW_FRAME_HANDLES_H

#include <stdint.h>

#include "QVRlangW.h"
#include "base/context.h"
#include "platform/platform.h"

namespace qvrcore {

// The calling thread's context for `handle`, or null. Every export that takes
// a handle starts with it; inline, so that the call goes straight to the
// platform layer.
inline LanguageContext *LookupContext(TlsHandle handle) {
    return static_cast<LanguageContext *>(PlatSlotGet(handle));
}

// A new slot holding a new zero-filled context for the calling thread, with
// its language list loaded (also when that failed); QVRLANGW_INVALID_HANDLE
// when no slot or context could be had, and then nothing is left allocated.
TlsHandle CreateHandle(void);
// Releases `context`, the calling thread's context of `handle`, frees it and
// the slot. 1, or 0 when the platform refuses to free the slot.
int32_t ReleaseHandle(TlsHandle handle, LanguageContext *context);

}  // namespace qvrcore

#endif
