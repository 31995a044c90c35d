// Where each translation of a table stands against the reference texts
// (position 0): missing, current or stale; the figures of a language; and
// the placeholder format of a text.
//
// A translation is stale when its language is tracked (text_table.h: the
// "<language>:from" column) and the recorded reference text it was made
// from differs from today's. A translation without a record counts as
// current: nothing says otherwise.
#ifndef MLGTOOL_TRANSLATION_STATE_H
#define MLGTOOL_TRANSLATION_STATE_H

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "placeholders.h"
#include "text_table.h"

namespace mlgtool {

enum class TranslationState { Missing, Current, Stale };

struct TranslationStatus {
    TranslationState state = TranslationState::Missing;
    // Stale: the reference text the translation was made from; nothing
    // when that is not known (an empty record).
    std::optional<std::u16string> previous;
};

// The status of text `number` in `position`. Position 0 and a number the
// reference lacks never give Stale (a form of a plural text that the
// reference lacks is compared with its "other" form).
TranslationStatus StatusOf(const TextTable &table, size_t position, uint16_t number);

// The number of the reference text a translation of `number` is made from:
// `number`, but for a form of a plural text that the reference has no text
// for, the reference's "other" form (F+1).
uint16_t ReferenceNumberOf(const TextTable &table, uint16_t number);

struct LanguageStats {
    size_t texts = 0;      // texts the language holds
    size_t reference = 0;  // texts of the reference (position 0)
    size_t missing = 0;    // numbers of the reference without a text here
    size_t stale = 0;      // translations made from another reference text
    size_t extra = 0;      // texts whose number the reference lacks
    bool tracked = false;  // the source records what each translation was made from
    // Current translations of reference numbers, as a share of the
    // reference (1 for an empty reference).
    double TranslatedShare() const;
};

// With `ini` (the languages' IDs), a plural text counts as the forms of the
// position's categories (plural_texts.h), not as the reference's rows.
// `own` and `referenceOwn`, when given, are the numbers whose texts are the
// position's and the reference's own, the others being filled from another
// language (fallback.h): a filled text counts as missing, never as there.
LanguageStats StatsOf(const TextTable &table, size_t position, const IniConfig *ini = nullptr,
                      const std::bitset<65536> *own = nullptr, const std::bitset<65536> *referenceOwn = nullptr);

struct FormatChoice {
    TextFormat format = TextFormat::None;
    bool declared = false;  // by the source's format column; else detected
    std::string evidence;   // detected: the placeholder that decided
    bool inTranslation = false;  // detected in the translation (the reference has no placeholder)
};

// The format of text `number`: the one the source declares, else the one
// DetectFormat finds in its reference text.
FormatChoice FormatOfText(const TextTable &table, uint16_t number);

// "printf" / "printf, assumed from \"%s\"" for messages.
std::string DescribeFormat(const FormatChoice &choice);

// The format to compare `translation` with its reference by: `choice`, or,
// where that was detected and found nothing, the format detected in the
// translation, so that a placeholder the translation adds to a text without
// one is found ("%d" in a translation of "Delete the file?").
FormatChoice FormatForComparison(const FormatChoice &choice, std::u16string_view translation);

// The accelerator marker of text `number`: the one the source declares, else
// `fallback`.
char16_t AcceleratorOfText(const TextTable &table, uint16_t number, char16_t fallback);

}  // namespace mlgtool

#endif
