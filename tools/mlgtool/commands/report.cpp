/*
 * Gathers the check findings and, where the file can be loaded, its texts, and formats them into
 * one HTML page. The input structure points at locals of the function, which must stay alive until
 * the page is formatted.
 */
#include "commands/report.h"

#include <optional>

#include "commands/check.h"
#include "fileio.h"
#include "ini_file.h"
#include "report_html.h"
#include "text_table.h"

namespace mlgtool {

int RunReport(const ReportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    const CheckReport check = CheckFile(o.input, iniPtr);
    ReportInput input;
    input.file = o.input;
    input.ini = iniPtr;
    input.check = &check;
    // A file the loader meets faults in has no texts to show, only them.
    std::optional<TextTable> table;
    try {
        // If this throws, input.table is not set here and the error's message goes to the page
        // instead.
        table = ReadTableFile(o.input, iniPtr, diagnostics);
        input.table = &*table;
    } catch (const ToolError &e) {
        input.unreadable = e.what();
    }
    WriteFileAtomically(o.output, FormatReportHtml(input));
    return 0;
}

}  // namespace mlgtool
