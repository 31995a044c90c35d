// mlgtool build: an MLG file from a CSV source.
#ifndef MLGTOOL_COMMANDS_BUILD_H
#define MLGTOOL_COMMANDS_BUILD_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct BuildOptions {
    std::string source;  // CSV source
    std::string output;  // MLG file to write
    std::string ini;     // match the columns to this INI file's NAMEs ("": none)
    bool noStale = false;      // leave out translations made from another reference text
    bool fillMissing = false;  // fill missing texts from each language's FALLBACK chain, else position 0
};

// 0, or ToolError. The output is written whole or not at all. The stale
// translations of each language (translation_state.h) are counted in a note,
// and left out with noStale. With fillMissing the texts each language lacks
// come from its fallback chain (fallback.h), a note per language says how
// many, and the file lists them.
int RunBuild(const BuildOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WireBuild(CommandLine &line);

}  // namespace mlgtool

#endif
