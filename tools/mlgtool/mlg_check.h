// mlgtool check: every fault the loader would meet, and what else makes a
// language's texts wrong.
#ifndef MLGTOOL_MLG_CHECK_H
#define MLGTOOL_MLG_CHECK_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ini_file.h"
#include "mlg_reader.h"

namespace mlgtool {

enum class Severity { Warning, Error };

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string code;
    std::optional<uint64_t> offset;  // in the MLG file
    std::string file;                // the INI file, for findings in it
    size_t line = 0;                 // line in `file`
    int position = -1;
    long number = -1;                // text number, -1 when none
    std::string message;
};

struct CheckReport {
    std::vector<Diagnostic> items;
    size_t errors = 0, warnings = 0;
    int ExitStatus() const { return errors ? 2 : warnings ? 1 : 0; }
};

// Errors: the loader's faults (mlg_reader.h gives the codes), and with an INI
// file: "missing-block" (a configured language has no loadable position),
// "ini-no-default" (the library refuses a list without DefaultLanguage).
// Warnings: "extra-block", "ini-default-range", "ini-duplicate-id",
// "unknown-codepage", "duplicate-number", "zero-unit", "unpaired-surrogate",
// "codepage-loss", "missing-text", "placeholder-mismatch",
// "accelerator-mismatch", "blank-mismatch". Texts are compared with those of
// the reference, the lowest position that loads (normally 0).
// The blocks are read from `scanner` one at a time (at most two are held).
CheckReport CheckMlg(mlgw::MlgScanner &scanner, const IniConfig *ini);
// A file whose contents are not examined: `header` holds its size and faults.
CheckReport CheckMlg(const mlgw::MlgImage &header, const IniConfig *ini);

std::string FormatCheckText(const CheckReport &report, const std::string &file);
std::string FormatCheckJson(const CheckReport &report, const std::string &file, uint64_t size);

}  // namespace mlgtool

#endif
