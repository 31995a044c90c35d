// Fuzz target: mlgtool xliff-import (RunXliffImport). The input is the XLIFF
// file (2.0 or 1.2); a hash of it chooses the options: into the fixture's
// CSV source or its MLG file, with or without the INI file, the language
// position (the file's, or 0, 1, 2, 7), --use-fuzzy, --verbose. The import
// writes to a file of its own (-o), so the fixture stays as it is. Checked
// (tool_fuzz.h): ToolError or success and nothing else; the files read
// unchanged; no output and no temporary file after an error; an output
// that reads back as a table of the same kind.
#include "commands/xliff_import.h"
#include "text_table.h"
#include "tool_fuzz.h"

namespace {

qvrfuzz::ToolFiles g;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g = qvrfuzz::MakeToolFiles("xliff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qvrfuzz::PrepareRun(g, data, size);
    const uint64_t h = qvrfuzz::Fnv(data, size);

    mlgtool::XliffImportOptions o;
    o.xliff = g.input;
    const bool intoMlg = qvrfuzz::ChooseImport(h, g, o);

    mlgtool::Diagnostics quiet = qvrfuzz::QuietDiagnostics();
    std::string error;
    const bool ok = qvrfuzz::RunTool([&] { mlgtool::RunXliffImport(o, quiet); }, &error);
    qvrfuzz::CheckFilesAfter(g, ok, error);
    if (ok) qvrfuzz::CheckImportReadsBack(g, intoMlg);
    return 0;
}
