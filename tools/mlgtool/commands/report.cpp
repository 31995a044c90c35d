#include "commands/report.h"

#include <algorithm>
#include <optional>

#include "commands/check.h"
#include "fallback.h"
#include "fileio.h"
#include "ini_file.h"
#include "mlg_file.h"
#include "report_html.h"
#include "text_table.h"

namespace mlgtool {

namespace {

// Whether `check` takes the file for a CSV source (its first bytes tell).
bool IsCsvSource(const std::string &path) {
    InputFile file(path);
    std::string head(static_cast<size_t>(std::min<uint64_t>(file.Size(), kCsvSniffBytes)), '\0');
    head.resize(file.ReadAt(0, reinterpret_cast<uint8_t *>(&head[0]), head.size()));
    return LooksLikeCsvSource(head);
}

// What a build with --fill-missing would fill in a source, shown apart from
// its translations, where the INI file gives fallback chains (without any,
// every missing text would pass for filled from position 0, and nothing
// asks for that). A FALLBACK key the chains cannot be read from is a
// finding of check's (ini-fallback): then nothing is filled.
FillPlan FillOf(const TextTable &table, const IniConfig *ini) {
    if (!ini) return {};
    try {
        if (!AnyChainGiven(ReadFallbackChains(*ini))) return {};
        return TextsABuildFills(table, ini);
    } catch (const ToolError &) {
        return {};
    }
}

ReportCompression CompressionOf(const std::string &name) {
    if (name == "always") return ReportCompression::kAlways;
    if (name == "never") return ReportCompression::kNever;
    return ReportCompression::kAuto;
}

}  // namespace

int RunReport(const ReportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    ReportInput input;
    input.file = o.input;
    input.ini = iniPtr;
    input.compression = CompressionOf(o.compress);
    std::optional<TextTable> table;
    std::optional<TableCatalog> tableCatalog;
    std::optional<MlgFile> file;
    std::optional<MlgTableReader> reader;
    std::optional<MlgCatalog> mlgCatalog;
    CheckReport check;
    if (IsCsvSource(o.input)) {
        // Read once, for the texts and their check; a source with an error
        // of its own is refused as `check` refuses it.
        table = ReadTableFile(o.input, iniPtr, diagnostics);
        check = CheckSourceTable(*table, iniPtr);
        input.catalog = &tableCatalog.emplace(*table, FillOf(*table, iniPtr));
    } else {
        check = CheckFile(o.input, iniPtr);
        // An MLG file is read a block at a time as the page is written. A
        // file the loader meets faults in has no texts to show, only them.
        try {
            file.emplace(o.input);
            const uint8_t *head = file->Size() >= 2 ? file->Read(0, 2) : nullptr;
            if (head && head[0] == kMlgMagic0 && head[1] == kMlgMagic1 && !file->TooLarge()) {
                reader.emplace(*file, o.input, iniPtr);
                input.catalog = &mlgCatalog.emplace(*reader, diagnostics);
            } else {
                table = ReadTableFile(o.input, iniPtr, diagnostics);  // says why it is neither
                input.catalog = &tableCatalog.emplace(*table);
            }
        } catch (const ToolError &e) {
            input.unreadable = e.what();
        }
    }
    input.check = &check;
    // Into the file as it is made; a page that fails halfway leaves no file.
    AtomicFile page(o.output);
    WriteReportHtml(input, [&page](std::string_view piece) { page.Write(piece); });
    page.Commit();
    return 0;
}

void WireReport(CommandLine &line) {
    ReportOptions &o = line.Command("report",
                                    "Write a self-contained HTML report of a catalog: progress per language, the "
                                    "check findings with their texts, the texts a language pair at a time",
                                    RunReport);
    line.Option("INPUT", o.input, "MLG file or CSV source").Required().Type("FILE");
    line.Option("-o,--output", o.output, "HTML file to write").Required().Type("HTML");
    line.Ini(o.ini, "INI file: language names and code pages (characters lost in each)");
    line.Option("--compress", o.compress, "the texts and findings in the page: auto (compressed past 16 MiB), "
                "always, never (searchable with grep)").OneOf({"auto", "always", "never"});
}

}  // namespace mlgtool
