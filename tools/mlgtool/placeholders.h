// The placeholders of a UI text, read by the format the text is written in.
//
// Formats (the names are those of the CSV source's "format" column):
//  - printf:   C printf: "%s", "%5.2f", "%ld", "%I64u", and positional
//              arguments "%2$s" (a translation may reorder "%s %d" as
//              "%2$d %1$s"). A blank flag is not taken, so that "50% off"
//              holds no placeholder. PO flag c-format.
//  - python:   Python %-formatting: "%(name)s", "%(count)d", "%s". PO flag
//              python-format.
//  - brace:    str.format / .NET composite formatting: "{0}", "{name}",
//              "{0:N2}", "{}"; "{{" and "}}" are literal braces. PO flag
//              python-brace-format.
//  - strftime: dates and times ("%Y-%m-%d", "%-e %B"): a translation may
//              choose other fields and another order, so it is not compared.
//  - numbered: FormatMessage and Qt style "%1" ... "%99", "%1!d!"; Qt's
//              "%L1" is argument 1 too (in the locale's digits).
//  - none:     no placeholders at all.
//
// A text without a declared format gets one by DetectFormat, which is
// conservative: a directive right before an ASCII letter ("%-encoding",
// "%dpx", "{Enter}") is no evidence by itself, so a text is taken for a
// format only by a placeholder that could hardly be anything else.
#ifndef MLGTOOL_PLACEHOLDERS_H
#define MLGTOOL_PLACEHOLDERS_H

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mlgtool {

enum class TextFormat { None, Printf, Python, Brace, Strftime, Numbered };

// "none", "printf", "python", "brace", "strftime", "numbered".
const char *FormatName(TextFormat format);
// The format of a name above (exactly as written), or nothing.
std::optional<TextFormat> ParseFormatName(std::string_view name);
// The gettext flag of a format ("c-format", "python-format",
// "python-brace-format"), or nullptr where gettext has none to check.
const char *PoFormatFlag(TextFormat format);

struct Placeholder {
    size_t begin = 0, length = 0;  // in code units of the text
    // The argument it takes: "1", "2", ... by position (printf and python
    // count unnumbered ones from 1, brace from 0 as Python does), or a name.
    std::string argument;
    // How it takes it, where the format says: printf and python give the
    // conversion with its length modifier, integer and floating kinds each
    // folded into one ("d", "u", "f", "ld", "s"); numbered gives the
    // FormatMessage type between '!'; the others "".
    std::string type;
    // Directly before an ASCII letter, and not positional: no evidence of the
    // format by itself (see DetectFormat).
    bool weak = false;
};

struct PlaceholderScan {
    std::vector<Placeholder> items;  // in text order; literal "%%", "{{", "}}" are not items
    // Why the text is no valid string of the format ("" when it is one):
    // numbered and unnumbered printf arguments mixed, for instance.
    std::string problem;
};

PlaceholderScan FindPlaceholders(std::u16string_view text, TextFormat format);

struct FormatGuess {
    TextFormat format = TextFormat::None;
    std::string evidence;  // the placeholder that decided, as UTF-8 ("" for none)
};

// The format a text is most likely in, by the first of these it holds: a
// named python placeholder "%(name)"; a strftime field no printf conversion
// has (%Y %y %m %H %M %b %B %U %W %V %Z %T %R %P, with the GNU flags); a
// printf conversion or a positional one; a numbered "%1"; a brace field that
// is a number or a lower-case name. Directives marked `weak` never decide.
FormatGuess DetectFormat(std::u16string_view text);

// What a translation may do that is no finding: leave out the arguments in
// `mayOmit` ("1", "count"), as the singular form of a text with plural
// forms may leave out its count ("Один файл").
struct PlaceholderLeeway {
    std::set<std::string> mayOmit;
};

// What differs between the arguments that `translation` and `reference`
// take in `format` ("" when nothing does, and always for strftime and none):
// arguments missing, added, or taken as another type, and a translation
// that is not a valid string of the format.
std::string ComparePlaceholders(std::u16string_view reference, std::u16string_view translation, TextFormat format,
                                const PlaceholderLeeway &leeway = {});

// The placeholders of `translation` in `format` that are evidence of the
// format (not weak), as findings against a reference that has none ("%d is
// not in the reference"); "" when it has none such.
std::string AddedPlaceholders(std::u16string_view translation, TextFormat format);

// The length of the longest placeholder of any format that starts at
// text[i] (weak ones included), or 0. For keeping placeholders whole where
// the format does not matter (pseudo-translation).
size_t AnyPlaceholderLength(std::u16string_view text, size_t i);

}  // namespace mlgtool

#endif
