// The interface of QVRlangW_plural.h, natively and under Wine (the tables
// are the same bytes on both; the Windows program must read them the same).
// Which category a count takes is judged against CLDR by cxx_plural_cldr
// and against gettext by cxx_plural_gettext; here: the names, the form
// numbering, the locale fallback and the properties every rule set has.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QVRlangW_plural.h"

namespace {

using qvr::PluralCategory;

// The order is slot order, not CLDR's: NamesAndSlots uses the index into this array as the
// expected PluralSlot value and pairs it with a name, so a reordered entry fails there. The other
// tests only walk the array, to reach each of the six categories once.
const PluralCategory kAll[] = {PluralCategory::one, PluralCategory::other, PluralCategory::zero,
                               PluralCategory::two, PluralCategory::few,   PluralCategory::many};

TEST(Plural, NamesAndSlots) {
    const char *names[] = {"one", "other", "zero", "two", "few", "many"};
    for (unsigned slot = 0; slot < qvr::kPluralCategoryCount; ++slot) {
        const PluralCategory c = kAll[slot];
        EXPECT_EQ(qvr::PluralSlot(c), slot);
        EXPECT_STREQ(qvr::PluralCategoryName(c), names[slot]);
        PluralCategory parsed = PluralCategory::other;
        EXPECT_TRUE(qvr::ParsePluralCategory(names[slot], std::string(names[slot]).size(), &parsed));
        EXPECT_EQ(parsed, c);
    }
    // Only the exact names: no prefix, no longer word, no other case.
    for (const char *bad : {"", "on", "ones", "One", "OTHER", "fe", "manyx", "two "}) {
        // The starting value is a real category that no bad word spells, so the check after the
        // call shows that a failed parse leaves the output as it was. Callers may therefore preset
        // a default.
        PluralCategory parsed = PluralCategory::few;
        EXPECT_FALSE(qvr::ParsePluralCategory(bad, std::string(bad).size(), &parsed)) << bad;
        EXPECT_EQ(parsed, PluralCategory::few);
    }
    // The length counts, not a terminator.
    PluralCategory parsed = PluralCategory::other;
    // With length 3 only "few" of "fewer" is read. The parser must not look past the length, since
    // the name may stand inside a longer text.
    EXPECT_TRUE(qvr::ParsePluralCategory("fewer", 3, &parsed));
    EXPECT_EQ(parsed, PluralCategory::few);
}

// The 64 sets are all subsets of six categories, the empty one included. For a set of one, few and
// other, the walk gives zero -1, one 0, two -1, few 1, many -1 and other 2.
TEST(Plural, FormNumbersFollowCldrOrderWithinTheSet) {
    // Every set of categories: the form numbers are 0, 1, ... in CLDR's order
    // zero, one, two, few, many, other, and the two mappings are inverse.
    for (unsigned set = 0; set < 64; ++set) {
        // The number the next member of the set must get. It grows only on members, so after the
        // walk it equals the size of the set.
        int expected = 0;
        for (unsigned rank = 0; rank < 6; ++rank) {
            const PluralCategory c = qvr::PluralCategoryInCldrOrder(rank);
            SCOPED_TRACE("set " + std::to_string(set) + ", " + qvr::PluralCategoryName(c));
            const int index = qvr::PluralFormIndex(static_cast<qvr::PluralCategorySet>(set), c);
            if (set & qvr::PluralBit(c)) {
                EXPECT_EQ(index, expected);
                PluralCategory back = PluralCategory::one;
                EXPECT_TRUE(qvr::PluralCategoryOfForm(static_cast<qvr::PluralCategorySet>(set),
                                                      static_cast<unsigned>(index), &back));
                EXPECT_EQ(back, c);
                ++expected;
            } else {
                EXPECT_EQ(index, -1);
            }
        }
        // Here expected is the first form number past the end: 3 for a set of three, and 0 for the
        // empty set, which has no forms. The call must refuse it and leave the output alone.
        PluralCategory none = PluralCategory::two;
        EXPECT_FALSE(qvr::PluralCategoryOfForm(static_cast<qvr::PluralCategorySet>(set),
                                               static_cast<unsigned>(expected), &none));
        EXPECT_EQ(none, PluralCategory::two);
    }
}

// The counts every rule set is tried with: small ones, the ends of the
// ranges CLDR's rules name, and large ones up to 2^64 - 1.
std::vector<uint64_t> Counts() {
    std::vector<uint64_t> out;
    // Running to 2100 takes n % 10 and n % 100 through many full cycles and n % 1000 through two,
    // so rules on the last digits meet each remainder more than once.
    for (uint64_t n = 0; n <= 2100; ++n) out.push_back(n);
    // The last p is 10^18; the step to 10^19 still fits in 64 bits and ends the loop. The offsets
    // reach remainders that a bare power of ten misses: with p = 1000000, p + 100000 is 1100000,
    // which leaves 100000 modulo 1000000.
    for (uint64_t p = 1000; p != 0 && p <= UINT64_MAX / 10; p *= 10)
        for (uint64_t k : {p - 1, p, p + 1, p + 2, p + 11, 2 * p, 7 * p, p + 100000, 20 * p + 1000})
            out.push_back(k);
    for (uint64_t k = 0; k < 30; ++k) out.push_back(UINT64_MAX - k);
    return out;
}

TEST(Plural, EveryRuleSetGivesCategoriesOfItsSetAndItsSamplesTheirOwn) {
    const std::vector<uint64_t> counts = Counts();
    // A table that came out empty would let the loop below pass without checking anything.
    ASSERT_GT(qvr::PluralRuleSetCount(), 20u);
    for (unsigned set = 0; set < qvr::PluralRuleSetCount(); ++set) {
        SCOPED_TRACE("rule set " + std::to_string(set) + ": " + qvr::PluralFormsIn(set));
        const qvr::PluralCategorySet categories = qvr::PluralCategoriesIn(set);
        // Two checks together prove the declared set exact: each count's category must lie in it,
        // and each of its categories must turn up for some count. A new rule whose category
        // appears only at rare counts needs such a count added to Counts().
        qvr::PluralCategorySet reached = 0;
        for (uint64_t n : counts) {
            const PluralCategory c = qvr::PluralCategoryIn(set, n);
            ASSERT_NE(categories & qvr::PluralBit(c), 0) << "count " << n << " takes " << qvr::PluralCategoryName(c);
            reached = static_cast<qvr::PluralCategorySet>(reached | qvr::PluralBit(c));
        }
        EXPECT_EQ(reached, categories) << "a category of the set that no count here reaches";
        // Every category of the set has samples, and they take it.
        for (PluralCategory c : kAll) {
            const qvr::PluralSampleRange *ranges = nullptr;
            const size_t n = qvr::PluralSamplesIn(set, c, &ranges);
            // A category outside the set must report no ranges, so the loop below never reads the
            // pointer for it.
            EXPECT_EQ(n != 0, (categories & qvr::PluralBit(c)) != 0) << qvr::PluralCategoryName(c);
            // Both ends of a range are inclusive and every count in it is tried, so ranges should
            // stay short, and last must stay below UINT64_MAX for k to pass it.
            for (size_t i = 0; i < n; ++i)
                for (uint64_t k = ranges[i].first; k <= ranges[i].last; ++k)
                    EXPECT_EQ(qvr::PluralCategoryIn(set, k), c) << "sample " << k;
        }
        const std::string forms = qvr::PluralFormsIn(set);
        int count = 0;
        for (PluralCategory c : kAll) count += (categories & qvr::PluralBit(c)) ? 1 : 0;
        // For a set of one and other the text must begin "nplurals=2; plural=". Only this prefix
        // is compared here, as the expression after it differs between rule sets.
        const std::string prefix = "nplurals=" + std::to_string(count) + "; plural=";
        EXPECT_EQ(forms.compare(0, prefix.size(), prefix), 0);
    }
    EXPECT_EQ(qvr::PluralCategoriesIn(0), qvr::PluralBit(PluralCategory::other)) << "rule set 0 is root";
    // The count of rule sets is the first invalid number. It must behave as root instead of
    // indexing past the tables, and count 1 shows this well because many rule sets would answer
    // one.
    EXPECT_EQ(qvr::PluralCategoryIn(qvr::PluralRuleSetCount(), 1), PluralCategory::other);
    EXPECT_STREQ(qvr::PluralFormsIn(qvr::PluralRuleSetCount()), "nplurals=1; plural=0;");
}

struct LocaleRow {
    const char *name;
    const char *sameAs;  // a locale whose rule set it must take ("root": none)
};

// The rows cover either separator, any letter case, a codeset after a dot, a modifier after @,
// unknown and empty names, and aliases such as iw for he.
TEST(Plural, LocaleNamesFallBackSubtagBySubtag) {
    const LocaleRow rows[] = {
        {"de", "en"},           {"de-DE", "de"},           {"de-DE_phoneb", "de"}, {"DE_de", "de"},
        {"ru_RU.UTF-8", "ru"},  {"ca_ES@valencia", "ca"},  {"sr-Latn-RS", "sr"},   {"sr-Cyrl", "sr"},
        {"pt-BR", "pt"},        {"pt-AO", "pt"},           {"pt_PT", "it"},        {"pt-PT", "pt_PT"},
        {"zh-Hant-TW", "root"}, {"prs-AF", "fa"},          {"x-IV_mathan", "root"}, {"", "root"},
        {"-", "root"},          {"xx-YY", "root"},         {"ru-", "ru"},          {"iw", "he"},
    };
    // Rows compare two lookups, so they would also hold if every name gave root. The inequality
    // checks after the loop rule that out.
    for (const LocaleRow &row : rows)
        EXPECT_EQ(qvr::PluralRuleSetOfLocale(row.name), qvr::PluralRuleSetOfLocale(row.sameAs)) << row.name;
    EXPECT_EQ(qvr::PluralRuleSetOfLocale(nullptr), 0u);
    EXPECT_EQ(qvr::PluralRuleSetOfLocale("root"), 0u);
    EXPECT_NE(qvr::PluralRuleSetOfLocale("pt"), qvr::PluralRuleSetOfLocale("pt-PT")) << "pt_PT has rules of its own";
    EXPECT_NE(qvr::PluralRuleSetOfLocale("ru"), 0u);
}

struct CountRow {
    uint32_t id;
    uint64_t count;
    PluralCategory expected;
};

// Russian goes by the last digits: 101 is one, but 11 is many. UINT64_MAX ends in 15 and is many,
// while UINT64_MAX - 14 ends in 01 and is one. Arithmetic in double would round both to 2^64,
// ending in 16, and fail the second row.
TEST(Plural, LanguageIds) {
    // The Windows IDs of the languages the plural texts are written for, with
    // counts whose category a speaker knows.
    const CountRow rows[] = {
        {0x0419, 1, PluralCategory::one},       {0x0419, 4, PluralCategory::few},
        {0x0419, 5, PluralCategory::many},      {0x0419, 11, PluralCategory::many},
        {0x0419, 101, PluralCategory::one},     {0x0415, 1, PluralCategory::one},
        {0x0415, 22, PluralCategory::few},      {0x0415, 21, PluralCategory::many},
        {0x0405, 3, PluralCategory::few},       {0x0405, 5, PluralCategory::other},
        {0x0401, 0, PluralCategory::zero},      {0x0401, 2, PluralCategory::two},
        {0x0401, 103, PluralCategory::few},     {0x0401, 111, PluralCategory::many},
        {0x0401, 100, PluralCategory::other},   {0x040C, 0, PluralCategory::one},
        {0x040C, 2, PluralCategory::other},     {0x040C, 1000000, PluralCategory::many},
        {0x0407, 1, PluralCategory::one},       {0x0407, 0, PluralCategory::other},
        {0x0411, 1, PluralCategory::other},     {0x0427, 11, PluralCategory::other},
        {0x0427, 21, PluralCategory::one},      {0x0427, 9, PluralCategory::few},
        {0x083C, 7, PluralCategory::many},      {0x083C, 11, PluralCategory::other},
        {0x0452, 6, PluralCategory::many},      {0x0452, 3, PluralCategory::few},
        {0x0424, 102, PluralCategory::two},     {0x0424, 104, PluralCategory::few},
        {0x0816, 0, PluralCategory::other},     {0x0416, 0, PluralCategory::one},   // pt-PT, pt-BR
        {0x10407, 1, PluralCategory::one},      // de-DE_phoneb: a sort order of German
        {0x0400, 1, PluralCategory::other},     // LOCALE_USER_DEFAULT: no language of its own
        {0x0000, 1, PluralCategory::other},     {0xFFFFFFFF, 1, PluralCategory::other},
        {0x0419, UINT64_MAX, PluralCategory::many}, {0x0419, UINT64_MAX - 14, PluralCategory::one},
    };
    for (const CountRow &row : rows)
        EXPECT_EQ(qvr::PluralCategoryFor(row.id, row.count), row.expected)
            << std::hex << "0x" << row.id << std::dec << ", count " << row.count;
    // Russian has no "other" here: CLDR keeps that category for fractions, and counts are whole
    // numbers. Code that picks a form cannot assume each language has one.
    EXPECT_EQ(qvr::PluralCategoriesFor(0x0419), qvr::PluralBit(PluralCategory::one) |
                                                    qvr::PluralBit(PluralCategory::few) |
                                                    qvr::PluralBit(PluralCategory::many));
    EXPECT_EQ(qvr::PluralCategoriesFor(0x0409),
              qvr::PluralBit(PluralCategory::one) | qvr::PluralBit(PluralCategory::other));
    EXPECT_EQ(qvr::PluralCategoriesFor(0x040C), qvr::PluralBit(PluralCategory::one) |
                                                    qvr::PluralBit(PluralCategory::many) |
                                                    qvr::PluralBit(PluralCategory::other));
    EXPECT_EQ(qvr::PluralCategoriesFor(0x0411), qvr::PluralBit(PluralCategory::other));
    EXPECT_STREQ(qvr::PluralFormsFor(0x0411), "nplurals=1; plural=0;");
    // One precedes other in CLDR order, so a count of 1 gives form 0 and any other count form 1.
    // The text is compared whole, spaces included.
    EXPECT_STREQ(qvr::PluralFormsFor(0x0407), "nplurals=2; plural=n==1 ? 0 : 1;");
}

}  // namespace
