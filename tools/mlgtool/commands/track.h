// mlgtool track: records in a CSV source which reference text each
// translation was made from (text_table.h, the "<language>:from" columns).
#ifndef MLGTOOL_COMMANDS_TRACK_H
#define MLGTOOL_COMMANDS_TRACK_H

#include <string>
#include <vector>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct TrackOptions {
    std::string source;             // CSV source
    std::string output;             // where to write ("": the source itself)
    std::string ini;                // column names of the source
    std::vector<int> positions;     // languages to track (none: all but position 0)
    std::vector<int> accept;        // text numbers whose translations count as current again
};

// Each translation without a record gets today's reference text as its
// record (the column is added where the source has none); the translations
// of the `accept` numbers get it whatever their record said, so that a
// change of the reference text that needs no new translation (a typo
// fixed) does not leave them stale. A summary goes to `diagnostics` as a
// note. 0, or ToolError; the output is written whole or not at all.
int RunTrack(const TrackOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WireTrack(CommandLine &line);

}  // namespace mlgtool

#endif
