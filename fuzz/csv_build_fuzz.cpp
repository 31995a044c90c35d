// Fuzz target: mlgtool build (RunBuild), the CSV importer. The input is the
// CSV source; a bit of its hash says whether the fixture's INI file names
// the columns. Checked (tool_fuzz.h): ToolError or success and nothing else;
// no output and no temporary file after an error; after success an MLG
// file that mlgwriter's reader reads without a fault, and a source that
// check reads too (both read it with one reader; check must not take it
// for an MLG file).
#include <algorithm>
#include <optional>

#include "commands/check.h"
#include "ini_file.h"
#include "mlg_reader.h"
#include "tool_fuzz.h"

namespace {

qvrfuzz::ToolFiles g;
std::optional<mlgtool::IniConfig> g_ini;  // the fixture's, read once

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g = qvrfuzz::MakeToolFiles("csv");
    g_ini = mlgtool::ReadOptionalIni(g.ini);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qvrfuzz::PrepareRun(g, data, size);
    const bool withIni = (qvrfuzz::Fnv(data, size) & 1) != 0;

    mlgtool::BuildOptions o;
    o.source = g.input;
    o.output = g.output;
    if (withIni) o.ini = g.ini;
    mlgtool::Diagnostics quiet = qvrfuzz::QuietDiagnostics();
    std::string error;
    const bool ok = qvrfuzz::RunTool([&] { mlgtool::RunBuild(o, quiet); }, &error);
    qvrfuzz::CheckFilesAfter(g, ok, error);
    if (!ok) return 0;

    std::string bytes;
    FUZZ_CHECK(qvrfuzz::ReadBytes(g.output, bytes), g.output);
    const mlgw::MlgImage image = mlgw::ParseMlg(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    FUZZ_CHECK(image.faults.empty(), "the built file has the fault " + image.faults.front().code + ": " +
                                         image.faults.front().message);
    FUZZ_CHECK(std::all_of(image.blocks.begin(), image.blocks.end(), [](const mlgw::MlgReadBlock &b) { return b.loads; }),
               std::string("a block of the built file does not load"));

    std::string checkError;
    mlgtool::CheckReport report;
    const mlgtool::IniConfig *ini = withIni ? &*g_ini : nullptr;
    const bool checked = qvrfuzz::RunTool([&] { report = mlgtool::CheckFile(g.input, ini); }, &checkError);
    FUZZ_CHECK(checked, "check refuses a source that builds: " + checkError);
    for (const mlgtool::Diagnostic &d : report.items)
        FUZZ_CHECK(!d.offset.has_value(), "check read a source that builds as an MLG file: " + d.code);
    return 0;
}
