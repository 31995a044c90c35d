// mlgtool po-import: the translations of a PO file into a CSV source or an
// MLG file.
#ifndef MLGTOOL_COMMANDS_PO_IMPORT_H
#define MLGTOOL_COMMANDS_PO_IMPORT_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct PoImportOptions {
    std::string po;          // PO file
    std::string into;        // the CSV source or MLG file to update
    std::string output;      // where to write the result ("": the `into` file)
    std::string ini;         // column names of a CSV source
    long position = -1;      // language position; -1: the PO header's X-MLG-Position
    bool useFuzzy = false;   // take fuzzy entries as finished translations
    std::string match = "auto";  // auto, number or source (po_io.h)
    bool verbose = false;    // name each entry that matches no text
    bool force = false;      // take a file of another catalog or language (po_io.h)
};

// 0 (ambiguous and plural entries are left out with a warning each, and a
// summary says what was taken), or ToolError; the output is written whole or
// not at all. Into a CSV source the import records what each translation was
// made from (adding the "<language>:from" column where the source has none),
// and fuzzy entries are kept as stale; an MLG file takes no fuzzy entry
// unless asked.
int RunPoImport(const PoImportOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WirePoImport(CommandLine &line);

}  // namespace mlgtool

#endif
