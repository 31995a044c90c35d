/*
 * Puts the report command on the command line: the values given for it land in the ReportOptions
 * that line.Command returns, and RunReport is registered as the function to run with them.
 */
#include "commands/report_wiring.h"

#include "commands/report.h"

namespace mlgtool {

void WireReport(CommandLine &line) {
    ReportOptions &o = line.Command("report",
                                    "Write a self-contained HTML report of a catalog: progress per language, the "
                                    "check findings, every text side by side",
                                    RunReport);
    line.Option("INPUT", o.input, "MLG file or CSV source").Required().Type("FILE");
    line.Option("-o,--output", o.output, "HTML file to write").Required().Type("HTML");
    line.Ini(o.ini, "INI file: language names and code pages (characters lost in each)");
}

}  // namespace mlgtool
