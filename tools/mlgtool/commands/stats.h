// mlgtool stats: texts per language, those missing against the reference,
// the stale ones (a CSV source that tracks them) and the share translated
// (current translations only).
#ifndef MLGTOOL_COMMANDS_STATS_H
#define MLGTOOL_COMMANDS_STATS_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct StatsOptions {
    std::string input;  // MLG file or CSV source
    std::string ini;    // name the languages after this INI file
};

// 0 with the figures on standard output, or ToolError.
int RunStats(const StatsOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WireStats(CommandLine &line);

}  // namespace mlgtool

#endif
