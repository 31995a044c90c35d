// Fuzz target: mlgtool po-import (RunPoImport). The input is the PO file; a
// hash of it chooses the options: into the fixture's CSV source or its MLG
// file, with or without the INI file, the language position (the header's,
// or 0, 1, 2, 7), --use-fuzzy, --match (auto, number, source), --verbose.
// The import writes to a file of its own (-o), so the fixture stays as it
// is. Checked (tool_fuzz.h): ToolError or success and nothing else; the
// files read unchanged; no output and no temporary file after an error; an
// output that reads back as a table of the same kind.
#include "commands/po_import.h"
#include "text_table.h"
#include "tool_fuzz.h"

namespace {

qvrfuzz::ToolFiles g;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g = qvrfuzz::MakeToolFiles("po");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qvrfuzz::PrepareRun(g, data, size);
    const uint64_t h = qvrfuzz::Fnv(data, size);
    static const char *const kMatch[] = {"auto", "number", "source"};

    mlgtool::PoImportOptions o;
    o.po = g.input;
    const bool intoMlg = qvrfuzz::ChooseImport(h, g, o);
    o.match = kMatch[(h >> 6) % 3];

    mlgtool::Diagnostics quiet = qvrfuzz::QuietDiagnostics();
    std::string error;
    const bool ok = qvrfuzz::RunTool([&] { mlgtool::RunPoImport(o, quiet); }, &error);
    qvrfuzz::CheckFilesAfter(g, ok, error);
    if (ok) qvrfuzz::CheckImportReadsBack(g, intoMlg);
    return 0;
}
