/*
 * Measures the translations of a table against its reference texts, those of position 0, and picks
 * the placeholder format and accelerator that checks of a text go by. StatusOf judges one
 * translation by comparing its recorded source with the reference text at the number
 * ReferenceNumberOf gives; StatsOf applies it to a whole language. A form of a plural text that
 * the reference lacks falls back to the "other" form at F+1, both for staleness and for the
 * format. Nothing here changes the table or keeps state between calls.
 */
#include "translation_state.h"

#include "plural_texts.h"

namespace mlgtool {

TranslationStatus StatusOf(const TextTable &table, size_t position, uint16_t number) {
    TranslationStatus s;
    if (position >= table.languages.size()) return s;
    const TableLanguage &lang = table.languages[position];
    auto text = lang.texts.find(number);
    if (text == lang.texts.end()) return s;
    // From here on the text exists, so each early return below means Current; Stale needs both a
    // reference text and a record that differs from it.
    s.state = TranslationState::Current;
    if (position == 0 || table.languages.empty()) return s;
    const auto &ref = table.languages[0].texts;
    auto r = ref.find(ReferenceNumberOf(table, number));
    auto from = lang.madeFrom.find(number);
    if (r == ref.end() || from == lang.madeFrom.end() || from->second == r->second.text) return s;
    s.state = TranslationState::Stale;
    std::u16string previous = from->second;
    // An empty record still makes the text stale, but previous stays unset, so callers must not
    // take Stale to mean that there is an old text to show.
    if (!previous.empty()) s.previous = std::move(previous);
    return s;
}

uint16_t ReferenceNumberOf(const TextTable &table, uint16_t number) {
    // A form of a plural text that the reference has no text for (Russian
    // "few") is made from the reference's "other" form.
    uint16_t first = 0;
    qvr::PluralCategory category;
    if (!table.languages.empty() && !table.languages[0].texts.count(number) &&
        PluralFormOf(table, number, &first, &category) && first < 65535)
        return static_cast<uint16_t>(first + 1);
    return number;
}

// The subtraction cannot wrap, since StatsOf counts a reference number as missing or as stale, not
// both. With 10 reference texts, 2 missing and 1 stale the share is 0.7.
double LanguageStats::TranslatedShare() const {
    if (reference == 0) return 1.0;
    return static_cast<double>(reference - missing - stale) / static_cast<double>(reference);
}

LanguageStats StatsOf(const TextTable &table, size_t position, const IniConfig *ini, const std::bitset<65536> *own,
                      const std::bitset<65536> *referenceOwn) {
    LanguageStats st;
    if (position >= table.languages.size()) return st;
    const TableLanguage &lang = table.languages[position];
    const auto &ref = table.languages[0].texts;
    auto has = [&](uint16_t number) { return own ? own->test(number) : lang.texts.count(number) != 0; };
    auto inReference = [&](uint16_t number) {
        return ref.count(number) != 0 && (!referenceOwn || referenceOwn->test(number));
    };
    st.texts = own ? own->count() : lang.texts.size();
    st.tracked = lang.tracked || !lang.madeFrom.empty();
    auto count = [&](uint16_t number) {
        ++st.reference;
        if (!has(number)) ++st.missing;
        else if (StatusOf(table, position, number).state == TranslationState::Stale) ++st.stale;
    };
    // With the languages' IDs, a plural text counts the forms of the
    // language's categories, whichever of them the reference has.
    const bool byCategories = ini && table.hasPlurals;
    uint16_t first = 0;
    qvr::PluralCategory category;
    // Rows of plural texts are left out when counting by categories, because the loop below counts
    // those texts form by form; counting them here too would count them twice.
    for (const auto &r : ref)
        if (inReference(r.first) && !(byCategories && PluralFormOf(table, r.first, &first, &category)))
            count(r.first);
    if (byCategories) {
        const qvr::PluralCategorySet set = CategoriesOfPosition(ini, position);
        for (const auto &t : PluralTextsOf(table)) {
            if (!inReference(t.first)) continue;
            // The sum is wider than 16 bits, so the bound is tested before the cast: for a text at
            // 65533, slot 3 gives 65536 and is skipped instead of wrapping to number 0.
            for (unsigned slot = 0; slot < qvr::kPluralCategoryCount; ++slot)
                if ((set & qvr::PluralBit(static_cast<qvr::PluralCategory>(slot))) && t.first + slot <= 65535)
                    count(static_cast<uint16_t>(t.first + slot));
        }
    }
    // A plural form that the reference lacks is not extra when counting by categories, even if its
    // category is not one of the language's. Filled texts are passed over.
    for (const auto &t : lang.texts)
        if (has(t.first))
            st.extra += inReference(t.first) || (byCategories && PluralFormOf(table, t.first, &first, &category)) ? 0 : 1;
    return st;
}

FormatChoice FormatOfText(const TextTable &table, uint16_t number) {
    FormatChoice c;
    const TextInfo *info = InfoOf(table, number);
    if (info && info->format) {
        c.format = *info->format;
        c.declared = true;
        return c;
    }
    if (table.languages.empty()) return c;
    auto r = table.languages[0].texts.find(number);
    uint16_t first = 0;
    qvr::PluralCategory category;
    if (r == table.languages[0].texts.end() && PluralFormOf(table, number, &first, &category)) {
        // A form the reference lacks takes the format of the text's "other" form.
        if (first < 65535 && number != first + 1) return FormatOfText(table, static_cast<uint16_t>(first + 1));
    }
    if (r == table.languages[0].texts.end()) return c;
    FormatGuess g = DetectFormat(r->second.text);
    c.format = g.format;
    c.evidence = g.evidence;
    return c;
}

std::string DescribeFormat(const FormatChoice &c) {
    std::string s = FormatName(c.format);
    if (!c.declared) s += c.evidence.empty() ? ", assumed" : ", assumed from \"" + c.evidence + "\"";
    if (c.inTranslation) s += " in the translation";
    return s;
}

FormatChoice FormatForComparison(const FormatChoice &choice, std::u16string_view translation) {
    // A declared "none" is kept, so placeholders in the translation are looked for only when the
    // reference's format was detected.
    if (choice.declared || choice.format != TextFormat::None) return choice;
    const FormatGuess g = DetectFormat(translation);
    if (g.format == TextFormat::None) return choice;
    FormatChoice c;
    c.format = g.format;
    c.evidence = g.evidence;
    c.inTranslation = true;
    return c;
}

char16_t AcceleratorOfText(const TextTable &table, uint16_t number, char16_t fallback) {
    const TextInfo *info = InfoOf(table, number);
    return info && info->accelerator ? *info->accelerator : fallback;
}

}  // namespace mlgtool
