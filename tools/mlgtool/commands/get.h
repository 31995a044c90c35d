// mlgtool get: one text as UTF-8 on standard output; reads the file, writes
// nothing (the library's exports would record a language choice).
//
// With a count, NUMBER is a plural text's first number, and the form the
// count takes in the position's language is printed: the category of the
// count by the language's ID (QVRlangW_plural.h; the INI file gives the ID),
// the text at NUMBER + the category's slot, else the "other" form at
// NUMBER + 1, else the text at NUMBER, as qvr::Handle::plural chooses.
#ifndef MLGTOOL_COMMANDS_GET_H
#define MLGTOOL_COMMANDS_GET_H

#include <cstdint>
#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct GetOptions {
    std::string file;          // MLG file
    unsigned long number = 0;  // text number
    long position = -1;        // language position; -1: 0
    std::string count;         // --count as given; empty: none
    std::string ini;           // INI file: the position's language ID (needed with --count)
};

// 0 when the text was printed; 1 when the block has no such text, or no
// form of the plural text (said on standard error); ToolError for a fault in
// the block or a bad argument (--count without --ini, a position the INI
// file does not list).
int RunGet(const GetOptions &options, Diagnostics &diagnostics);
void WireGet(CommandLine &line);

}  // namespace mlgtool

#endif
