/*
 * QVRlangW_plural.h: which plural form a count takes in a language, by
 * CLDR's cardinal plural rules, for hosts, mlgtool and the tests alike.
 * Header only, C++11 and later, no exceptions, nothing beyond the C++
 * standard library.
 *
 * - A language is named by its Windows language ID (the INI file's ID). The
 *   ID maps to a locale name as Windows' LCIDToLocaleName gives it (with
 *   neutral names allowed), and the locale name to a CLDR rule set by CLDR's
 *   own fallback: its language aliases, then the name cut back subtag by
 *   subtag ("pt-PT" has rules of its own, "de-DE" takes those of "de",
 *   "sr-Latn-RS" those of "sr"). An ID with no locale, a locale without
 *   rules and the IDs that stand for the running system's own choice
 *   (LOCALE_USER_DEFAULT and its kind) take CLDR's root rule: "other" only.
 * - Counts are whole numbers up to 2^64 - 1, and the rules are evaluated for
 *   them exactly (operands n = i = the count, v = w = f = t = c = e = 0).
 * - A language's category set holds the categories that some whole number
 *   reaches: Russian one, few, many; English one, other; French one, many,
 *   other; Japanese other.
 * - The six categories have fixed slots, the offsets of their forms from a
 *   plural text's first number: one 0, other 1, zero 2, two 3, few 4,
 *   many 5. gettext numbers the forms of a language (msgstr[i]) in CLDR's
 *   order zero, one, two, few, many, other, counting only the categories of
 *   its set; PluralFormsFor gives the matching Plural-Forms expression.
 *
 * The tables in the middle are written by tools/plural/generate.sh from Debian's
 * unicode-cldr-core and from LCIDToLocaleName under Wine: do not edit them.
 */
#ifndef QVRLANGW_PLURAL_H
#define QVRLANGW_PLURAL_H

#include <stddef.h>
#include <stdint.h>

namespace qvr {

// The value of a category is its slot.
enum class PluralCategory : uint8_t { one = 0, other = 1, zero = 2, two = 3, few = 4, many = 5 };

const unsigned kPluralCategoryCount = 6;

// A set of categories: bit (1 << slot) for each.
typedef uint8_t PluralCategorySet;

inline unsigned PluralSlot(PluralCategory category) { return static_cast<unsigned>(category); }

inline PluralCategorySet PluralBit(PluralCategory category) {
    return static_cast<PluralCategorySet>(1u << PluralSlot(category));
}

// CLDR's order, in which gettext numbers a language's forms.
inline PluralCategory PluralCategoryInCldrOrder(unsigned rank) {
    static const PluralCategory order[kPluralCategoryCount] = {PluralCategory::zero, PluralCategory::one,
                                                               PluralCategory::two,  PluralCategory::few,
                                                               PluralCategory::many, PluralCategory::other};
    return order[rank < kPluralCategoryCount ? rank : kPluralCategoryCount - 1];
}

// "one", "other", "zero", "two", "few", "many".
inline const char *PluralCategoryName(PluralCategory category) {
    static const char *const names[kPluralCategoryCount] = {"one", "other", "zero", "two", "few", "many"};
    const unsigned slot = PluralSlot(category);
    return slot < kPluralCategoryCount ? names[slot] : "";
}

// The category named by the `length` characters at `name`, exactly as
// PluralCategoryName writes it; false (and *category untouched) otherwise.
inline bool ParsePluralCategory(const char *name, size_t length, PluralCategory *category) {
    for (unsigned slot = 0; slot < kPluralCategoryCount; ++slot) {
        const PluralCategory c = static_cast<PluralCategory>(slot);
        const char *known = PluralCategoryName(c);
        size_t i = 0;
        while (i < length && known[i] != 0 && known[i] == name[i]) ++i;
        if (i == length && known[i] == 0) {
            *category = c;
            return true;
        }
    }
    return false;
}

// The gettext form number (msgstr[i]) of `category` in a language whose set
// is `set`, or -1 when the set lacks it.
inline int PluralFormIndex(PluralCategorySet set, PluralCategory category) {
    if ((set & PluralBit(category)) == 0) return -1;
    int index = 0;
    for (unsigned rank = 0; rank < kPluralCategoryCount; ++rank) {
        const PluralCategory c = PluralCategoryInCldrOrder(rank);
        if (c == category) return index;
        if (set & PluralBit(c)) ++index;
    }
    return -1;
}

// The category of gettext form `index` in a language whose set is `set`;
// false when the set has no such form.
inline bool PluralCategoryOfForm(PluralCategorySet set, unsigned index, PluralCategory *category) {
    for (unsigned rank = 0; rank < kPluralCategoryCount; ++rank) {
        const PluralCategory c = PluralCategoryInCldrOrder(rank);
        if ((set & PluralBit(c)) == 0) continue;
        if (index-- == 0) {
            *category = c;
            return true;
        }
    }
    return false;
}

// An inclusive run of sample counts.
struct PluralSampleRange {
    uint32_t first, last;
};

namespace plural_detail {

// A rule set: its clauses in `code`, its categories, its gettext expression
// in `forms`, and where its samples lie.
struct RuleSet {
    uint16_t code;       // offset of its first clause in Data::code
    uint16_t clauses;    // number of clauses
    uint8_t categories;  // PluralCategorySet
    uint16_t forms;      // offset of its Plural-Forms value in Data::forms
};

// A locale name of CLDR and its rule set.
struct Locale {
    uint16_t name;  // offset in Data::localeNames
    uint8_t ruleSet;
};

// The samples of one category of one rule set.
struct Samples {
    uint16_t first;  // offset in Data::samples
    uint8_t count;
};

// The tables (below, generated), as static members of a class template so
// that every translation unit shares one copy without C++17's inline
// variables.
template <typename = void>
struct Data {
    // Clauses: a word (category slot << 8 | relation count), then that many
    // relations, each a word (negated << 16 | range count), the modulus (0:
    // the count itself), then the ranges as (low, high) pairs. A relation
    // holds when the count, or the count modulo the modulus, lies in one of
    // the ranges (negated: in none); a clause holds when all its relations
    // do. The first clause that holds gives the category; when none does,
    // the category is "other".
    static const uint32_t code[];
    static const RuleSet ruleSets[];
    static const unsigned ruleSetCount;
    static const char forms[];
    // CLDR's locale names, sorted by their lower-case spelling.
    static const char localeNames[];
    static const Locale locales[];
    static const unsigned localeCount;
    // Windows language IDs, sorted: ID << 8 | rule set. IDs not listed take
    // rule set 0, CLDR's root.
    static const uint32_t ids[];
    static const unsigned idCount;
    // Windows' locale name of every ID that has one, sorted by ID: pairs of
    // (ID, offset of its name in idNameText).
    static const uint32_t idNames[];
    static const unsigned idNameCount;
    static const char idNameText[];
    // Per rule set and slot, CLDR's @integer samples of the category.
    static const Samples sampleIndex[];
    static const PluralSampleRange samples[];
};

}  // namespace plural_detail
}  // namespace qvr

