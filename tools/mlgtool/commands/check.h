// mlgtool check: every fault the loader would meet, and translation slips.
#ifndef MLGTOOL_COMMANDS_CHECK_H
#define MLGTOOL_COMMANDS_CHECK_H

#include <string>

#include "diag.h"

namespace mlgtool {

struct CheckOptions {
    std::string file;             // MLG file
    std::string ini;              // also check against this INI file ("": none)
    std::string format = "text";  // "text" or "json", on standard output
};

// The report's status: 0 clean, 1 warnings only, 2 errors; ToolError when
// the files cannot be read.
int RunCheck(const CheckOptions &options, Diagnostics &diagnostics);

}  // namespace mlgtool

#endif
