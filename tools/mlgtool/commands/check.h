// mlgtool check: every fault the loader would meet, and translation slips.
#ifndef MLGTOOL_COMMANDS_CHECK_H
#define MLGTOOL_COMMANDS_CHECK_H

#include <string>
#include <vector>

#include "command_line.h"
#include "diag.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "text_table.h"

namespace mlgtool {

struct CheckOptions {
    std::string file;             // MLG file or CSV source
    std::string ini;              // also check against this INI file ("": none)
    std::string format = "text";  // "text" or "json", on standard output
    std::vector<std::string> codes;  // only warnings of these codes ("": all)
    std::vector<std::string> skip;   // no warnings of these codes
    std::vector<int> positions;      // only warnings of these language positions
    std::string accelerator = "&";   // the marker of texts that declare none (text_marks.h)
};

// The status of what is shown: 0 clean, 1 warnings only, 2 errors (never
// filtered out); ToolError when the files cannot be read, or a CSV source
// has an error of its own.
int RunCheck(const CheckOptions &options, Diagnostics &diagnostics);

// Every finding of the MLG file or CSV source at `path` (told apart by its
// first bytes), unfiltered; *size gets the file's size. A CSV source over
// the size limit of sources (text_table.h) is a ToolError, read no further.
CheckReport CheckFile(const std::string &path, const IniConfig *ini, uint64_t *size = nullptr,
                      const CheckSettings &settings = {});
// The same into `report`, which may filter them or take them as they are
// made (CheckReport::filter, ::stream).
void CheckFileInto(const std::string &path, const IniConfig *ini, CheckReport &report, uint64_t *size = nullptr,
                   const CheckSettings &settings = {});

// Every finding `check` makes of a CSV source already read (CheckFile's
// for a source), for a command that shows them beside its texts.
CheckReport CheckSourceTable(const TextTable &table, const IniConfig *ini, const CheckSettings &settings = {});
void CheckSourceTableInto(const TextTable &table, const IniConfig *ini, CheckReport &report,
                          const CheckSettings &settings = {});

// Puts the command and its options on the command line.
void WireCheck(CommandLine &line);

}  // namespace mlgtool

#endif
