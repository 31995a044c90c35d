// Switching every process to another INI file.
#include <atomic>

#include "config/ini_location.h"
#include "config/language_list.h"
#include "frame/context.h"

extern "C" int32_t QVRLANGW_CALL SetInitQVRlagIniFileW(TlsHandle handle, const QvrWChar *path) {
    if (path == nullptr) return 0;
    LanguageContext *context = LookupContext(handle);
    if (context == nullptr) return 0;
    // A path that the shared block cannot hold whole is refused before
    // anything changes.
    if (WideLength(path) > kOverridePathCapacity - 1) return 0;

    SharedIniOverride *shared = SharedOverride();
    // The flag goes down before the path changes and up after it, so that a
    // resolution in between takes the default location.
    shared->overrideSet = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    WideCopy(shared->overridePath, path);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    shared->overrideSet = 1;

    if (LoadLanguageList(context) == 1) return 1;
    shared->overrideSet = 0;
    return 0;
}
