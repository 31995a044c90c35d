// mlgtool init: a new CSV source from a gettext template, the first step of
// a migration (then po-import of each language's PO file, then build).
//
// One row per entry of the template (a POT file, or a PO file read as one:
// its msgids), numbered in file order from `first` (0 unless --first): the
// English (msgid) in the column of position 0, the msgctxt in the "context"
// column, the extracted comments (#.) in "note", the format flag in
// "format" (c-format printf, python-format python, python-brace-format
// brace, qt-format numbered). An entry with plural forms takes six numbers
// F ... F+5 (plural_texts.h): its "one" row F keeps the English singular,
// its "other" row F+1 the English plural, and rows follow for the other
// categories that some language of the INI file has. Every language of the
// INI file gets a column, empty for the imports to fill.
#ifndef MLGTOOL_COMMANDS_INIT_H
#define MLGTOOL_COMMANDS_INIT_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct InitOptions {
    std::string source;    // the CSV source to make
    std::string from;      // the template: a POT or PO file
    std::string ini;       // the catalog's languages
    long first = 0;        // the first text number
};

// 0, or ToolError: a template that is not well formed (with its line), one
// that needs numbers beyond 65535, a source that exists already. Nothing is
// written on an error.
int RunInit(const InitOptions &options, Diagnostics &diagnostics);

void WireInit(CommandLine &line);

}  // namespace mlgtool

#endif
