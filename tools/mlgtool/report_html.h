// mlgtool report: one self-contained HTML page about a catalog, for the
// people who manage its translation. Nothing in it comes from the network:
// the style and the one small script are in the page, the fonts are the
// browser's own.
//
// The page, built as a libxml2 HTML tree (so every text is escaped):
//  - a summary table with a bar per language (translated, stale, missing,
//    and the texts that lose characters in the language's code page), with
//    the counts as numbers beside it; it needs no script;
//  - the check findings (mlg_check.h) in a table, one row per finding with
//    its language position and code in data-position and data-code; a
//    script shows a language and a finding filter above it, which start
//    from "#lang=P&code=CODE" in the address when given;
//  - the count of each finding code;
//  - every text number in a row, the languages side by side; a cell with
//    findings carries the class "flagged" and a mark per finding (its code,
//    with the message as title); a missing text shows as such.
#ifndef MLGTOOL_REPORT_HTML_H
#define MLGTOOL_REPORT_HTML_H

#include <string>

#include "ini_file.h"
#include "mlg_check.h"
#include "text_table.h"

namespace mlgtool {

struct ReportInput {
    std::string file;                 // the catalog, as named on the command line
    const TextTable *table = nullptr; // nullptr: its texts could not be read
    std::string unreadable;           // why not
    const IniConfig *ini = nullptr;
    const CheckReport *check = nullptr;
};

// The HTML page, UTF-8.
std::string FormatReportHtml(const ReportInput &input);

}  // namespace mlgtool

#endif
