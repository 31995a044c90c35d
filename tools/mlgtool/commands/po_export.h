// mlgtool po-export: one language as a gettext PO file.
#ifndef MLGTOOL_COMMANDS_PO_EXPORT_H
#define MLGTOOL_COMMANDS_PO_EXPORT_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct PoExportOptions {
    std::string input;          // MLG file or CSV source
    std::string output = "-";   // PO file; "-": standard output
    std::string ini;            // column names of a CSV source, the header's Language
    long position = 0;          // language to export
    long reference = 0;         // language of the msgid texts
};

// 0 (texts PO cannot carry are left out, with a warning each), or ToolError.
int RunPoExport(const PoExportOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WirePoExport(CommandLine &line);

}  // namespace mlgtool

#endif
