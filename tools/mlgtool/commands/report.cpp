#include "commands/report.h"

#include <algorithm>
#include <optional>

#include "commands/check.h"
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
        check = CheckSource(*table, iniPtr);
        input.catalog = &tableCatalog.emplace(*table);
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
    WriteFileAtomically(o.output, FormatReportHtml(input));
    return 0;
}

}  // namespace mlgtool
