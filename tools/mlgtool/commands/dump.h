// mlgtool dump: an MLG file back as CSV source, or listed field by field; a
// CSV source in the canonical form.
#ifndef MLGTOOL_COMMANDS_DUMP_H
#define MLGTOOL_COMMANDS_DUMP_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct DumpOptions {
    std::string file;             // MLG file
    std::string output = "-";     // "-": standard output
    std::string ini;              // name the columns after this INI file ("": by position)
    std::string format = "csv";   // "csv" or "listing"
    long position = -1;           // only this language position; -1: all
};

// 0; 1 when the CSV had to change something the file holds (each change is
// a warning); ToolError otherwise.
int RunDump(const DumpOptions &options, Diagnostics &diagnostics);

// Puts the command and its options on the command line.
void WireDump(CommandLine &line);

}  // namespace mlgtool

#endif
