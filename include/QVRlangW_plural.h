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

}  // namespace qvr


#endif /* QVRLANGW_PLURAL_H */
