// Switching every process to another INI file.
#include "config/ini_override.h"
#include "config/language_list.h"
#include "frame/context.h"

extern "C" int32_t QVRLANGW_CALL SetInitQVRlagIniFileW(TlsHandle handle, const QvrWChar *path) {
    if (path == nullptr) return 0;
    LanguageContext *context = LookupContext(handle);
    if (context == nullptr) return 0;
    // A path that the shared block cannot hold whole is refused before
    // anything changes.
    if (WideLength(path) > kOverridePathCapacity - 1) return 0;

    WriteIniOverride(path);

    if (LoadLanguageList(context) == 1) return 1;
    ClearIniOverride();
    return 0;
}
