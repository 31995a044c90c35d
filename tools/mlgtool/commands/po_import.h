// mlgtool po-import: the translations of a PO file into a CSV source or an
// MLG file.
#ifndef MLGTOOL_COMMANDS_PO_IMPORT_H
#define MLGTOOL_COMMANDS_PO_IMPORT_H

#include <string>

#include "diag.h"

namespace mlgtool {

struct PoImportOptions {
    std::string po;          // PO file
    std::string into;        // the CSV source or MLG file to update
    std::string output;      // where to write the result ("": the `into` file)
    std::string ini;         // column names of a CSV source
    long position = -1;      // language position; -1: the PO header's X-MLG-Position
    bool useFuzzy = false;   // take fuzzy entries too
};

// 0 (doubtful entries are taken with a warning), or ToolError; the output is
// written whole or not at all.
int RunPoImport(const PoImportOptions &options, Diagnostics &diagnostics);

}  // namespace mlgtool

#endif
