#include "commands/check.h"

#include <algorithm>

#include "fileio.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "mlg_file.h"
#include "text_table.h"

namespace mlgtool {

CheckReport CheckFile(const std::string &path, const IniConfig *ini, uint64_t *size, const CheckSettings &settings) {
    MlgFile file(path);
    if (size) *size = file.Size();
    // What the file is goes by its first bytes, whatever its size: a CSV
    // source too large to read is no MLG file the loader refuses.
    const size_t head = static_cast<size_t>(std::min<uint64_t>(file.Size(), 8));
    if (LooksLikeCsvSource(std::string(reinterpret_cast<const char *>(file.Read(0, head)), head)))
        return CheckSource(ReadCsvSourceFile(path, ini), ini, settings);
    if (file.TooLarge()) return CheckMlg(TooLargeImage(file.Size()), ini);
    mlgw::MlgScanner scanner(file);
    return CheckMlg(scanner, ini, settings);
}

int RunCheck(const CheckOptions &o, Diagnostics &) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    uint64_t size = 0;
    CheckSettings settings;
    settings.accelerator = *ParseAcceleratorName(o.accelerator);
    CheckReport report = CheckFile(o.file, ini ? &*ini : nullptr, &size, settings);
    CheckFilter filter;
    filter.codes.insert(o.codes.begin(), o.codes.end());
    filter.skip.insert(o.skip.begin(), o.skip.end());
    filter.positions.insert(o.positions.begin(), o.positions.end());
    ApplyFilter(report, filter);
    WriteStandardOutput(o.format == "json" ? FormatCheckJson(report, o.file, size)
                                           : FormatCheckText(report, o.file));
    return report.ExitStatus();
}

void WireCheck(CommandLine &line) {
    CheckOptions &o = line.Command("check", "Find every fault the loader would meet, and translation slips", RunCheck);
    line.Option("FILE", o.file, "MLG file or CSV source (also reports stale translations)").Required().Type("FILE");
    line.Ini(o.ini, "also check against this INI file's languages and code pages");
    line.Option("--format", o.format, "text (default) or json").OneOf({"text", "json"});
    line.Option("--code", o.codes, "show only warnings of these codes (errors are always shown)").Type("CODE")
        .CommaList();
    line.Option("--skip", o.skip, "show no warnings of these codes").Type("CODE").CommaList();
    line.Option("--lang", o.positions, "show only warnings of these language positions").Type("POSITION")
        .CommaList().Range(0, 65535);
    line.Option("--accelerator", o.accelerator,
                "the accelerator marker of texts whose source declares none: & (default), _ (GTK), ~, or none")
        .OneOf({"&", "_", "~", "none"});
}

}  // namespace mlgtool
