// mlgtool check: every fault the loader would meet, and what else makes a
// language's texts wrong.
#ifndef MLGTOOL_MLG_CHECK_H
#define MLGTOOL_MLG_CHECK_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ini_file.h"
#include "mlg_reader.h"
#include "text_table.h"

namespace mlgtool {

enum class Severity { Warning, Error };

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string code;
    std::optional<uint64_t> offset;  // in the MLG file
    std::string file;                // the INI file or CSV source, for findings in it
    size_t line = 0;                 // line in `file`
    int position = -1;
    long number = -1;                // text number, -1 when none
    std::string message;
};

struct CheckReport {
    std::vector<Diagnostic> items;    // the findings shown
    size_t errors = 0, warnings = 0;  // of `items`
    // Every finding by code, and those a filter left out.
    std::map<std::string, size_t> byCode;
    std::map<std::string, size_t> hiddenByCode;
    size_t hidden = 0;
    int ExitStatus() const { return errors ? 2 : warnings ? 1 : 0; }
};

// Errors: the loader's faults (mlg_reader.h gives the codes), and with an INI
// file: "missing-block" (a configured language has no loadable position),
// "ini-no-default" (the library refuses a list without DefaultLanguage).
// Warnings: "extra-block", "ini-default-range", "ini-duplicate-id",
// "unknown-codepage", "duplicate-number", "zero-unit", "unpaired-surrogate",
// "codepage-loss", "missing-text", "placeholder-mismatch",
// "accelerator-mismatch", "blank-mismatch"; on a CSV source with an INI
// file "missing-form" and "unused-form" (plural_texts.h: a plural text's
// forms by each language's categories). Texts are compared with those of
// the reference, the lowest position that loads (normally 0); placeholders
// by the format DetectFormat finds in the reference text (or, where it finds
// none, in the translation), accelerators by `settings`. The blocks are read
// from `scanner` one at a time (at most two are held).
// What the checks take as given where the file says nothing.
struct CheckSettings {
    // The accelerator marker of texts whose source declares none, and of
    // every text of an MLG file (text_marks.h).
    char16_t accelerator = u'&';
};

CheckReport CheckMlg(mlgw::MlgScanner &scanner, const IniConfig *ini, const CheckSettings &settings = {});
// A file whose contents are not examined: `header` holds its size and faults.
CheckReport CheckMlg(const mlgw::MlgImage &header, const IniConfig *ini);

// The same text checks on a CSV source, located by its lines, with the
// placeholder formats and accelerator markers the source declares, and
// "stale-translation" for translations made from another reference text
// (translation_state.h). With an INI file also its findings.
CheckReport CheckSource(const TextTable &table, const IniConfig *ini, const CheckSettings &settings = {});

// Which findings to show: only `codes` (all when empty), none of `skip`,
// only those of `positions` (all when empty). Errors are always shown: a
// filter never makes a broken file pass.
struct CheckFilter {
    std::set<std::string> codes, skip;
    std::set<int> positions;
};

void ApplyFilter(CheckReport &report, const CheckFilter &filter);

// The findings, one per line, then a line with the count of each code
// ("by code: missing-text 12, placeholder-mismatch 1"; "(N shown)" where a
// filter left some out), then "N errors, M warnings".
std::string FormatCheckText(const CheckReport &report, const std::string &file);
// {"file", "size", "errors", "warnings", "diagnostics": [{"severity",
// "code", "offset", ["file", "line",] "position", "number", "message"}]},
// the findings shown.
std::string FormatCheckJson(const CheckReport &report, const std::string &file, uint64_t size);

}  // namespace mlgtool

#endif