// ---- Generated tables (tools/plural/generate.sh) -----------------------------
// @generated-begin
// From CLDR's plurals.xml (unicode-cldr-core 41-0.1) and LCIDToLocaleName of wine-8.0 (Debian 8.0~repack-4).
namespace qvr {
namespace plural_detail {

// Rule sets: the locales of each, and the categories whole numbers reach.
// 0 (other): bm bo dz hnj id ig ii in ja jbo jv jw kde kea km ko lkt lo ms my nqo osa root sah ses
//     sg su th to tpi vi wo yo yue zh
// 1 (one, other): am as bn doi fa gu hi kn pcm zu ff hy kab si ak bho guw ln mg nso pa ti wa
//     prs (CLDR's alias of fa_AF)
// 2 (one, other): ast ca de en et fi fy gl ia io ji lij nl sc scn sv sw ur yi af an asa az bal bem
//     bez bg brx ce cgg chr ckb dv ee el eo eu fo fur gsw ha haw hu jgo jmc ka kaj kcg kk kkj kl ks
//     ksb ku ky lb lg mas mgo ml mn mr nah nb nd ne nn nnh no nr ny nyn om or os pap ps rm rof rwk
//     saq sd sdh seh sn so sq ss ssy st syr ta te teo tig tk tn tr ts ug uz ve vo vun wae xh xog da
// 3 (one, other): tzm
// 4 (one, other): is mk
// 5 (one, other): ceb fil tl
// 6 (zero, one, other): lv prg
// 7 (zero, one, other): lag ksh
// 8 (one, two, other): iu naq sat se sma smi smj smn sms
// 9 (one, few, other): shi
// 10 (one, few, other): mo ro
// 11 (one, few, other): bs hr sh sr
// 12 (one, many, other): fr pt
// 13 (one, many, other): it pt_PT es
// 14 (one, two, few, other): gd
// 15 (one, two, few, other): sl dsb hsb
// 16 (one, two, many, other): he iw
// 17 (one, few, other): cs sk
// 18 (one, few, many): pl
// 19 (one, few, many): be ru uk
// 20 (one, few, other): lt
// 21 (one, few, many, other): mt
// 22 (one, two, few, many, other): br
// 23 (one, two, few, many, other): ga
// 24 (one, two, few, other): gv
// 25 (zero, one, two, few, many, other): kw
// 26 (zero, one, two, few, many, other): ar ars
// 27 (zero, one, two, few, many, other): cy
template <typename T>
const uint32_t Data<T>::code[] = {
    // 1
    0x00001u, 0x00001u, 0u, 0u, 0u, 0x00001u, 0x00001u, 0u, 1u, 1u,
    // 2
    0x00001u, 0x00001u, 0u, 1u, 1u,
    // 3
    0x00001u, 0x00001u, 0u, 0u, 1u, 0x00001u, 0x00001u, 0u, 11u, 99u,
    // 4
    0x00002u, 0x00001u, 10u, 1u, 1u, 0x10001u, 100u, 11u, 11u,
    // 5
    0x00001u, 0x00003u, 0u, 1u, 1u, 2u, 2u, 3u, 3u, 0x00001u, 0x10003u, 10u, 4u, 4u, 6u, 6u, 9u, 9u,
    // 6
    0x00201u, 0x00001u, 10u, 0u, 0u, 0x00201u, 0x00001u, 100u, 11u, 19u, 0x00002u, 0x00001u, 10u,
    1u, 1u, 0x10001u, 100u, 11u, 11u,
    // 7
    0x00201u, 0x00001u, 0u, 0u, 0u, 0x00002u, 0x00002u, 0u, 0u, 0u, 1u, 1u, 0x10001u, 0u, 0u, 0u,
    // 8
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00301u, 0x00001u, 0u, 2u, 2u,
    // 9
    0x00001u, 0x00001u, 0u, 0u, 0u, 0x00001u, 0x00001u, 0u, 1u, 1u, 0x00401u, 0x00001u, 0u, 2u, 10u,
    // 10
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00401u, 0x00001u, 0u, 0u, 0u, 0x00401u, 0x00001u, 100u, 2u,
    19u,
    // 11
    0x00002u, 0x00001u, 10u, 1u, 1u, 0x10001u, 100u, 11u, 11u, 0x00402u, 0x00001u, 10u, 2u, 4u,
    0x10001u, 100u, 12u, 14u,
    // 12
    0x00001u, 0x00002u, 0u, 0u, 0u, 1u, 1u, 0x00502u, 0x10001u, 0u, 0u, 0u, 0x00001u, 1000000u, 0u,
    0u,
    // 13
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00502u, 0x10001u, 0u, 0u, 0u, 0x00001u, 1000000u, 0u, 0u,
    // 14
    0x00001u, 0x00002u, 0u, 1u, 1u, 11u, 11u, 0x00301u, 0x00002u, 0u, 2u, 2u, 12u, 12u, 0x00401u,
    0x00002u, 0u, 3u, 10u, 13u, 19u,
    // 15
    0x00001u, 0x00001u, 100u, 1u, 1u, 0x00301u, 0x00001u, 100u, 2u, 2u, 0x00401u, 0x00001u, 100u,
    3u, 4u,
    // 16
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00301u, 0x00001u, 0u, 2u, 2u, 0x00502u, 0x10001u, 0u, 0u, 10u,
    0x00001u, 10u, 0u, 0u,
    // 17
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00401u, 0x00001u, 0u, 2u, 4u,
    // 18
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00402u, 0x00001u, 10u, 2u, 4u, 0x10001u, 100u, 12u, 14u,
    0x00502u, 0x10001u, 0u, 1u, 1u, 0x00001u, 10u, 0u, 1u, 0x00501u, 0x00001u, 10u, 5u, 9u,
    0x00501u, 0x00001u, 100u, 12u, 14u,
    // 19
    0x00002u, 0x00001u, 10u, 1u, 1u, 0x10001u, 100u, 11u, 11u, 0x00402u, 0x00001u, 10u, 2u, 4u,
    0x10001u, 100u, 12u, 14u, 0x00501u, 0x00001u, 10u, 0u, 0u, 0x00501u, 0x00001u, 10u, 5u, 9u,
    0x00501u, 0x00001u, 100u, 11u, 14u,
    // 20
    0x00002u, 0x00001u, 10u, 1u, 1u, 0x10001u, 100u, 11u, 19u, 0x00402u, 0x00001u, 10u, 2u, 9u,
    0x10001u, 100u, 11u, 19u,
    // 21
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00401u, 0x00001u, 0u, 0u, 0u, 0x00401u, 0x00001u, 100u, 2u,
    10u, 0x00501u, 0x00001u, 100u, 11u, 19u,
    // 22
    0x00002u, 0x00001u, 10u, 1u, 1u, 0x10003u, 100u, 11u, 11u, 71u, 71u, 91u, 91u, 0x00302u,
    0x00001u, 10u, 2u, 2u, 0x10003u, 100u, 12u, 12u, 72u, 72u, 92u, 92u, 0x00402u, 0x00002u, 10u,
    3u, 4u, 9u, 9u, 0x10003u, 100u, 10u, 19u, 70u, 79u, 90u, 99u, 0x00502u, 0x10001u, 0u, 0u, 0u,
    0x00001u, 1000000u, 0u, 0u,
    // 23
    0x00001u, 0x00001u, 0u, 1u, 1u, 0x00301u, 0x00001u, 0u, 2u, 2u, 0x00401u, 0x00001u, 0u, 3u, 6u,
    0x00501u, 0x00001u, 0u, 7u, 10u,
    // 24
    0x00001u, 0x00001u, 10u, 1u, 1u, 0x00301u, 0x00001u, 10u, 2u, 2u, 0x00401u, 0x00005u, 100u, 0u,
    0u, 20u, 20u, 40u, 40u, 60u, 60u, 80u, 80u,
    // 25
    0x00201u, 0x00001u, 0u, 0u, 0u, 0x00001u, 0x00001u, 0u, 1u, 1u, 0x00301u, 0x00005u, 100u, 2u,
    2u, 22u, 22u, 42u, 42u, 62u, 62u, 82u, 82u, 0x00302u, 0x00001u, 1000u, 0u, 0u, 0x00004u,
    100000u, 1000u, 20000u, 40000u, 40000u, 60000u, 60000u, 80000u, 80000u, 0x00302u, 0x10001u, 0u,
    0u, 0u, 0x00001u, 1000000u, 100000u, 100000u, 0x00401u, 0x00005u, 100u, 3u, 3u, 23u, 23u, 43u,
    43u, 63u, 63u, 83u, 83u, 0x00502u, 0x10001u, 0u, 1u, 1u, 0x00005u, 100u, 1u, 1u, 21u, 21u, 41u,
    41u, 61u, 61u, 81u, 81u,
    // 26
    0x00201u, 0x00001u, 0u, 0u, 0u, 0x00001u, 0x00001u, 0u, 1u, 1u, 0x00301u, 0x00001u, 0u, 2u, 2u,
    0x00401u, 0x00001u, 100u, 3u, 10u, 0x00501u, 0x00001u, 100u, 11u, 99u,
    // 27
    0x00201u, 0x00001u, 0u, 0u, 0u, 0x00001u, 0x00001u, 0u, 1u, 1u, 0x00301u, 0x00001u, 0u, 2u, 2u,
    0x00401u, 0x00001u, 0u, 3u, 3u, 0x00501u, 0x00001u, 0u, 6u, 6u,
};
template <typename T>
const RuleSet Data<T>::ruleSets[] = {
    {0, 0, 0x02, 0},  // 0
    {0, 2, 0x03, 22},  // 1
    {10, 1, 0x03, 63},  // 2
    {15, 2, 0x03, 96},  // 3
    {25, 1, 0x03, 149},  // 4
    {34, 2, 0x03, 198},  // 5
    {52, 3, 0x07, 284},  // 6
    {71, 2, 0x07, 375},  // 7
    {87, 2, 0x0B, 437},  // 8
    {97, 3, 0x13, 481},  // 9
    {112, 3, 0x13, 544},  // 10
    {127, 2, 0x13, 615},  // 11
    {145, 2, 0x23, 717},  // 12
    {161, 2, 0x23, 787},  // 13
    {175, 3, 0x1B, 847},  // 14
    {196, 3, 0x1B, 957},  // 15
    {211, 3, 0x2B, 1038},  // 16
    {230, 2, 0x13, 1104},  // 17
    {240, 5, 0x31, 1158},  // 18
    {273, 5, 0x31, 1244},  // 19
    {306, 2, 0x13, 1346},  // 20
    {324, 4, 0x33, 1461},  // 21
    {344, 4, 0x3B, 1563},  // 22
    {394, 4, 0x3B, 1842},  // 23
    {414, 3, 0x1B, 1929},  // 24
    {437, 7, 0x3F, 2048},  // 25
    {514, 5, 0x3F, 2451},  // 26
    {539, 5, 0x3F, 2567},  // 27
};
template <typename T>
const unsigned Data<T>::ruleSetCount = 28;
// gettext's Plural-Forms of each rule set, in order.
template <typename T>
const char Data<T>::forms[] =
    "nplurals=1; plural=0;\0"
    "nplurals=2; plural=n==0 || n==1 ? 0 : 1;\0"
    "nplurals=2; plural=n==1 ? 0 : 1;\0"
    "nplurals=2; plural=n<=1 || (n>=11 && n<=99) ? 0 : 1;\0"
    "nplurals=2; plural=n%10==1 && n%100!=11 ? 0 : 1;\0"
    "nplurals=2; plural=(n==1 || n==2 || n==3) || (n%10!=4 && n%10!=6 && n%10!=9) ? 0 : 1;\0"
    "nplurals=3; plural=n%10==0 || (n%100>=11 && n%100<=19) ? 0 : n%10==1 && n%100!=11 ? 1 : 2;\0"
    "nplurals=3; plural=n==0 ? 0 : (n==0 || n==1) && n!=0 ? 1 : 2;\0"
    "nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\0"
    "nplurals=3; plural=n==0 || n==1 ? 0 : (n>=2 && n<=10) ? 1 : 2;\0"
    "nplurals=3; plural=n==1 ? 0 : n==0 || (n%100>=2 && n%100<=19) ? 1 : 2;\0"
    "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : (n%10>=2 && n%10<=4) && (n%100<12 || n%100>14) ? 1 : 2;\0"
    "nplurals=3; plural=(n==0 || n==1) ? 0 : n!=0 && n%1000000==0 ? 1 : 2;\0"
    "nplurals=3; plural=n==1 ? 0 : n!=0 && n%1000000==0 ? 1 : 2;\0"
    "nplurals=4; plural=(n==1 || n==11) ? 0 : (n==2 || n==12) ? 1 : ((n>=3 && n<=10) || (n>=13 && n<=19)) ? 2 : 3;\0"
    "nplurals=4; plural=n%100==1 ? 0 : n%100==2 ? 1 : (n%100>=3 && n%100<=4) ? 2 : 3;\0"
    "nplurals=4; plural=n==1 ? 0 : n==2 ? 1 : n>10 && n%10==0 ? 2 : 3;\0"
    "nplurals=3; plural=n==1 ? 0 : (n>=2 && n<=4) ? 1 : 2;\0"
    "nplurals=3; plural=n==1 ? 0 : (n%10>=2 && n%10<=4) && (n%100<12 || n%100>14) ? 1 : 2;\0"
    "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : (n%10>=2 && n%10<=4) && (n%100<12 || n%100>14) ? 1 : 2;\0"
    "nplurals=3; plural=n%10==1 && (n%100<11 || n%100>19) ? 0 : (n%10>=2 && n%10<=9) && (n%100<11 || n%100>19) ? 1 : 2;\0"
    "nplurals=4; plural=n==1 ? 0 : n==0 || (n%100>=2 && n%100<=10) ? 1 : (n%100>=11 && n%100<=19) ? 2 : 3;\0"
    "nplurals=5; plural=n%10==1 && (n%100!=11 && n%100!=71 && n%100!=91) ? 0 : n%10==2 && (n%100!=12 && n%100!=72 && n%100!=92) ? 1 : ((n%10>=3 && n%10<=4) || n%10==9) && ((n%100<10 || n%100>19) && (n%100<70 || n%100>79) && (n%100<90 || n%100>99)) ? 2 : n!=0 && n%1000000==0 ? 3 : 4;\0"
    "nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>=3 && n<=6) ? 2 : (n>=7 && n<=10) ? 3 : 4;\0"
    "nplurals=4; plural=n%10==1 ? 0 : n%10==2 ? 1 : (n%100==0 || n%100==20 || n%100==40 || n%100==60 || n%100==80) ? 2 : 3;\0"
    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : (n%100==2 || n%100==22 || n%100==42 || n%100==62 || n%100==82) || (n%1000==0 && ((n%100000>=1000 && n%100000<=20000) || n%100000==40000 || n%100000==60000 || n%100000==80000)) || (n!=0 && n%1000000==100000) ? 2 : (n%100==3 || n%100==23 || n%100==43 || n%100==63 || n%100==83) ? 3 : n!=1 && (n%100==1 || n%100==21 || n%100==41 || n%100==61 || n%100==81) ? 4 : 5;\0"
    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : (n%100>=3 && n%100<=10) ? 3 : (n%100>=11 && n%100<=99) ? 4 : 5;\0"
    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n==3 ? 3 : n==6 ? 4 : 5;\0";
template <typename T>
const char Data<T>::localeNames[] =
    "af\0" "ak\0" "am\0" "an\0" "ar\0" "ars\0" "as\0" "asa\0" "ast\0" "az\0" "bal\0" "be\0" "bem\0"
    "bez\0" "bg\0" "bho\0" "bm\0" "bn\0" "bo\0" "br\0" "brx\0" "bs\0" "ca\0" "ce\0" "ceb\0" "cgg\0"
    "chr\0" "ckb\0" "cs\0" "cy\0" "da\0" "de\0" "doi\0" "dsb\0" "dv\0" "dz\0" "ee\0" "el\0" "en\0"
    "eo\0" "es\0" "et\0" "eu\0" "fa\0" "ff\0" "fi\0" "fil\0" "fo\0" "fr\0" "fur\0" "fy\0" "ga\0"
    "gd\0" "gl\0" "gsw\0" "gu\0" "guw\0" "gv\0" "ha\0" "haw\0" "he\0" "hi\0" "hnj\0" "hr\0" "hsb\0"
    "hu\0" "hy\0" "ia\0" "id\0" "ig\0" "ii\0" "in\0" "io\0" "is\0" "it\0" "iu\0" "iw\0" "ja\0"
    "jbo\0" "jgo\0" "ji\0" "jmc\0" "jv\0" "jw\0" "ka\0" "kab\0" "kaj\0" "kcg\0" "kde\0" "kea\0"
    "kk\0" "kkj\0" "kl\0" "km\0" "kn\0" "ko\0" "ks\0" "ksb\0" "ksh\0" "ku\0" "kw\0" "ky\0" "lag\0"
    "lb\0" "lg\0" "lij\0" "lkt\0" "ln\0" "lo\0" "lt\0" "lv\0" "mas\0" "mg\0" "mgo\0" "mk\0" "ml\0"
    "mn\0" "mo\0" "mr\0" "ms\0" "mt\0" "my\0" "nah\0" "naq\0" "nb\0" "nd\0" "ne\0" "nl\0" "nn\0"
    "nnh\0" "no\0" "nqo\0" "nr\0" "nso\0" "ny\0" "nyn\0" "om\0" "or\0" "os\0" "osa\0" "pa\0" "pap\0"
    "pcm\0" "pl\0" "prg\0" "prs\0" "ps\0" "pt\0" "pt_pt\0" "rm\0" "ro\0" "rof\0" "root\0" "ru\0"
    "rwk\0" "sah\0" "saq\0" "sat\0" "sc\0" "scn\0" "sd\0" "sdh\0" "se\0" "seh\0" "ses\0" "sg\0"
    "sh\0" "shi\0" "si\0" "sk\0" "sl\0" "sma\0" "smi\0" "smj\0" "smn\0" "sms\0" "sn\0" "so\0" "sq\0"
    "sr\0" "ss\0" "ssy\0" "st\0" "su\0" "sv\0" "sw\0" "syr\0" "ta\0" "te\0" "teo\0" "th\0" "ti\0"
    "tig\0" "tk\0" "tl\0" "tn\0" "to\0" "tpi\0" "tr\0" "ts\0" "tzm\0" "ug\0" "uk\0" "ur\0" "uz\0"
    "ve\0" "vi\0" "vo\0" "vun\0" "wa\0" "wae\0" "wo\0" "xh\0" "xog\0" "yi\0" "yo\0" "yue\0" "zh\0"
    "zu\0";
template <typename T>
const Locale Data<T>::locales[] = {
    {0, 2}, {3, 1}, {6, 1}, {9, 2}, {12, 26}, {15, 26}, {19, 1}, {22, 2}, {26, 2}, {30, 2}, {33, 2},
    {37, 19}, {40, 2}, {44, 2}, {48, 2}, {51, 1}, {55, 0}, {58, 1}, {61, 0}, {64, 22}, {67, 2},
    {71, 11}, {74, 2}, {77, 2}, {80, 5}, {84, 2}, {88, 2}, {92, 2}, {96, 17}, {99, 27}, {102, 2},
    {105, 2}, {108, 1}, {112, 15}, {116, 2}, {119, 0}, {122, 2}, {125, 2}, {128, 2}, {131, 2},
    {134, 13}, {137, 2}, {140, 2}, {143, 1}, {146, 1}, {149, 2}, {152, 5}, {156, 2}, {159, 12},
    {162, 2}, {166, 2}, {169, 23}, {172, 14}, {175, 2}, {178, 2}, {182, 1}, {185, 1}, {189, 24},
    {192, 2}, {195, 2}, {199, 16}, {202, 1}, {205, 0}, {209, 11}, {212, 15}, {216, 2}, {219, 1},
    {222, 2}, {225, 0}, {228, 0}, {231, 0}, {234, 0}, {237, 2}, {240, 4}, {243, 13}, {246, 8},
    {249, 16}, {252, 0}, {255, 0}, {259, 2}, {263, 2}, {266, 2}, {270, 0}, {273, 0}, {276, 2},
    {279, 1}, {283, 2}, {287, 2}, {291, 0}, {295, 0}, {299, 2}, {302, 2}, {306, 2}, {309, 0},
    {312, 1}, {315, 0}, {318, 2}, {321, 2}, {325, 7}, {329, 2}, {332, 25}, {335, 2}, {338, 7},
    {342, 2}, {345, 2}, {348, 2}, {352, 0}, {356, 1}, {359, 0}, {362, 20}, {365, 6}, {368, 2},
    {372, 1}, {375, 2}, {379, 4}, {382, 2}, {385, 2}, {388, 10}, {391, 2}, {394, 0}, {397, 21},
    {400, 0}, {403, 2}, {407, 8}, {411, 2}, {414, 2}, {417, 2}, {420, 2}, {423, 2}, {426, 2},
    {430, 2}, {433, 0}, {437, 2}, {440, 1}, {444, 2}, {447, 2}, {451, 2}, {454, 2}, {457, 2},
    {460, 0}, {464, 1}, {467, 2}, {471, 1}, {475, 18}, {478, 6}, {482, 1}, {486, 2}, {489, 12},
    {492, 13}, {498, 2}, {501, 10}, {504, 2}, {508, 0}, {513, 19}, {516, 2}, {520, 0}, {524, 2},
    {528, 8}, {532, 2}, {535, 2}, {539, 2}, {542, 2}, {546, 8}, {549, 2}, {553, 0}, {557, 0},
    {560, 11}, {563, 9}, {567, 1}, {570, 17}, {573, 15}, {576, 8}, {580, 8}, {584, 8}, {588, 8},
    {592, 8}, {596, 2}, {599, 2}, {602, 2}, {605, 11}, {608, 2}, {611, 2}, {615, 2}, {618, 0},
    {621, 2}, {624, 2}, {627, 2}, {631, 2}, {634, 2}, {637, 2}, {641, 0}, {644, 1}, {647, 2},
    {651, 2}, {654, 5}, {657, 2}, {660, 0}, {663, 0}, {667, 2}, {670, 2}, {673, 3}, {677, 2},
    {680, 19}, {683, 2}, {686, 2}, {689, 2}, {692, 0}, {695, 2}, {698, 2}, {702, 1}, {705, 2},
    {709, 0}, {712, 2}, {715, 2}, {719, 2}, {722, 0}, {725, 0}, {729, 0}, {732, 1},
};
template <typename T>
const unsigned Data<T>::localeCount = 219;
template <typename T>
const uint32_t Data<T>::ids[] = {
    0x00001u << 8 | 26, 0x00002u << 8 | 2, 0x00003u << 8 | 2, 0x00005u << 8 | 17, 0x00006u << 8 | 2,
    0x00007u << 8 | 2, 0x00008u << 8 | 2, 0x00009u << 8 | 2, 0x0000Au << 8 | 13, 0x0000Bu << 8 | 2,
    0x0000Cu << 8 | 12, 0x0000Du << 8 | 16, 0x0000Eu << 8 | 2, 0x0000Fu << 8 | 4,
    0x00010u << 8 | 13, 0x00013u << 8 | 2, 0x00014u << 8 | 2, 0x00015u << 8 | 18,
    0x00016u << 8 | 12, 0x00017u << 8 | 2, 0x00018u << 8 | 10, 0x00019u << 8 | 19,
    0x0001Au << 8 | 11, 0x0001Bu << 8 | 17, 0x0001Cu << 8 | 2, 0x0001Du << 8 | 2, 0x0001Fu << 8 | 2,
    0x00020u << 8 | 2, 0x00022u << 8 | 19, 0x00023u << 8 | 19, 0x00024u << 8 | 15,
    0x00025u << 8 | 2, 0x00026u << 8 | 6, 0x00027u << 8 | 20, 0x00029u << 8 | 1, 0x0002Bu << 8 | 1,
    0x0002Cu << 8 | 2, 0x0002Du << 8 | 2, 0x0002Eu << 8 | 15, 0x0002Fu << 8 | 4, 0x00030u << 8 | 2,
    0x00031u << 8 | 2, 0x00032u << 8 | 2, 0x00033u << 8 | 2, 0x00034u << 8 | 2, 0x00035u << 8 | 1,
    0x00036u << 8 | 2, 0x00037u << 8 | 2, 0x00038u << 8 | 2, 0x00039u << 8 | 1, 0x0003Au << 8 | 21,
    0x0003Bu << 8 | 8, 0x0003Cu << 8 | 23, 0x0003Du << 8 | 2, 0x0003Fu << 8 | 2, 0x00040u << 8 | 2,
    0x00041u << 8 | 2, 0x00042u << 8 | 2, 0x00043u << 8 | 2, 0x00045u << 8 | 1, 0x00046u << 8 | 1,
    0x00047u << 8 | 1, 0x00048u << 8 | 2, 0x00049u << 8 | 2, 0x0004Au << 8 | 2, 0x0004Bu << 8 | 1,
    0x0004Cu << 8 | 2, 0x0004Du << 8 | 1, 0x0004Eu << 8 | 2, 0x00050u << 8 | 2, 0x00052u << 8 | 27,
    0x00056u << 8 | 2, 0x00059u << 8 | 2, 0x0005Au << 8 | 2, 0x0005Bu << 8 | 1, 0x0005Cu << 8 | 2,
    0x0005Du << 8 | 8, 0x0005Eu << 8 | 1, 0x0005Fu << 8 | 3, 0x00060u << 8 | 2, 0x00061u << 8 | 2,
    0x00062u << 8 | 2, 0x00063u << 8 | 2, 0x00064u << 8 | 5, 0x00065u << 8 | 2, 0x00067u << 8 | 1,
    0x00068u << 8 | 2, 0x0006Cu << 8 | 1, 0x0006Eu << 8 | 2, 0x0006Fu << 8 | 2, 0x00072u << 8 | 2,
    0x00073u << 8 | 1, 0x00075u << 8 | 2, 0x00077u << 8 | 2, 0x0007Eu << 8 | 22, 0x00080u << 8 | 2,
    0x00084u << 8 | 2, 0x0008Cu << 8 | 1, 0x00091u << 8 | 14, 0x00092u << 8 | 2, 0x00401u << 8 | 26,
    0x00402u << 8 | 2, 0x00403u << 8 | 2, 0x00405u << 8 | 17, 0x00406u << 8 | 2, 0x00407u << 8 | 2,
    0x00408u << 8 | 2, 0x00409u << 8 | 2, 0x0040Au << 8 | 13, 0x0040Bu << 8 | 2, 0x0040Cu << 8 | 12,
    0x0040Du << 8 | 16, 0x0040Eu << 8 | 2, 0x0040Fu << 8 | 4, 0x00410u << 8 | 13, 0x00413u << 8 | 2,
    0x00414u << 8 | 2, 0x00415u << 8 | 18, 0x00416u << 8 | 12, 0x00417u << 8 | 2,
    0x00418u << 8 | 10, 0x00419u << 8 | 19, 0x0041Au << 8 | 11, 0x0041Bu << 8 | 17,
    0x0041Cu << 8 | 2, 0x0041Du << 8 | 2, 0x0041Fu << 8 | 2, 0x00420u << 8 | 2, 0x00422u << 8 | 19,
    0x00423u << 8 | 19, 0x00424u << 8 | 15, 0x00425u << 8 | 2, 0x00426u << 8 | 6,
    0x00427u << 8 | 20, 0x00429u << 8 | 1, 0x0042Bu << 8 | 1, 0x0042Cu << 8 | 2, 0x0042Du << 8 | 2,
    0x0042Eu << 8 | 15, 0x0042Fu << 8 | 4, 0x00430u << 8 | 2, 0x00431u << 8 | 2, 0x00432u << 8 | 2,
    0x00433u << 8 | 2, 0x00434u << 8 | 2, 0x00435u << 8 | 1, 0x00436u << 8 | 2, 0x00437u << 8 | 2,
    0x00438u << 8 | 2, 0x00439u << 8 | 1, 0x0043Au << 8 | 21, 0x0043Bu << 8 | 8, 0x0043Du << 8 | 2,
    0x0043Fu << 8 | 2, 0x00440u << 8 | 2, 0x00441u << 8 | 2, 0x00442u << 8 | 2, 0x00443u << 8 | 2,
    0x00445u << 8 | 1, 0x00446u << 8 | 1, 0x00447u << 8 | 1, 0x00448u << 8 | 2, 0x00449u << 8 | 2,
    0x0044Au << 8 | 2, 0x0044Bu << 8 | 1, 0x0044Cu << 8 | 2, 0x0044Du << 8 | 1, 0x0044Eu << 8 | 2,
    0x00450u << 8 | 2, 0x00452u << 8 | 27, 0x00456u << 8 | 2, 0x00459u << 8 | 2, 0x0045Au << 8 | 2,
    0x0045Bu << 8 | 1, 0x0045Cu << 8 | 2, 0x0045Du << 8 | 8, 0x0045Eu << 8 | 1, 0x00460u << 8 | 2,
    0x00461u << 8 | 2, 0x00462u << 8 | 2, 0x00463u << 8 | 2, 0x00464u << 8 | 5, 0x00465u << 8 | 2,
    0x00467u << 8 | 1, 0x00468u << 8 | 2, 0x0046Cu << 8 | 1, 0x0046Eu << 8 | 2, 0x0046Fu << 8 | 2,
    0x00472u << 8 | 2, 0x00473u << 8 | 1, 0x00475u << 8 | 2, 0x00477u << 8 | 2, 0x0047Eu << 8 | 22,
    0x00480u << 8 | 2, 0x00484u << 8 | 2, 0x0048Cu << 8 | 1, 0x00491u << 8 | 14, 0x00492u << 8 | 2,
    0x00801u << 8 | 26, 0x00803u << 8 | 2, 0x00807u << 8 | 2, 0x00809u << 8 | 2, 0x0080Au << 8 | 13,
    0x0080Cu << 8 | 12, 0x00810u << 8 | 13, 0x00813u << 8 | 2, 0x00814u << 8 | 2,
    0x00816u << 8 | 13, 0x00818u << 8 | 10, 0x00819u << 8 | 19, 0x0081Du << 8 | 2,
    0x00820u << 8 | 2, 0x0082Cu << 8 | 2, 0x0082Eu << 8 | 15, 0x00832u << 8 | 2, 0x0083Bu << 8 | 8,
    0x0083Cu << 8 | 23, 0x00843u << 8 | 2, 0x00845u << 8 | 1, 0x00846u << 8 | 1, 0x00849u << 8 | 2,
    0x00850u << 8 | 2, 0x00859u << 8 | 2, 0x0085Du << 8 | 8, 0x0085Fu << 8 | 3, 0x00860u << 8 | 2,
    0x00861u << 8 | 2, 0x00867u << 8 | 1, 0x00873u << 8 | 1, 0x00C01u << 8 | 26, 0x00C07u << 8 | 2,
    0x00C09u << 8 | 2, 0x00C0Au << 8 | 13, 0x00C0Cu << 8 | 12, 0x00C3Bu << 8 | 8, 0x00C50u << 8 | 2,
    0x01001u << 8 | 26, 0x01007u << 8 | 2, 0x01009u << 8 | 2, 0x0100Au << 8 | 13,
    0x0100Cu << 8 | 12, 0x0101Au << 8 | 11, 0x0103Bu << 8 | 8, 0x01401u << 8 | 26,
    0x01407u << 8 | 2, 0x01409u << 8 | 2, 0x0140Au << 8 | 13, 0x0140Cu << 8 | 12,
    0x0141Au << 8 | 11, 0x0143Bu << 8 | 8, 0x01801u << 8 | 26, 0x01809u << 8 | 2,
    0x0180Au << 8 | 13, 0x0180Cu << 8 | 12, 0x0181Au << 8 | 11, 0x0183Bu << 8 | 8,
    0x01C01u << 8 | 26, 0x01C09u << 8 | 2, 0x01C0Au << 8 | 13, 0x01C0Cu << 8 | 12,
    0x01C1Au << 8 | 11, 0x01C3Bu << 8 | 8, 0x02001u << 8 | 26, 0x02009u << 8 | 2,
    0x0200Au << 8 | 13, 0x0200Cu << 8 | 12, 0x0201Au << 8 | 11, 0x0203Bu << 8 | 8,
    0x02401u << 8 | 26, 0x02409u << 8 | 2, 0x0240Au << 8 | 13, 0x0240Cu << 8 | 12,
    0x0241Au << 8 | 11, 0x0243Bu << 8 | 8, 0x02801u << 8 | 26, 0x02809u << 8 | 2,
    0x0280Au << 8 | 13, 0x0280Cu << 8 | 12, 0x0281Au << 8 | 11, 0x02C01u << 8 | 26,
    0x02C09u << 8 | 2, 0x02C0Au << 8 | 13, 0x02C0Cu << 8 | 12, 0x02C1Au << 8 | 11,
    0x03001u << 8 | 26, 0x03009u << 8 | 2, 0x0300Au << 8 | 13, 0x0300Cu << 8 | 12,
    0x0301Au << 8 | 11, 0x03401u << 8 | 26, 0x03409u << 8 | 2, 0x0340Au << 8 | 13,
    0x0340Cu << 8 | 12, 0x03801u << 8 | 26, 0x03809u << 8 | 2, 0x0380Au << 8 | 13,
    0x0380Cu << 8 | 12, 0x03C01u << 8 | 26, 0x03C09u << 8 | 2, 0x03C0Au << 8 | 13,
    0x03C0Cu << 8 | 12, 0x04001u << 8 | 26, 0x04009u << 8 | 2, 0x0400Au << 8 | 13,
    0x04409u << 8 | 2, 0x0440Au << 8 | 13, 0x04809u << 8 | 2, 0x0480Au << 8 | 13, 0x04C09u << 8 | 2,
    0x04C0Au << 8 | 13, 0x0500Au << 8 | 13, 0x0540Au << 8 | 13, 0x0580Au << 8 | 13,
    0x05C0Au << 8 | 13, 0x0641Au << 8 | 11, 0x0681Au << 8 | 11, 0x06C1Au << 8 | 11,
    0x0701Au << 8 | 11, 0x0703Bu << 8 | 8, 0x0742Cu << 8 | 2, 0x0743Bu << 8 | 8, 0x07814u << 8 | 2,
    0x0781Au << 8 | 11, 0x0782Cu << 8 | 2, 0x0783Bu << 8 | 8, 0x07843u << 8 | 2, 0x07850u << 8 | 2,
    0x0785Du << 8 | 8, 0x07C14u << 8 | 2, 0x07C1Au << 8 | 11, 0x07C2Eu << 8 | 15, 0x07C3Bu << 8 | 8,
    0x07C43u << 8 | 2, 0x07C46u << 8 | 1, 0x07C50u << 8 | 2, 0x07C59u << 8 | 2, 0x07C5Cu << 8 | 2,
    0x07C5Du << 8 | 8, 0x07C5Fu << 8 | 3, 0x07C67u << 8 | 1, 0x07C68u << 8 | 2, 0x07C92u << 8 | 2,
    0x10407u << 8 | 2, 0x1040Eu << 8 | 2, 0x10437u << 8 | 2,
};
template <typename T>
const unsigned Data<T>::idCount = 345;
// Windows' name of every ID that has one, by ID: ID, offset in idNameText.
template <typename T>
const uint32_t Data<T>::idNames[] = {
    0x00001u, 0u, 0x00002u, 3u, 0x00003u, 6u, 0x00004u, 9u, 0x00005u, 17u, 0x00006u, 20u,
    0x00007u, 23u, 0x00008u, 26u, 0x00009u, 29u, 0x0000Au, 32u, 0x0000Bu, 35u, 0x0000Cu, 38u,
    0x0000Du, 41u, 0x0000Eu, 44u, 0x0000Fu, 47u, 0x00010u, 50u, 0x00011u, 53u, 0x00012u, 56u,
    0x00013u, 59u, 0x00014u, 62u, 0x00015u, 65u, 0x00016u, 68u, 0x00017u, 71u, 0x00018u, 74u,
    0x00019u, 77u, 0x0001Au, 80u, 0x0001Bu, 83u, 0x0001Cu, 86u, 0x0001Du, 89u, 0x0001Eu, 92u,
    0x0001Fu, 95u, 0x00020u, 98u, 0x00021u, 101u, 0x00022u, 104u, 0x00023u, 107u, 0x00024u, 110u,
    0x00025u, 113u, 0x00026u, 116u, 0x00027u, 119u, 0x00028u, 122u, 0x00029u, 125u, 0x0002Au, 128u,
    0x0002Bu, 131u, 0x0002Cu, 134u, 0x0002Du, 137u, 0x0002Eu, 140u, 0x0002Fu, 144u, 0x00030u, 147u,
    0x00031u, 150u, 0x00032u, 153u, 0x00033u, 156u, 0x00034u, 159u, 0x00035u, 162u, 0x00036u, 165u,
    0x00037u, 168u, 0x00038u, 171u, 0x00039u, 174u, 0x0003Au, 177u, 0x0003Bu, 180u, 0x0003Cu, 183u,
    0x0003Du, 186u, 0x0003Eu, 189u, 0x0003Fu, 192u, 0x00040u, 195u, 0x00041u, 198u, 0x00042u, 201u,
    0x00043u, 204u, 0x00044u, 207u, 0x00045u, 210u, 0x00046u, 213u, 0x00047u, 216u, 0x00048u, 219u,
    0x00049u, 222u, 0x0004Au, 225u, 0x0004Bu, 228u, 0x0004Cu, 231u, 0x0004Du, 234u, 0x0004Eu, 237u,
    0x0004Fu, 240u, 0x00050u, 243u, 0x00051u, 246u, 0x00052u, 249u, 0x00053u, 252u, 0x00054u, 255u,
    0x00055u, 258u, 0x00056u, 261u, 0x00057u, 264u, 0x00058u, 268u, 0x00059u, 272u, 0x0005Au, 275u,
    0x0005Bu, 279u, 0x0005Cu, 282u, 0x0005Du, 286u, 0x0005Eu, 289u, 0x0005Fu, 292u, 0x00060u, 296u,
    0x00061u, 299u, 0x00062u, 302u, 0x00063u, 305u, 0x00064u, 308u, 0x00065u, 312u, 0x00066u, 315u,
    0x00067u, 319u, 0x00068u, 322u, 0x0006Au, 325u, 0x0006Bu, 328u, 0x0006Cu, 332u, 0x0006Du, 336u,
    0x0006Eu, 339u, 0x0006Fu, 342u, 0x00070u, 345u, 0x00071u, 348u, 0x00072u, 351u, 0x00073u, 354u,
    0x00074u, 357u, 0x00075u, 360u, 0x00076u, 364u, 0x00077u, 367u, 0x00078u, 370u, 0x0007Au, 373u,
    0x0007Cu, 377u, 0x0007Eu, 381u, 0x00080u, 384u, 0x00081u, 387u, 0x00082u, 390u, 0x00083u, 393u,
    0x00084u, 396u, 0x00085u, 400u, 0x00086u, 404u, 0x00087u, 408u, 0x00088u, 411u, 0x0008Cu, 414u,
    0x00091u, 418u, 0x00092u, 421u, 0x00401u, 424u, 0x00402u, 430u, 0x00403u, 436u, 0x00404u, 442u,
    0x00405u, 448u, 0x00406u, 454u, 0x00407u, 460u, 0x00408u, 466u, 0x00409u, 472u, 0x0040Au, 478u,
    0x0040Bu, 491u, 0x0040Cu, 497u, 0x0040Du, 503u, 0x0040Eu, 509u, 0x0040Fu, 515u, 0x00410u, 521u,
    0x00411u, 527u, 0x00412u, 533u, 0x00413u, 539u, 0x00414u, 545u, 0x00415u, 551u, 0x00416u, 557u,
    0x00417u, 563u, 0x00418u, 569u, 0x00419u, 575u, 0x0041Au, 581u, 0x0041Bu, 587u, 0x0041Cu, 593u,
    0x0041Du, 599u, 0x0041Eu, 605u, 0x0041Fu, 611u, 0x00420u, 617u, 0x00421u, 623u, 0x00422u, 629u,
    0x00423u, 635u, 0x00424u, 641u, 0x00425u, 647u, 0x00426u, 653u, 0x00427u, 659u, 0x00428u, 665u,
    0x00429u, 676u, 0x0042Au, 682u, 0x0042Bu, 688u, 0x0042Cu, 694u, 0x0042Du, 705u, 0x0042Eu, 711u,
    0x0042Fu, 718u, 0x00430u, 724u, 0x00431u, 730u, 0x00432u, 736u, 0x00433u, 742u, 0x00434u, 748u,
    0x00435u, 754u, 0x00436u, 760u, 0x00437u, 766u, 0x00438u, 772u, 0x00439u, 778u, 0x0043Au, 784u,
    0x0043Bu, 790u, 0x0043Du, 796u, 0x0043Eu, 803u, 0x0043Fu, 809u, 0x00440u, 815u, 0x00441u, 821u,
    0x00442u, 827u, 0x00443u, 833u, 0x00444u, 844u, 0x00445u, 850u, 0x00446u, 856u, 0x00447u, 862u,
    0x00448u, 868u, 0x00449u, 874u, 0x0044Au, 880u, 0x0044Bu, 886u, 0x0044Cu, 892u, 0x0044Du, 898u,
    0x0044Eu, 904u, 0x0044Fu, 910u, 0x00450u, 916u, 0x00451u, 922u, 0x00452u, 928u, 0x00453u, 934u,
    0x00454u, 940u, 0x00455u, 946u, 0x00456u, 952u, 0x00457u, 958u, 0x00458u, 965u, 0x00459u, 972u,
    0x0045Au, 983u, 0x0045Bu, 990u, 0x0045Cu, 996u, 0x0045Du, 1008u, 0x0045Eu, 1019u,
    0x00460u, 1025u, 0x00461u, 1033u, 0x00462u, 1039u, 0x00463u, 1045u, 0x00464u, 1051u,
    0x00465u, 1058u, 0x00466u, 1064u, 0x00467u, 1071u, 0x00468u, 1082u, 0x0046Au, 1093u,
    0x0046Bu, 1099u, 0x0046Cu, 1106u, 0x0046Du, 1113u, 0x0046Eu, 1119u, 0x0046Fu, 1125u,
    0x00470u, 1131u, 0x00471u, 1137u, 0x00472u, 1148u, 0x00473u, 1154u, 0x00474u, 1160u,
    0x00475u, 1166u, 0x00476u, 1173u, 0x00477u, 1179u, 0x00478u, 1185u, 0x0047Au, 1191u,
    0x0047Cu, 1198u, 0x0047Eu, 1205u, 0x00480u, 1211u, 0x00481u, 1217u, 0x00482u, 1223u,
    0x00483u, 1229u, 0x00484u, 1235u, 0x00485u, 1242u, 0x00486u, 1249u, 0x00487u, 1261u,
    0x00488u, 1267u, 0x0048Cu, 1273u, 0x00491u, 1280u, 0x00492u, 1286u, 0x00801u, 1297u,
    0x00803u, 1303u, 0x00804u, 1318u, 0x00807u, 1324u, 0x00809u, 1330u, 0x0080Au, 1336u,
    0x0080Cu, 1342u, 0x00810u, 1348u, 0x00813u, 1354u, 0x00814u, 1360u, 0x00816u, 1366u,
    0x00818u, 1372u, 0x00819u, 1378u, 0x0081Du, 1384u, 0x00820u, 1390u, 0x0082Cu, 1396u,
    0x0082Eu, 1407u, 0x00832u, 1414u, 0x0083Bu, 1420u, 0x0083Cu, 1426u, 0x0083Eu, 1432u,
    0x00843u, 1438u, 0x00845u, 1449u, 0x00846u, 1455u, 0x00849u, 1466u, 0x00850u, 1472u,
    0x00859u, 1483u, 0x0085Du, 1494u, 0x0085Fu, 1505u, 0x00860u, 1517u, 0x00861u, 1528u,
    0x00867u, 1534u, 0x0086Bu, 1545u, 0x00873u, 1552u, 0x00C01u, 1558u, 0x00C04u, 1564u,
    0x00C07u, 1570u, 0x00C09u, 1576u, 0x00C0Au, 1582u, 0x00C0Cu, 1588u, 0x00C3Bu, 1594u,
    0x00C50u, 1600u, 0x00C51u, 1611u, 0x00C6Bu, 1617u, 0x01001u, 1624u, 0x01004u, 1630u,
    0x01007u, 1636u, 0x01009u, 1642u, 0x0100Au, 1648u, 0x0100Cu, 1654u, 0x0101Au, 1660u,
    0x0103Bu, 1666u, 0x01401u, 1673u, 0x01404u, 1679u, 0x01407u, 1685u, 0x01409u, 1691u,
    0x0140Au, 1697u, 0x0140Cu, 1703u, 0x0141Au, 1709u, 0x0143Bu, 1720u, 0x01801u, 1727u,
    0x01809u, 1733u, 0x0180Au, 1739u, 0x0180Cu, 1745u, 0x0181Au, 1751u, 0x0183Bu, 1762u,
    0x01C01u, 1769u, 0x01C09u, 1775u, 0x01C0Au, 1781u, 0x01C0Cu, 1787u, 0x01C1Au, 1794u,
    0x01C3Bu, 1805u, 0x02001u, 1812u, 0x02009u, 1818u, 0x0200Au, 1824u, 0x0200Cu, 1830u,
    0x0201Au, 1836u, 0x0203Bu, 1847u, 0x02401u, 1854u, 0x02409u, 1860u, 0x0240Au, 1867u,
    0x0240Cu, 1873u, 0x0241Au, 1879u, 0x0243Bu, 1890u, 0x02801u, 1897u, 0x02809u, 1903u,
    0x0280Au, 1909u, 0x0280Cu, 1915u, 0x0281Au, 1921u, 0x02C01u, 1932u, 0x02C09u, 1938u,
    0x02C0Au, 1944u, 0x02C0Cu, 1950u, 0x02C1Au, 1956u, 0x03001u, 1967u, 0x03009u, 1973u,
    0x0300Au, 1979u, 0x0300Cu, 1985u, 0x0301Au, 1991u, 0x03401u, 2002u, 0x03409u, 2008u,
    0x0340Au, 2014u, 0x0340Cu, 2020u, 0x03801u, 2026u, 0x03809u, 2032u, 0x0380Au, 2038u,
    0x0380Cu, 2044u, 0x03C01u, 2050u, 0x03C09u, 2056u, 0x03C0Au, 2062u, 0x03C0Cu, 2068u,
    0x04001u, 2074u, 0x04009u, 2080u, 0x0400Au, 2086u, 0x04409u, 2092u, 0x0440Au, 2098u,
    0x04809u, 2104u, 0x0480Au, 2110u, 0x04C09u, 2116u, 0x04C0Au, 2122u, 0x0500Au, 2128u,
    0x0540Au, 2134u, 0x0580Au, 2140u, 0x05C0Au, 2147u, 0x0641Au, 2153u, 0x0681Au, 2161u,
    0x06C1Au, 2169u, 0x0701Au, 2177u, 0x0703Bu, 2185u, 0x0742Cu, 2189u, 0x0743Bu, 2197u,
    0x07804u, 2201u, 0x07814u, 2204u, 0x0781Au, 2207u, 0x0782Cu, 2210u, 0x0783Bu, 2218u,
    0x07843u, 2222u, 0x07850u, 2230u, 0x0785Du, 2238u, 0x07C04u, 2246u, 0x07C14u, 2254u,
    0x07C1Au, 2257u, 0x07C28u, 2260u, 0x07C2Eu, 2268u, 0x07C3Bu, 2272u, 0x07C43u, 2276u,
    0x07C46u, 2284u, 0x07C50u, 2292u, 0x07C59u, 2300u, 0x07C5Cu, 2308u, 0x07C5Du, 2317u,
    0x07C5Fu, 2325u, 0x07C67u, 2334u, 0x07C68u, 2342u, 0x07C86u, 2350u, 0x07C92u, 2359u,
    0x1007Fu, 2367u, 0x10407u, 2379u, 0x1040Eu, 2392u, 0x10437u, 2405u, 0x20804u, 2418u,
    0x21004u, 2431u, 0x21404u, 2444u, 0x30404u, 2457u, 0x40404u, 2470u, 0x40411u, 2483u,
    0x40C04u, 2496u, 0x41404u, 2509u, 0x50804u, 2522u, 0x51004u, 2535u,
};
template <typename T>
const unsigned Data<T>::idNameCount = 436;
template <typename T>
const char Data<T>::idNameText[] =
    "ar\0" "bg\0" "ca\0" "zh-Hans\0" "cs\0" "da\0" "de\0" "el\0" "en\0" "es\0" "fi\0" "fr\0" "he\0"
    "hu\0" "is\0" "it\0" "ja\0" "ko\0" "nl\0" "no\0" "pl\0" "pt\0" "rm\0" "ro\0" "ru\0" "hr\0"
    "sk\0" "sq\0" "sv\0" "th\0" "tr\0" "ur\0" "id\0" "uk\0" "be\0" "sl\0" "et\0" "lv\0" "lt\0"
    "tg\0" "fa\0" "vi\0" "hy\0" "az\0" "eu\0" "hsb\0" "mk\0" "st\0" "ts\0" "tn\0" "ve\0" "xh\0"
    "zu\0" "af\0" "ka\0" "fo\0" "hi\0" "mt\0" "se\0" "ga\0" "yi\0" "ms\0" "kk\0" "ky\0" "sw\0"
    "tk\0" "uz\0" "tt\0" "bn\0" "pa\0" "gu\0" "or\0" "ta\0" "te\0" "kn\0" "ml\0" "as\0" "mr\0"
    "sa\0" "mn\0" "bo\0" "cy\0" "km\0" "lo\0" "my\0" "gl\0" "kok\0" "mni\0" "sd\0" "syr\0" "si\0"
    "chr\0" "iu\0" "am\0" "tzm\0" "ks\0" "ne\0" "fy\0" "ps\0" "fil\0" "dv\0" "bin\0" "ff\0" "ha\0"
    "yo\0" "quz\0" "nso\0" "ba\0" "lb\0" "kl\0" "ig\0" "kr\0" "om\0" "ti\0" "gn\0" "haw\0" "la\0"
    "so\0" "ii\0" "arn\0" "moh\0" "br\0" "ug\0" "mi\0" "oc\0" "co\0" "gsw\0" "sah\0" "quc\0" "rw\0"
    "wo\0" "prs\0" "gd\0" "ku\0" "ar-SA\0" "bg-BG\0" "ca-ES\0" "zh-TW\0" "cs-CZ\0" "da-DK\0"
    "de-DE\0" "el-GR\0" "en-US\0" "es-ES_tradnl\0" "fi-FI\0" "fr-FR\0" "he-IL\0" "hu-HU\0" "is-IS\0"
    "it-IT\0" "ja-JP\0" "ko-KR\0" "nl-NL\0" "nb-NO\0" "pl-PL\0" "pt-BR\0" "rm-CH\0" "ro-RO\0"
    "ru-RU\0" "hr-HR\0" "sk-SK\0" "sq-AL\0" "sv-SE\0" "th-TH\0" "tr-TR\0" "ur-PK\0" "id-ID\0"
    "uk-UA\0" "be-BY\0" "sl-SI\0" "et-EE\0" "lv-LV\0" "lt-LT\0" "tg-Cyrl-TJ\0" "fa-IR\0" "vi-VN\0"
    "hy-AM\0" "az-Latn-AZ\0" "eu-ES\0" "hsb-DE\0" "mk-MK\0" "st-ZA\0" "ts-ZA\0" "tn-ZA\0" "ve-ZA\0"
    "xh-ZA\0" "zu-ZA\0" "af-ZA\0" "ka-GE\0" "fo-FO\0" "hi-IN\0" "mt-MT\0" "se-NO\0" "yi-001\0"
    "ms-MY\0" "kk-KZ\0" "ky-KG\0" "sw-KE\0" "tk-TM\0" "uz-Latn-UZ\0" "tt-RU\0" "bn-IN\0" "pa-IN\0"
    "gu-IN\0" "or-IN\0" "ta-IN\0" "te-IN\0" "kn-IN\0" "ml-IN\0" "as-IN\0" "mr-IN\0" "sa-IN\0"
    "mn-MN\0" "bo-CN\0" "cy-GB\0" "km-KH\0" "lo-LA\0" "my-MM\0" "gl-ES\0" "kok-IN\0" "mni-IN\0"
    "sd-Deva-IN\0" "syr-SY\0" "si-LK\0" "chr-Cher-US\0" "iu-Cans-CA\0" "am-ET\0" "ks-Arab\0"
    "ne-NP\0" "fy-NL\0" "ps-AF\0" "fil-PH\0" "dv-MV\0" "bin-NG\0" "ff-Latn-NG\0" "ha-Latn-NG\0"
    "yo-NG\0" "quz-BO\0" "nso-ZA\0" "ba-RU\0" "lb-LU\0" "kl-GL\0" "ig-NG\0" "kr-Latn-NG\0" "om-ET\0"
    "ti-ET\0" "gn-PY\0" "haw-US\0" "la-VA\0" "so-SO\0" "ii-CN\0" "arn-CL\0" "moh-CA\0" "br-FR\0"
    "ug-CN\0" "mi-NZ\0" "oc-FR\0" "co-FR\0" "gsw-FR\0" "sah-RU\0" "quc-Latn-GT\0" "rw-RW\0"
    "wo-SN\0" "prs-AF\0" "gd-GB\0" "ku-Arab-IQ\0" "ar-IQ\0" "ca-ES-valencia\0" "zh-CN\0" "de-CH\0"
    "en-GB\0" "es-MX\0" "fr-BE\0" "it-CH\0" "nl-BE\0" "nn-NO\0" "pt-PT\0" "ro-MD\0" "ru-MD\0"
    "sv-FI\0" "ur-IN\0" "az-Cyrl-AZ\0" "dsb-DE\0" "tn-BW\0" "se-SE\0" "ga-IE\0" "ms-BN\0"
    "uz-Cyrl-UZ\0" "bn-BD\0" "pa-Arab-PK\0" "ta-LK\0" "mn-Mong-CN\0" "sd-Arab-PK\0" "iu-Latn-CA\0"
    "tzm-Latn-DZ\0" "ks-Deva-IN\0" "ne-IN\0" "ff-Latn-SN\0" "quz-EC\0" "ti-ER\0" "ar-EG\0" "zh-HK\0"
    "de-AT\0" "en-AU\0" "es-ES\0" "fr-CA\0" "se-FI\0" "mn-Mong-MN\0" "dz-BT\0" "quz-PE\0" "ar-LY\0"
    "zh-SG\0" "de-LU\0" "en-CA\0" "es-GT\0" "fr-CH\0" "hr-BA\0" "smj-NO\0" "ar-DZ\0" "zh-MO\0"
    "de-LI\0" "en-NZ\0" "es-CR\0" "fr-LU\0" "bs-Latn-BA\0" "smj-SE\0" "ar-MA\0" "en-IE\0" "es-PA\0"
    "fr-MC\0" "sr-Latn-BA\0" "sma-NO\0" "ar-TN\0" "en-ZA\0" "es-DO\0" "fr-029\0" "sr-Cyrl-BA\0"
    "sma-SE\0" "ar-OM\0" "en-JM\0" "es-VE\0" "fr-RE\0" "bs-Cyrl-BA\0" "sms-FI\0" "ar-YE\0"
    "en-029\0" "es-CO\0" "fr-CD\0" "sr-Latn-RS\0" "smn-FI\0" "ar-SY\0" "en-BZ\0" "es-PE\0" "fr-SN\0"
    "sr-Cyrl-RS\0" "ar-JO\0" "en-TT\0" "es-AR\0" "fr-CM\0" "sr-Latn-ME\0" "ar-LB\0" "en-ZW\0"
    "es-EC\0" "fr-CI\0" "sr-Cyrl-ME\0" "ar-KW\0" "en-PH\0" "es-CL\0" "fr-ML\0" "ar-AE\0" "en-ID\0"
    "es-UY\0" "fr-MA\0" "ar-BH\0" "en-HK\0" "es-PY\0" "fr-HT\0" "ar-QA\0" "en-IN\0" "es-BO\0"
    "en-MY\0" "es-SV\0" "en-SG\0" "es-HN\0" "en-AE\0" "es-NI\0" "es-PR\0" "es-US\0" "es-419\0"
    "es-CU\0" "bs-Cyrl\0" "bs-Latn\0" "sr-Cyrl\0" "sr-Latn\0" "smn\0" "az-Cyrl\0" "sms\0" "zh\0"
    "nn\0" "bs\0" "az-Latn\0" "sma\0" "uz-Cyrl\0" "mn-Cyrl\0" "iu-Cans\0" "zh-Hant\0" "nb\0" "sr\0"
    "tg-Cyrl\0" "dsb\0" "smj\0" "uz-Latn\0" "pa-Arab\0" "mn-Mong\0" "sd-Arab\0" "chr-Cher\0"
    "iu-Latn\0" "tzm-Latn\0" "ff-Latn\0" "ha-Latn\0" "quc-Latn\0" "ku-Arab\0" "x-IV_mathan\0"
    "de-DE_phoneb\0" "hu-HU_technl\0" "ka-GE_modern\0" "zh-CN_stroke\0" "zh-SG_stroke\0"
    "zh-MO_stroke\0" "zh-TW_pronun\0" "zh-TW_radstr\0" "ja-JP_radstr\0" "zh-HK_radstr\0"
    "zh-MO_radstr\0" "zh-CN_phoneb\0" "zh-SG_phoneb\0";
template <typename T>
const Samples Data<T>::sampleIndex[] = {
    {0, 0}, {0, 6}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 2}, {8, 6}, {14, 0}, {14, 0}, {14, 0},
    {14, 0}, {14, 1}, {15, 7}, {22, 0}, {22, 0}, {22, 0}, {22, 0}, {22, 3}, {25, 6}, {31, 0},
    {31, 0}, {31, 0}, {31, 0}, {31, 10}, {41, 7}, {48, 0}, {48, 0}, {48, 0}, {48, 0}, {48, 15},
    {63, 10}, {73, 0}, {73, 0}, {73, 0}, {73, 0}, {73, 10}, {83, 4}, {87, 11}, {98, 0}, {98, 0},
    {98, 0}, {98, 1}, {99, 6}, {105, 1}, {106, 0}, {106, 0}, {106, 0}, {106, 1}, {107, 7}, {114, 0},
    {114, 1}, {115, 0}, {115, 0}, {115, 2}, {117, 6}, {123, 0}, {123, 0}, {123, 1}, {124, 0},
    {124, 1}, {125, 6}, {131, 0}, {131, 0}, {131, 4}, {135, 0}, {135, 10}, {145, 7}, {152, 0},
    {152, 0}, {152, 8}, {160, 0}, {160, 2}, {162, 5}, {167, 0}, {167, 0}, {167, 0}, {167, 1},
    {168, 1}, {169, 6}, {175, 0}, {175, 0}, {175, 0}, {175, 1}, {176, 2}, {178, 7}, {185, 0},
    {185, 2}, {187, 2}, {189, 0}, {189, 9}, {198, 7}, {205, 0}, {205, 9}, {214, 17}, {231, 0},
    {231, 1}, {232, 4}, {236, 0}, {236, 1}, {237, 0}, {237, 13}, {250, 1}, {251, 7}, {258, 0},
    {258, 0}, {258, 1}, {259, 0}, {259, 1}, {260, 0}, {260, 0}, {260, 0}, {260, 8}, {268, 7},
    {275, 10}, {285, 0}, {285, 0}, {285, 0}, {285, 8}, {293, 7}, {300, 10}, {310, 11}, {321, 0},
    {321, 0}, {321, 4}, {325, 0}, {325, 1}, {326, 6}, {332, 0}, {332, 0}, {332, 4}, {336, 3},
    {339, 9}, {348, 7}, {355, 0}, {355, 9}, {364, 14}, {378, 1}, {379, 1}, {380, 7}, {387, 0},
    {387, 1}, {388, 1}, {389, 1}, {390, 10}, {400, 5}, {405, 0}, {405, 10}, {415, 12}, {427, 0},
    {427, 1}, {428, 4}, {432, 1}, {433, 11}, {444, 9}, {453, 9}, {462, 1}, {463, 10}, {473, 1},
    {474, 1}, {475, 3}, {478, 3}, {481, 1}, {482, 8}, {490, 1}, {491, 1}, {492, 1}, {493, 1},
};
template <typename T>
const PluralSampleRange Data<T>::samples[] = {
    {0, 15}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000}, {0, 0},
    {1, 1}, {2, 17}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000},
    {1, 1}, {0, 0}, {2, 16}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000},
    {1000000, 1000000}, {0, 0}, {1, 1}, {11, 24}, {2, 10}, {100, 106}, {1000, 1000}, {10000, 10000},
    {100000, 100000}, {1000000, 1000000}, {1, 1}, {21, 21}, {31, 31}, {41, 41}, {51, 51}, {61, 61},
    {71, 71}, {81, 81}, {101, 101}, {1001, 1001}, {0, 0}, {2, 16}, {100, 100}, {1000, 1000},
    {10000, 10000}, {100000, 100000}, {1000000, 1000000}, {0, 3}, {5, 5}, {7, 7}, {8, 8}, {10, 13},
    {15, 15}, {17, 17}, {18, 18}, {20, 20}, {21, 21}, {100, 100}, {1000, 1000}, {10000, 10000},
    {100000, 100000}, {1000000, 1000000}, {4, 4}, {6, 6}, {9, 9}, {14, 14}, {16, 16}, {19, 19},
    {24, 24}, {26, 26}, {104, 104}, {1004, 1004}, {1, 1}, {21, 21}, {31, 31}, {41, 41}, {51, 51},
    {61, 61}, {71, 71}, {81, 81}, {101, 101}, {1001, 1001}, {2, 9}, {22, 29}, {102, 102},
    {1002, 1002}, {0, 0}, {10, 20}, {30, 30}, {40, 40}, {50, 50}, {60, 60}, {100, 100},
    {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000}, {1, 1}, {2, 17}, {100, 100},
    {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000}, {0, 0}, {1, 1}, {0, 0},
    {3, 17}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000}, {2, 2},
    {0, 0}, {1, 1}, {11, 26}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000},
    {1000000, 1000000}, {2, 10}, {1, 1}, {20, 35}, {100, 100}, {1000, 1000}, {10000, 10000},
    {100000, 100000}, {1000000, 1000000}, {0, 0}, {2, 16}, {102, 102}, {1002, 1002}, {1, 1},
    {21, 21}, {31, 31}, {41, 41}, {51, 51}, {61, 61}, {71, 71}, {81, 81}, {101, 101}, {1001, 1001},
    {0, 0}, {5, 19}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000},
    {2, 4}, {22, 24}, {32, 34}, {42, 44}, {52, 54}, {62, 62}, {102, 102}, {1002, 1002}, {0, 0},
    {1, 1}, {2, 17}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000},
    {1, 1}, {0, 0}, {2, 16}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000},
    {1000000, 1000000}, {1, 1}, {11, 11}, {0, 0}, {20, 34}, {100, 100}, {1000, 1000},
    {10000, 10000}, {100000, 100000}, {1000000, 1000000}, {2, 2}, {12, 12}, {3, 10}, {13, 19},
    {1, 1}, {101, 101}, {201, 201}, {301, 301}, {401, 401}, {501, 501}, {601, 601}, {701, 701},
    {1001, 1001}, {0, 0}, {5, 19}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000},
    {1000000, 1000000}, {2, 2}, {102, 102}, {202, 202}, {302, 302}, {402, 402}, {502, 502},
    {602, 602}, {702, 702}, {1002, 1002}, {3, 3}, {4, 4}, {103, 103}, {104, 104}, {203, 203},
    {204, 204}, {303, 303}, {304, 304}, {403, 403}, {404, 404}, {503, 503}, {504, 504}, {603, 603},
    {604, 604}, {703, 703}, {704, 704}, {1003, 1003}, {1, 1}, {0, 0}, {3, 17}, {101, 101},
    {1001, 1001}, {2, 2}, {20, 20}, {30, 30}, {40, 40}, {50, 50}, {60, 60}, {70, 70}, {80, 80},
    {90, 90}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000},
    {1, 1}, {0, 0}, {5, 19}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000},
    {1000000, 1000000}, {2, 4}, {1, 1}, {2, 4}, {22, 24}, {32, 34}, {42, 44}, {52, 54}, {62, 62},
    {102, 102}, {1002, 1002}, {0, 0}, {5, 19}, {100, 100}, {1000, 1000}, {10000, 10000},
    {100000, 100000}, {1000000, 1000000}, {1, 1}, {21, 21}, {31, 31}, {41, 41}, {51, 51}, {61, 61},
    {71, 71}, {81, 81}, {101, 101}, {1001, 1001}, {2, 4}, {22, 24}, {32, 34}, {42, 44}, {52, 54},
    {62, 62}, {102, 102}, {1002, 1002}, {0, 0}, {5, 19}, {100, 100}, {1000, 1000}, {10000, 10000},
    {100000, 100000}, {1000000, 1000000}, {1, 1}, {21, 21}, {31, 31}, {41, 41}, {51, 51}, {61, 61},
    {71, 71}, {81, 81}, {101, 101}, {1001, 1001}, {0, 0}, {10, 20}, {30, 30}, {40, 40}, {50, 50},
    {60, 60}, {100, 100}, {1000, 1000}, {10000, 10000}, {100000, 100000}, {1000000, 1000000},
    {2, 9}, {22, 29}, {102, 102}, {1002, 1002}, {1, 1}, {20, 35}, {100, 100}, {1000, 1000},
    {10000, 10000}, {100000, 100000}, {1000000, 1000000}, {0, 0}, {2, 10}, {102, 107}, {1002, 1002},
    {11, 19}, {111, 117}, {1011, 1011}, {1, 1}, {21, 21}, {31, 31}, {41, 41}, {51, 51}, {61, 61},
    {81, 81}, {101, 101}, {1001, 1001}, {0, 0}, {5, 8}, {10, 20}, {100, 100}, {1000, 1000},
    {10000, 10000}, {100000, 100000}, {2, 2}, {22, 22}, {32, 32}, {42, 42}, {52, 52}, {62, 62},
    {82, 82}, {102, 102}, {1002, 1002}, {3, 3}, {4, 4}, {9, 9}, {23, 23}, {24, 24}, {29, 29},
    {33, 33}, {34, 34}, {39, 39}, {43, 43}, {44, 44}, {49, 49}, {103, 103}, {1003, 1003},
    {1000000, 1000000}, {1, 1}, {0, 0}, {11, 25}, {100, 100}, {1000, 1000}, {10000, 10000},
    {100000, 100000}, {1000000, 1000000}, {2, 2}, {3, 6}, {7, 10}, {1, 1}, {11, 11}, {21, 21},
    {31, 31}, {41, 41}, {51, 51}, {61, 61}, {71, 71}, {101, 101}, {1001, 1001}, {3, 10}, {13, 19},
    {23, 23}, {103, 103}, {1003, 1003}, {2, 2}, {12, 12}, {22, 22}, {32, 32}, {42, 42}, {52, 52},
    {62, 62}, {72, 72}, {102, 102}, {1002, 1002}, {0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80},
    {100, 100}, {120, 120}, {140, 140}, {1000, 1000}, {10000, 10000}, {100000, 100000},
    {1000000, 1000000}, {1, 1}, {4, 19}, {100, 100}, {1004, 1004}, {1000000, 1000000}, {0, 0},
    {2, 2}, {22, 22}, {42, 42}, {62, 62}, {82, 82}, {102, 102}, {122, 122}, {142, 142},
    {1000, 1000}, {10000, 10000}, {100000, 100000}, {3, 3}, {23, 23}, {43, 43}, {63, 63}, {83, 83},
    {103, 103}, {123, 123}, {143, 143}, {1003, 1003}, {21, 21}, {41, 41}, {61, 61}, {81, 81},
    {101, 101}, {121, 121}, {141, 141}, {161, 161}, {1001, 1001}, {1, 1}, {100, 102}, {200, 202},
    {300, 302}, {400, 402}, {500, 502}, {600, 600}, {1000, 1000}, {10000, 10000}, {100000, 100000},
    {1000000, 1000000}, {0, 0}, {2, 2}, {3, 10}, {103, 110}, {1003, 1003}, {11, 26}, {111, 111},
    {1011, 1011}, {1, 1}, {4, 4}, {5, 5}, {7, 20}, {100, 100}, {1000, 1000}, {10000, 10000},
    {100000, 100000}, {1000000, 1000000}, {0, 0}, {2, 2}, {3, 3}, {6, 6},
};

}  // namespace plural_detail
}  // namespace qvr
// @generated-end

