// The language ID table of QVRlangW_plural.h against its source, the
// Windows call: for every ID with a sort ID of 0 to 15, the rule set the
// table gives must be that of the locale name LCIDToLocaleName gives
// (neutral names allowed, as tools/plural/lciddump.cpp asked), resolved by
// the header's own locale fallback; an ID without a name, and the IDs that
// stand for the running system's choice, take root. The name the header
// gives each ID (what PO and XLIFF files carry) is that name, or none. Windows only: the judge
// is the Windows call (under Wine here); natively cxx_plural_cldr holds the
// rule sets against CLDR.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "QVRlangW_plural.h"
#include "system_ids.h"

#ifndef LOCALE_ALLOW_NEUTRAL_NAMES
#define LOCALE_ALLOW_NEUTRAL_NAMES 0x08000000
#endif

namespace {

TEST(PluralLcid, EveryIdTakesTheRulesOfTheLocaleWindowsNamesIt) {
    unsigned named = 0, mismatches = 0;
    for (uint32_t id = 0; id <= 0xFFFFF; ++id) {
        unsigned expected = 0;
        std::string name = "(none)";
        wchar_t wide[LOCALE_NAME_MAX_LENGTH];
        const int n = LCIDToLocaleName(id, wide, LOCALE_NAME_MAX_LENGTH, LOCALE_ALLOW_NEUTRAL_NAMES);
        if (!IsSystemLanguageId(id) && n > 0) {
            ++named;
            name.clear();
            for (int i = 0; i + 1 < n; ++i) name += static_cast<char>(wide[i] < 0x80 ? wide[i] : '?');
            expected = qvr::PluralRuleSetOfLocale(name.c_str());
        }
        const std::string given = qvr::LocaleNameOf(id);
        if (given != (name == "(none)" ? std::string() : name) && ++mismatches <= 20) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%05X", static_cast<unsigned>(id));
            ADD_FAILURE() << hex << ": the table names it \"" << given << "\", Windows \"" << name << "\"";
        }
        const unsigned got = qvr::PluralRuleSetOf(id);
        if (got != expected && ++mismatches <= 20) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%05X", static_cast<unsigned>(id));
            ADD_FAILURE() << hex << " \"" << name << "\": the table gives rule set " << got << ", the name "
                          << expected << " (" << qvr::PluralFormsIn(expected) << ")";
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(named, 300u) << "LCIDToLocaleName named too few IDs";
}

}  // namespace
