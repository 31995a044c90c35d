// Plural texts of a catalog, and gettext's plural expressions.
//
// A text with plural forms takes six consecutive numbers F ... F+5, one per
// CLDR category at its slot (QVRlangW_plural.h: one 0, other 1, zero 2,
// two 3, few 4, many 5). In the CSV source the "plural" column names the
// category of each of its rows; a plural text begins at its "one" row,
// rows exist only for the slots some language uses, and no other text may
// have a number in F ... F+5 (text_table.cpp checks all of it as it reads).
//
// A language's categories come from its ID in the INI file; without an INI
// file a language is taken to have "one" and "other", the two most
// languages have.
//
// gettext names the forms of a language by number (msgstr[i]) and chooses
// one by the C expression of the PO header's Plural-Forms ("nplurals=3;
// plural=n%10==1 && n%100!=11 ? 0 : ..."). An import does not trust that
// expression to be CLDR's: it evaluates it on CLDR's sample counts of each
// category and takes msgstr[i] for the category whose samples give i. Files
// whose expression disagrees with CLDR (gettext's own table does, by design,
// for French, Spanish, Italian and Portuguese whole millions, and for Irish,
// Hebrew, Latvian and Romanian) still come in, with a warning that names the
// counts where the two differ.
#ifndef MLGTOOL_PLURAL_TEXTS_H
#define MLGTOOL_PLURAL_TEXTS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QVRlangW_plural.h"
#include "fallback.h"
#include "ini_file.h"
#include "placeholders.h"
#include "text_table.h"

namespace mlgtool {

// The plural texts of a table: F -> the slots it has rows for (bit per slot).
std::map<uint16_t, qvr::PluralCategorySet> PluralTextsOf(const TextTable &table);

// Whether `number` is a form of a plural text of `table`: its first number
// and category.
bool PluralFormOf(const TextTable &table, uint16_t number, uint16_t *first, qvr::PluralCategory *category);

// The language ID whose plural rules position `p` follows: its ID in `ini`,
// else English's (one and other).
uint32_t PluralIdOfPosition(const IniConfig *ini, size_t position);

// PluralFormOf for every number at once: the slot of each number that is a
// form of a plural text, -1 for the others; empty for a table without
// plural texts.
std::vector<int8_t> PluralSlotsOf(const TextTable &table);

// The categories of position `p`, by PluralIdOfPosition.
qvr::PluralCategorySet CategoriesOfPosition(const IniConfig *ini, size_t position);

// What PlanFill needs to fill plural texts form by form: their first
// numbers and every position's categories (CategoriesOfPosition).
PluralForms PluralFormsOf(const TextTable &table, const IniConfig *ini);

// "one, few, many".
std::string CategoryList(qvr::PluralCategorySet set);

// The first of CLDR's sample counts of `category` in `languageId`'s rules
// ("2" for Russian few); "" for a category outside its set.
std::string SampleCount(uint32_t languageId, qvr::PluralCategory category);

// Whether `category` is taken by one count alone in the rules of
// `languageId` (English "one": 1; Arabic "two": 2; not Russian "one": 1, 21,
// 31, ...): then a form may leave out the count, as msgfmt -c allows.
bool PluralCategoryTakesOneCount(uint32_t languageId, qvr::PluralCategory category);

// The leeway of such a form against the reference text: it may leave out
// the reference's arguments that can be the count (integer conversions, and
// every argument of a format without types).
PlaceholderLeeway CountLeeway(std::u16string_view reference, TextFormat format);

// A gettext plural expression, parsed once and evaluated for counts as
// gettext does (unsigned long arithmetic, C's operators and precedence).
class PluralExpression {
  public:
    static constexpr size_t kMaxPluralExpression = 4096;
    // nullptr and `error` set ("a ')' is missing at column 12") for text
    // that does not parse.
    static std::unique_ptr<PluralExpression> Parse(const std::string &text, std::string &error);
    ~PluralExpression();
    // The form number for `n`; false when the expression divides by zero.
    bool Evaluate(uint64_t n, uint64_t &form) const;

    struct Node;

  private:
    explicit PluralExpression(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
};

// A PO file's Plural-Forms, parsed: "nplurals=N; plural=EXPR;".
struct PoPluralForms {
    unsigned nplurals = 0;
    std::unique_ptr<PluralExpression> plural;
};

// Parses a Plural-Forms value; ToolError naming `file` and `line` for one
// that does not parse, or whose nplurals is not 1 to 100.
PoPluralForms ParsePoPluralForms(const std::string &value, const std::string &file, size_t line);

// Which msgstr[i] stands for each category of a language, found by CLDR's
// samples, and where the file's expression and CLDR's rule differ.
struct PluralFormMap {
    std::map<qvr::PluralCategory, unsigned> formOf;  // category -> msgstr index
    std::string disagreement;                        // "" when the two agree
};

// The map of `forms` for the language of `languageId` (its CLDR rules).
// ToolError naming `file` and `line` when a sample count takes a form of
// nplurals or above, or divides by zero.
PluralFormMap MapPluralForms(const PoPluralForms &forms, uint32_t languageId, const std::string &file, size_t line);

}  // namespace mlgtool

#endif
