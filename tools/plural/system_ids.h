// The Windows language IDs that name no language but the running system's
// own choice (LOCALE_NEUTRAL, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT,
// LOCALE_CUSTOM_DEFAULT, LOCALE_CUSTOM_UNSPECIFIED, LOCALE_CUSTOM_UI_DEFAULT):
// LCIDToLocaleName answers them with whatever locale the machine has, so the
// plural tables hold none of them (they take the root rule). The dumper
// leaves them out and the mapping test skips them.
#ifndef QVRLANGW_PLURAL_SYSTEM_IDS_H
#define QVRLANGW_PLURAL_SYSTEM_IDS_H

#include <stdint.h>

inline bool IsSystemLanguageId(uint32_t id) {
    return id == 0x0000 || id == 0x0400 || id == 0x0800 || id == 0x0C00 || id == 0x1000 || id == 0x1400;
}

#endif
