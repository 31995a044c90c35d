// mlgtool pseudo: a pseudo-translated language column added to a CSV source.
#ifndef MLGTOOL_COMMANDS_PSEUDO_H
#define MLGTOOL_COMMANDS_PSEUDO_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct PseudoOptions {
    std::string source;         // CSV source
    std::string output;         // CSV file to write
    std::string ini;            // column names of the source
    std::string name = "Pseudo";  // header of the new column; an existing one is replaced
};

// 0, or ToolError; the output is written whole or not at all.
int RunPseudo(const PseudoOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WirePseudo(CommandLine &line);

}  // namespace mlgtool

#endif
