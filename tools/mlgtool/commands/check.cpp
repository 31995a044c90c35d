#include "commands/check.h"

#include <algorithm>
#include <optional>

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

std::string Lang(const IniConfig *ini, size_t p) {
    return "position " + std::to_string(p) +
           (ini && p < ini->languages.size() ? " (" + ini->languages[p].name + ")" : std::string());
}

// The fallback chains of `ini` (none without one); a fault in them is an
// error of the INI file ("ini-fallback"), into `fault`.
std::vector<FallbackChain> ChainsOf(const IniConfig *ini, std::optional<Diagnostic> &fault) {
    if (!ini) return {};
    try {
        return ReadFallbackChains(*ini);
    } catch (const ToolError &e) {
        Diagnostic d;
        d.code = "ini-fallback";
        d.file = e.file;
        d.line = e.line;
        d.message = e.what();
        fault = std::move(d);
        return {};
    }
}

// A source's keys that give one name in a header ("key-collision").
void CheckSourceNames(const TextTable &table, CheckReport &report) {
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
        report.Add(d);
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
            report.Add(d);
        }
}

// Standard output a piece at a time. Each piece ends where a finding's line
// or JSON element does: a console written in UTF-16 never gets a character
// cut in two.
class OutputPieces {
  public:
    void Write(std::string_view bytes) {
        out_ += bytes;
        if (out_.size() >= kPiece) Flush();
    }
    void Flush() {
        if (!out_.empty()) WriteStandardOutput(out_);
        out_.clear();
    }

  private:
    static constexpr size_t kPiece = size_t{1} << 16;
    std::string out_;
};

}  // namespace

void CheckSourceTableInto(const TextTable &table, const IniConfig *ini, CheckReport &report,
                          const CheckSettings &settings) {
    // Where the INI file gives fallback chains, the missing-text findings
    // say which texts a build with --fill-missing fills, and from where.
    std::optional<Diagnostic> chainFault;
    const std::vector<FallbackChain> chains = ChainsOf(ini, chainFault);
    std::optional<FillPlan> fill;
    if (AnyChainGiven(chains)) fill = PlanFill(table, chains, PluralFormsOf(table, ini));
    CheckSource(table, ini, report, settings, fill ? &*fill : nullptr);
    fill.reset();
    CheckSourceNames(table, report);
    if (chainFault) report.Add(*chainFault);
}

CheckReport CheckSourceTable(const TextTable &table, const IniConfig *ini, const CheckSettings &settings) {
    CheckReport report;
    CheckSourceTableInto(table, ini, report, settings);
    return report;
}

void CheckFileInto(const std::string &path, const IniConfig *ini, CheckReport &report, uint64_t *size,
                   const CheckSettings &settings) {
    bool csv = false;
    {
        // What the file is goes by its first bytes, whatever its size: a CSV
        // source too large to read is no MLG file the loader refuses.
        InputFile input(path);
        std::string head(static_cast<size_t>(std::min<uint64_t>(input.Size(), kCsvSniffBytes)), '\0');
        head.resize(input.ReadAt(0, reinterpret_cast<uint8_t *>(&head[0]), head.size()));
        csv = LooksLikeCsvSource(head);
        if (csv && size) *size = input.Size();
    }
    if (csv) return CheckSourceTableInto(ReadCsvSourceFile(path, ini), ini, report, settings);
    MlgFile file(path);
    if (size) *size = file.Size();
    if (file.TooLarge()) return CheckMlg(TooLargeImage(file.Size()), ini, report);
    mlgw::MlgScanner scanner(file);
    CheckMlg(scanner, ini, report, settings);
    std::optional<Diagnostic> chainFault;
    ChainsOf(ini, chainFault);
    if (chainFault) report.Add(*chainFault);
    CheckFillMarks(file, scanner.Header().reserved, ini, report);
}

CheckReport CheckFile(const std::string &path, const IniConfig *ini, uint64_t *size, const CheckSettings &settings) {
    CheckReport report;
    CheckFileInto(path, ini, report, size, settings);
    return report;
}

int RunCheck(const CheckOptions &o, Diagnostics &) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    uint64_t size = 0;
    CheckSettings settings;
    settings.accelerator = *ParseAcceleratorName(o.accelerator);
    CheckFilter filter;
    filter.codes.insert(o.codes.begin(), o.codes.end());
    filter.skip.insert(o.skip.begin(), o.skip.end());
    filter.positions.insert(o.positions.begin(), o.positions.end());
    CheckReport report;
    report.filter = &filter;
    OutputPieces out;
    if (o.format == "json") {
        // The counts come before the findings: they are kept (compactly)
        // until the check is done.
        CheckFileInto(o.file, ini ? &*ini : nullptr, report, &size, settings);
        WriteCheckJson(report, o.file, size, [&out](std::string_view piece) { out.Write(piece); });
    } else {
        // Each finding is written as it is made; the counts follow them.
        report.stream = [&](const Diagnostic &d) { out.Write(FormatFindingText(d, o.file)); };
        CheckFileInto(o.file, ini ? &*ini : nullptr, report, &size, settings);
        out.Write(FormatCheckSummary(report, o.file));
    }
    out.Flush();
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
