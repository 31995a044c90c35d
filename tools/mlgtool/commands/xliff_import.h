// mlgtool xliff-import: the translations of an XLIFF file into a CSV source
// or an MLG file.
#ifndef MLGTOOL_COMMANDS_XLIFF_IMPORT_H
#define MLGTOOL_COMMANDS_XLIFF_IMPORT_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct XliffImportOptions {
    std::string xliff;       // XLIFF 2.0 or 1.2 file
    std::string into;        // the CSV source or MLG file to update
    std::string output;      // where to write the result ("": the `into` file)
    std::string ini;         // column names of a CSV source
    long position = -1;      // language position; -1: the file's X-MLG-Position
    bool useFuzzy = false;   // take units that need review as finished
    bool verbose = false;    // a note for each unit that matches no text
};

// 0, or ToolError; the output is written whole or not at all.
int RunXliffImport(const XliffImportOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WireXliffImport(CommandLine &line);

}  // namespace mlgtool

#endif
