// mlgtool get: one text as UTF-8 on standard output; reads the file, writes
// nothing (the library's exports would record a language choice).
#ifndef MLGTOOL_COMMANDS_GET_H
#define MLGTOOL_COMMANDS_GET_H

#include <string>

#include "diag.h"

namespace mlgtool {

struct GetOptions {
    std::string file;          // MLG file
    unsigned long number = 0;  // text number
    long position = -1;        // language position; -1: 0
};

// 0 when the text was printed; 1 when the block has no such text (said on
// standard error); ToolError for a fault in the block or a bad argument.
int RunGet(const GetOptions &options, Diagnostics &diagnostics);

}  // namespace mlgtool

#endif
