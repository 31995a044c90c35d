#include "commands/check.h"

#include <algorithm>

#include "commands/header.h"
#include "fallback.h"
#include "plural_texts.h"
#include "fileio.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "mlg_file.h"
#include "text_table.h"

namespace mlgtool {

namespace {

void AddFinding(CheckReport &report, Diagnostic d) {
    (d.severity == Severity::Error ? report.errors : report.warnings)++;
    ++report.byCode[d.code];
    report.items.push_back(std::move(d));
}

std::string Lang(const IniConfig *ini, size_t p) {
    return "position " + std::to_string(p) +
           (ini && p < ini->languages.size() ? " (" + ini->languages[p].name + ")" : std::string());
}

// The fallback chains of `ini` (none without one); a fault in them is an
// error of the INI file ("ini-fallback").
std::vector<FallbackChain> ChainsOrFinding(const IniConfig *ini, CheckReport &report) {
    if (!ini) return {};
    try {
        return ReadFallbackChains(*ini);
    } catch (const ToolError &e) {
        Diagnostic d;
        d.code = "ini-fallback";
        d.file = e.file;
        d.line = e.line;
        d.message = e.what();
        AddFinding(report, std::move(d));
        return {};
    }
}

// A source's keys that give one name in a header ("key-collision"); and,
// where the INI file gives fallback chains, which missing texts a build
// with --fill-missing fills.
void CheckSourceNamesAndFill(const TextTable &table, const IniConfig *ini, CheckReport &report) {
    std::vector<KeyCollision> collisions;
    TextNames(table, "", nullptr, &collisions);
    for (const KeyCollision &c : collisions) {
        Diagnostic d;
        d.severity = Severity::Warning;
        d.code = "key-collision";
        d.file = table.file;
        d.line = c.second.line;
        d.number = c.second.number;
        d.message = "key \"" + c.second.key + "\" of text " + std::to_string(c.second.number) + " and key \"" +
                    c.first.key + "\" of text " + std::to_string(c.first.number) + " (line " +
                    std::to_string(c.first.line) + ") both become the name " + c.name +
                    " in a header (mlgtool header refuses them)";
        AddFinding(report, std::move(d));
    }
    const std::vector<FallbackChain> chains = ChainsOrFinding(ini, report);
    if (!AnyChainGiven(chains)) return;
    const FillPlan plan = PlanFill(table, chains, PluralFormsOf(table, ini));
    for (Diagnostic &d : report.items) {
        if (d.code != "missing-text" || d.position < 0 || d.number < 0) continue;
        const size_t p = static_cast<size_t>(d.position);
        if (p >= plan.size()) continue;
        auto f = plan[p].find(static_cast<uint16_t>(d.number));
        if (f != plan[p].end()) d.message += "; build --fill-missing fills it from " + Lang(ini, f->second.from);
    }
}

// The texts an MLG file marks as filled by --fill-missing ("filled-text"):
// they stand in for translations that are missing.
void CheckFillMarks(mlgw::MlgBytes &file, uint32_t reserved, const IniConfig *ini, CheckReport &report) {
    const FillMarks marks = ReadFillMarks(file, reserved);
    for (size_t p = 0; p < marks.size(); ++p)
        for (const auto &m : marks[p]) {
            Diagnostic d;
            d.severity = Severity::Warning;
            d.code = "filled-text";
            d.position = static_cast<int>(p);
            d.number = m.first;
            d.message = "text " + std::to_string(m.first) + " of " + Lang(ini, p) + " is " + Lang(ini, m.second) +
                        "'s, filled by build --fill-missing: it has no translation";
            AddFinding(report, std::move(d));
        }
}

}  // namespace

CheckReport CheckSourceTable(const TextTable &table, const IniConfig *ini, const CheckSettings &settings) {
    CheckReport report = CheckSource(table, ini, settings);
    CheckSourceNamesAndFill(table, ini, report);
    return report;
}

CheckReport CheckFile(const std::string &path, const IniConfig *ini, uint64_t *size, const CheckSettings &settings) {
    MlgFile file(path);
    if (size) *size = file.Size();
    // What the file is goes by its first bytes, whatever its size: a CSV
    // source too large to read is no MLG file the loader refuses.
    const size_t head = static_cast<size_t>(std::min<uint64_t>(file.Size(), kCsvSniffBytes));
    if (LooksLikeCsvSource(std::string(reinterpret_cast<const char *>(file.Read(0, head)), head))) {
        return CheckSourceTable(ReadCsvSourceFile(path, ini), ini, settings);
    }
    if (file.TooLarge()) return CheckMlg(TooLargeImage(file.Size()), ini);
    mlgw::MlgScanner scanner(file);
    CheckReport report = CheckMlg(scanner, ini, settings);
    ChainsOrFinding(ini, report);
    CheckFillMarks(file, scanner.Header().reserved, ini, report);
    return report;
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
