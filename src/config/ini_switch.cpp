// Switching every process to another INI file.
#include "config/ini_switch.h"

#include "config/ini_override.h"
#include "config/language_list.h"
#include "base/context.h"

namespace qvrcore {

int32_t SwitchIniFile(LanguageContext *context, const QvrWChar *path) {
    // A path that the shared block cannot hold whole is refused before
    // anything changes: the write stores nothing then.
    if (WriteIniOverride(path) != 1) return 0;
    if (LoadLanguageList(context) == 1) return 1;
    ClearIniOverride();
    return 0;
}

}  // namespace qvrcore
