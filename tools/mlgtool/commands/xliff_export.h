// mlgtool xliff-export: one language pair as an XLIFF 2.0 or 1.2 file.
#ifndef MLGTOOL_COMMANDS_XLIFF_EXPORT_H
#define MLGTOOL_COMMANDS_XLIFF_EXPORT_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct XliffExportOptions {
    std::string input;           // MLG file or CSV source
    std::string output = "-";    // XLIFF file; "-": standard output
    std::string ini;             // column names of a CSV source; the language tags
    std::string version = "2.0"; // "2.0" or "1.2"
    long position = 0;           // language to export
    long reference = 0;          // language of the source texts
};

// 0 (texts XLIFF cannot carry are left out, with a warning each), or
// ToolError.
int RunXliffExport(const XliffExportOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WireXliffExport(CommandLine &line);

}  // namespace mlgtool

#endif
