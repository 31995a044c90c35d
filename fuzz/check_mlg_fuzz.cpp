// Fuzz target: the MLG reader of mlgtool check (CheckFile), which reads the
// file a window at a time. Input as for mlg_exports, so that the two share
// their seeds: bit 0 of byte 0 says whether the check runs against the
// fixture's INI file (three languages, code pages 1252, 1252, 932); the
// rest is the file. Checked: ToolError or a report and nothing else; the
// report's loader faults are exactly those mlgwriter's reader finds in the
// bytes in memory (code, offset, position), in the same order; the counts
// and the exit status agree with the findings; every offset lies in the file
// (or, for a header too short, at the bound it lacks).
#include <algorithm>
#include <iterator>
#include <string_view>
#include <tuple>

#include "commands/check.h"
#include "mlg_reader.h"
#include "strings/mlg_format.h"
#include "text_table.h"
#include "tool_fuzz.h"

namespace {

qvrfuzz::ToolFiles g;
std::optional<mlgtool::IniConfig> g_ini;

// The reader's codes, which check reports as they are.
const std::string_view kLoaderCodes[] = {"file-too-large", "bad-magic", "no-bound", "offset-entry-past-end",
                                         "block-header-past-end", "block-language", "count-too-large",
                                         "record-header-past-end", "text-past-end"};

bool IsLoaderCode(std::string_view code) {
    return std::find(std::begin(kLoaderCodes), std::end(kLoaderCodes), code) != std::end(kLoaderCodes);
}

// A fault by its code (which the report or the reader's list holds while
// they are compared), offset and position.
using Fault = std::tuple<std::string_view, uint64_t, int>;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g = qvrfuzz::MakeToolFiles("check");
    g_ini = mlgtool::ReadOptionalIni(g.ini);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t *file = data + 1;
    const size_t fileSize = size - 1;
    qvrfuzz::PrepareRun(g, file, fileSize);
    const mlgtool::IniConfig *ini = (data[0] & 1) != 0 ? &*g_ini : nullptr;

    mlgtool::CheckReport report;
    uint64_t told = 0;
    std::string error;
    const bool ok = qvrfuzz::RunTool([&] { report = mlgtool::CheckFile(g.input, ini, &told); }, &error);
    qvrfuzz::CheckFilesAfter(g, false, error);
    // check tells a CSV source by the file's start, as here.
    const bool csv = mlgtool::LooksLikeCsvSource(
        std::string(reinterpret_cast<const char *>(file), std::min<size_t>(fileSize, mlgtool::kCsvSniffBytes)));
    FUZZ_CHECK(ok || csv, "check of an MLG file threw: " + error);
    if (!ok) return 0;

    size_t errors = 0, warnings = 0;
    for (const mlgtool::Diagnostic &d : report.items) {
        (d.severity == mlgtool::Severity::Error ? errors : warnings) += 1;
        if (d.offset)
            FUZZ_CHECK(*d.offset < std::max<uint64_t>(fileSize, kMlgHeaderSize),
                       d.code + " at offset " + std::to_string(*d.offset) + " past the end");
    }
    FUZZ_CHECK(errors == report.errors && warnings == report.warnings,
               "the counts " + std::to_string(report.errors) + "/" + std::to_string(report.warnings) + " of " +
                   std::to_string(errors) + " errors and " + std::to_string(warnings) + " warnings");
    FUZZ_CHECK(report.ExitStatus() == (errors ? 2 : warnings ? 1 : 0), std::string("exit status"));
    if (csv) return 0;

    FUZZ_CHECK(told == fileSize, "size " + std::to_string(told) + " of " + std::to_string(fileSize) + " bytes");
    std::vector<Fault> found, expected;
    // A finding comes back whole on each access; its code, held once by the
    // findings, lives as long as they do.
    for (size_t i = 0; i < report.items.size(); ++i) {
        const std::string &code = report.items.Code(i);
        if (!IsLoaderCode(code)) continue;
        const mlgtool::Diagnostic d = report.items[i];
        found.emplace_back(code, d.offset.value_or(~0ull), d.position);
    }
    // mlgwriter's reader over the bytes in memory, block by block without
    // the texts (which change no fault), as ParseMlg reads them, up to the
    // first position whose table entry lies past the end: the reader gives
    // that one the fault of all the later ones, whose entries lie further
    // out, and them nothing (a bound of 65535 in a file of a few bytes need
    // not cost 65536 blocks).
    mlgw::MlgMemoryBytes bytes(file, fileSize);
    mlgw::MlgScanner scanner(bytes);
    std::vector<mlgw::MlgFault> faults = scanner.Header().faults;
    if (scanner.Header().hasBound)
        for (uint32_t p = 0; p <= scanner.Header().bound; ++p)
            if (!scanner.Block(static_cast<uint16_t>(p), false, faults).hasEntry) break;
    for (const mlgw::MlgFault &f : faults) expected.emplace_back(f.code, f.offset, f.position);
    FUZZ_CHECK(found == expected, "check found " + std::to_string(found.size()) + " loader faults (first " +
                                      (found.empty() ? std::string("none") : std::string(std::get<0>(found[0]))) + "), the reader " +
                                      std::to_string(expected.size()) + " (first " +
                                      (expected.empty() ? std::string("none") : std::string(std::get<0>(expected[0]))) + ")");
    return 0;
}