namespace qvr {
namespace plural_detail {

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the first `length` characters of `name` ('-' read as '_', ASCII
// case ignored) with the zero-terminated table name `known`.
inline int CompareLocale(const char *name, size_t length, const char *known) {
    for (size_t i = 0;; ++i) {
        const int a = i < length ? static_cast<unsigned char>(Lower(name[i] == '-' ? '_' : name[i])) : 0;
        const int b = static_cast<unsigned char>(known[i]);
        if (a != b || a == 0) return a - b;
    }
}

inline int FindLocale(const char *name, size_t length) {
    unsigned low = 0, high = Data<>::localeCount;
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        const int order = CompareLocale(name, length, Data<>::localeNames + Data<>::locales[mid].name);
        if (order == 0) return Data<>::locales[mid].ruleSet;
        if (order < 0) high = mid;
        else low = mid + 1;
    }
    return -1;
}

}  // namespace plural_detail

// ---- Rule sets ---------------------------------------------------------------
// Languages whose rules agree for every whole number share a rule set; rule
// set 0 is CLDR's root ("other" only).

inline unsigned PluralRuleSetCount() { return plural_detail::Data<>::ruleSetCount; }

// The rule set of a locale name: CLDR's ("pt_PT", "sr_Latn"), BCP 47 or
// Windows' ("sr-Latn-RS", "de-DE_phoneb") or POSIX's ("ru_RU.UTF-8"), in any
// case; cut back subtag by subtag until one has rules. 0 when none has, for
// a null name too.
inline unsigned PluralRuleSetOfLocale(const char *name) {
    if (name == 0) return 0;
    size_t length = 0;
    while (name[length] != 0 && name[length] != '.' && name[length] != '@') ++length;
    while (length > 0) {
        const int found = plural_detail::FindLocale(name, length);
        if (found >= 0) return static_cast<unsigned>(found);
        while (length > 0 && name[length - 1] != '-' && name[length - 1] != '_') --length;
        if (length > 0) --length;
    }
    return 0;
}

// The rule set of a Windows language ID.
inline unsigned PluralRuleSetOf(uint32_t languageId) {
    typedef plural_detail::Data<> D;
    unsigned low = 0, high = D::idCount;
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        const uint32_t id = D::ids[mid] >> 8;
        if (id == languageId) return D::ids[mid] & 0xFF;
        if (id < languageId) low = mid + 1;
        else high = mid;
    }
    return 0;
}

