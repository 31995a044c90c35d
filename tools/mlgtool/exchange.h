// One language of a table as the units of a translation exchange file (PO;
// the same rules serve any other file format): what an export carries of
// each text, and how the units of a file that comes back are matched to the
// texts and taken.
#ifndef MLGTOOL_EXCHANGE_H
#define MLGTOOL_EXCHANGE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diag.h"
#include "QVRlangW_plural.h"
#include "text_table.h"
#include "translation_state.h"

namespace mlgtool {

// What an export carries of one text of the reference.
struct ExportUnit {
    uint16_t number = 0;
    const TextInfo *info = nullptr;          // key, note; nullptr when the source has none
    FormatChoice format;                     // declared or detected
    std::u16string source;                   // the reference text
    std::optional<std::u16string> target;    // the translation; nothing when there is none
    // A translation made from another reference text; `previous` is that
    // text when known. Only against position 0, where the records are.
    bool stale = false;
    std::optional<std::u16string> previous;
    // A plural text (plural_texts.h), its first number being `number`:
    // `source` is the reference's "one" form, `sourcePlural` its "other"
    // form, and `forms` the language's forms in gettext's order (its
    // categories in CLDR's order: zero, one, two, few, many, other), each
    // nothing where the language lacks it; `target` is unused then.
    bool plural = false;
    std::u16string sourcePlural;
    std::vector<std::optional<std::u16string>> forms;
    qvr::PluralCategorySet categories = 0;  // the language's, which `forms` follow
};

// One unit per text of `reference`, by number, to `visit` one at a time
// (a unit and what it holds live for the call); a plural text is one unit,
// with the forms of the categories of the position's language (by its ID in
// `ini`; without, one and other). Positions must exist.
void ForEachExportUnit(const TextTable &table, size_t position, size_t reference,
                       const std::function<void(ExportUnit &unit)> &visit, const IniConfig *ini = nullptr);


// Whether a text holds what no exchange file carries: a zero code unit or
// an unpaired surrogate.
bool HasNulOrLoneSurrogate(const std::u16string &text);

// One unit of a file that comes back.
struct IncomingUnit {
    size_t line = 0;                      // where it starts in the file (0: unknown)
    std::optional<uint16_t> number;       // the text the file names (an mlgtool export)
    std::optional<std::string> context;   // a context such as PO's msgctxt
    std::string source;                   // the reference text it translates (UTF-8)
    std::string target;                   // the translation (UTF-8); empty: untranslated
    bool fuzzy = false;                   // marked as needing review
    std::optional<std::string> previousSource;  // fuzzy: the reference text it was made from
    std::optional<TextFormat> format;     // the format the file declares for it (PO flags)
    // A unit with plural forms: the reference's plural (msgid_plural) and
    // the translations by the file's form number (msgstr[i]), which
    // ImportSettings::formOf maps to categories; `target` is unused then.
    bool plural = false;
    std::string sourcePlural;
    std::vector<std::string> forms;
    bool formsByIndex = false;  // a reader's own: `forms` by gettext's form number, not yet by slot (XLIFF 1.2)
};

struct ImportSettings {
    size_t position = 0;     // the language to fill
    size_t reference = 0;    // the position whose texts the sources are
    bool useFuzzy = false;   // take fuzzy units as finished translations
    // The target records what each translation was made from (a CSV
    // source). Without, fuzzy units are left out (unless useFuzzy) and units
    // made from another reference text are taken with a warning.
    bool keepStates = true;
    bool verbose = false;    // a note for each unit that matches no text
    // Match only the units that name their number; the others are left out
    // and counted.
    bool numbersOnly = false;
    // Declare the formats the units carry for the texts they fill whose
    // source declares none (a migration; the target keeps states).
    bool carryFormats = false;
    // The file names this other project: refuse it when fewer than a
    // quarter of its units match a text.
    std::optional<std::string> otherProject;
    // The file's form number of each category of the language, for units
    // with plural forms (plural_texts.h); without, plural units are left out.
    std::map<qvr::PluralCategory, unsigned> formOf;
};

struct ImportReport {
    size_t units = 0;         // units of the file
    size_t taken = 0;         // units whose translation went in
    size_t texts = 0;         // texts written (a unit may fill several)
    size_t stale = 0;         // of those, taken as stale
    size_t untranslated = 0;  // matched units without a translation
    size_t ambiguous = 0;     // units left out because the match was not clear
    size_t unmatched = 0;     // units that match no text
    size_t otherContext = 0;  // units whose text the table has only in other contexts
    size_t plural = 0;        // units with plural forms for a text without them, left out
    size_t notPlural = 0;     // units without plural forms for a plural text, left out
    size_t fuzzyLeftOut = 0;  // fuzzy units a target without states could not take
    size_t withoutNumber = 0; // units left out for naming no number (numbersOnly)
    size_t formats = 0;       // texts given the format their unit declares
    size_t stillMissing = 0;  // reference texts without a translation afterwards
};

// Matches `units` to the texts of `table` and puts their translations into
// `settings.position`.
//
// A unit that names its number is that text; two units naming one number
// are an error naming both lines. Any other unit is matched by its context
// against the source's keys, then by its context and its source together
// against the contexts and reference texts of the texts left (a unit
// without context fits the texts without one; never a text of another
// context): a text no other unit claims takes it; units that claim one text
// with different translations are ambiguous and left out (each reported
// with its line). One unit may fill several texts of the same reference
// text, unless the target already translates those texts differently (then
// it is ambiguous too). A unit with plural forms fills the forms of a plural
// text (plural_texts.h) by `settings.formOf`, one without fills an ordinary
// text; one of either kind that meets a text of the other is reported and
// left out.
//
// A file that is not a translation of this table is refused before anything
// changes (ToolError): when fewer than half of the units that name numbers
// carry the reference text (or the recorded one) of their text, or when no
// unit of a file without numbers matches any text.
//
// With keepStates, each translation taken records the source it was made
// from (fuzzy ones the previous source, or "" when none is known, so that
// they stay stale). Records are kept against position 0 only: with another
// reference the records of the texts filled are dropped.
ImportReport ImportUnits(TextTable &table, const std::vector<IncomingUnit> &units, const ImportSettings &settings,
                         const std::string &file, Diagnostics &diagnostics);

// "12 of 15 entries taken (13 texts, 2 of them stale), 1 ambiguous, ...".
std::string DescribeImport(const ImportReport &report);

// ImportUnits, then its summary as a note on `file` that names the language
// ("position 1 (Deutsch): 12 of 15 entries taken ...").
ImportReport ImportUnitsAndNote(TextTable &table, const std::vector<IncomingUnit> &units,
                                const ImportSettings &settings, const std::string &file, Diagnostics &diagnostics);

}  // namespace mlgtool

#endif
