// Writes the Windows language ID -> locale name mapping as LCIDToLocaleName
// gives it (neutral names allowed: 0x0007 is "de", not "de-DE"), one line
// per ID that has a name: "0x%05X name", for every ID with a sort ID of 0 to
// 15 (0x00000 to 0xFFFFF). IDs that stand for the running system's own
// choice are left out (system_ids.h); an ID whose name is empty (the
// invariant locale) is written with an empty name. Run under Wine by
// tools/plural/generate.sh; a summary goes to standard error.
#include <windows.h>

#include <cstdio>

#include "system_ids.h"

#ifndef LOCALE_ALLOW_NEUTRAL_NAMES
#define LOCALE_ALLOW_NEUTRAL_NAMES 0x08000000
#endif

int main() {
    unsigned written = 0;
    for (unsigned id = 0; id <= 0xFFFFF; ++id) {
        if (IsSystemLanguageId(id)) continue;
        wchar_t name[LOCALE_NAME_MAX_LENGTH];
        const int n = LCIDToLocaleName(id, name, LOCALE_NAME_MAX_LENGTH, LOCALE_ALLOW_NEUTRAL_NAMES);
        if (n <= 0) continue;
        char ascii[LOCALE_NAME_MAX_LENGTH];
        for (int i = 0; i < n; ++i) {
            if (name[i] >= 0x80) {
                std::fprintf(stderr, "lciddump: 0x%05X: a name that is not ASCII\n", id);
                return 1;
            }
            ascii[i] = static_cast<char>(name[i]);
        }
        std::printf("0x%05X %s\n", id, ascii);
        ++written;
    }
    std::fprintf(stderr, "lciddump: %u language IDs with a locale name\n", written);
    return 0;
}