// The category `count` takes in rule set `ruleSet` ("other" for a rule set
// that does not exist).
inline PluralCategory PluralCategoryIn(unsigned ruleSet, uint64_t count) {
    typedef plural_detail::Data<> D;
    if (ruleSet >= D::ruleSetCount) return PluralCategory::other;
    const uint32_t *p = D::code + D::ruleSets[ruleSet].code;
    for (unsigned clause = 0; clause < D::ruleSets[ruleSet].clauses; ++clause) {
        const uint32_t head = *p++;
        bool holds = true;
        for (uint32_t relation = 0; relation < (head & 0xFF); ++relation) {
            const uint32_t flags = *p++;
            const uint32_t modulus = *p++;
            const uint64_t value = modulus != 0 ? count % modulus : count;
            bool inside = false;
            for (uint32_t range = 0; range < (flags & 0xFFFF); ++range, p += 2)
                if (value >= p[0] && value <= p[1]) inside = true;
            if (inside == ((flags >> 16) != 0)) holds = false;
        }
        if (holds) return static_cast<PluralCategory>(head >> 8);
    }
    return PluralCategory::other;
}

inline PluralCategorySet PluralCategoriesIn(unsigned ruleSet) {
    typedef plural_detail::Data<> D;
    return ruleSet < D::ruleSetCount ? D::ruleSets[ruleSet].categories : PluralBit(PluralCategory::other);
}

