// mlgtool report: a self-contained HTML page about a catalog (report_html.h).
#ifndef MLGTOOL_COMMANDS_REPORT_H
#define MLGTOOL_COMMANDS_REPORT_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct ReportOptions {
    std::string input;              // MLG file or CSV source
    std::string output;             // HTML file
    std::string ini;                // language names and code pages
    std::string compress = "auto";  // the data in the page: "auto", "always" or "never" compressed
};

// 0 once the page is written (also for a catalog with findings: `check`
// gives the status of those), or ToolError.
int RunReport(const ReportOptions &options, Diagnostics &diagnostics);
void WireReport(CommandLine &line);

}  // namespace mlgtool

#endif