// gettext's header value for the rule set: "nplurals=N; plural=EXPR;", its
// forms numbered in CLDR order.
inline const char *PluralFormsIn(unsigned ruleSet) {
    typedef plural_detail::Data<> D;
    return D::forms + D::ruleSets[ruleSet < D::ruleSetCount ? ruleSet : 0].forms;
}

// CLDR's @integer samples of `category` in the rule set: the number of runs,
// with *ranges pointing at the first (0 runs for a category outside the set).
inline size_t PluralSamplesIn(unsigned ruleSet, PluralCategory category, const PluralSampleRange **ranges) {
    typedef plural_detail::Data<> D;
    if (ruleSet >= D::ruleSetCount || PluralSlot(category) >= kPluralCategoryCount) return 0;
    const plural_detail::Samples &s = D::sampleIndex[ruleSet * kPluralCategoryCount + PluralSlot(category)];
    *ranges = D::samples + s.first;
    return s.count;
}

// ---- By language ID ----------------------------------------------------------

inline PluralCategory PluralCategoryFor(uint32_t languageId, uint64_t count) {
    return PluralCategoryIn(PluralRuleSetOf(languageId), count);
}

inline PluralCategorySet PluralCategoriesFor(uint32_t languageId) {
    return PluralCategoriesIn(PluralRuleSetOf(languageId));
}

inline const char *PluralFormsFor(uint32_t languageId) { return PluralFormsIn(PluralRuleSetOf(languageId)); }

// The locale name Windows gives the ID (LCIDToLocaleName, neutral names
// allowed: "de-DE" for 1031, "de" for 7, "sr-Latn-RS" for 9242), the one
// the rules above are found by; "" for an ID that names no locale and for
// those that stand for the running system's choice.
inline const char *LocaleNameOf(uint32_t languageId) {
    typedef plural_detail::Data<> D;
    unsigned low = 0, high = D::idNameCount;
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        const uint32_t id = D::idNames[2 * mid];
        if (id == languageId) return D::idNameText + D::idNames[2 * mid + 1];
        if (id < languageId) low = mid + 1;
        else high = mid;
    }
    return "";
}

}  // namespace qvr


#endif /* QVRLANGW_PLURAL_H */
