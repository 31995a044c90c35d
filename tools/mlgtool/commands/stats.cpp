/*
 * Prints one line per language of an MLG file or CSV source: how many texts it has and, past
 * position 0, how it compares with that reference. RunStats first notes which texts are only
 * fallback fills, takes them out of the table and counts what is left. WireStats binds the command
 * line to the StatsOptions that RunStats reads.
 */
#include "commands/stats.h"

#include <cstdio>
#include <set>

#include "fallback.h"
#include "plural_texts.h"
#include "fileio.h"
#include "ini_file.h"
#include "text_table.h"
#include "translation_state.h"

namespace mlgtool {

int RunStats(const StatsOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    bool isMlg = false;
    TextTable table = ReadTableFile(o.input, ini ? &*ini : nullptr, diagnostics, &isMlg);
    if (table.languages.empty()) throw ToolError(o.input, 0, "no language");
    // Filled texts (fallback.h) are no translations: those an MLG file marks
    // count as missing, and for a source whose INI file gives fallback
    // chains the missing ones a build with --fill-missing fills are named.
    std::vector<std::set<uint16_t>> filledNumbers(table.languages.size());
    // Must run before DropFilled, which takes these texts out of the table and their numbers with
    // them.
    for (size_t p = 0; p < table.languages.size(); ++p)
        for (const auto &f : table.languages[p].filled) filledNumbers[p].insert(f.first);
    DropFilled(table);
    if (!isMlg && ini) {
        const std::vector<FallbackChain> chains = ReadFallbackChains(*ini);
        if (AnyChainGiven(chains)) {
            const FillPlan plan = PlanFill(table, chains, PluralFormsOf(table, &*ini));
            for (size_t p = 0; p < plan.size(); ++p)
                for (const auto &f : plan[p]) filledNumbers[p].insert(f.first);
        }
    }
    // Of the reference's texts, as "missing" counts them.
    std::vector<size_t> filled(table.languages.size());
    // Adds 1 for a number the reference has and 0 for one it lacks: filled numbers 3, 4 and 9
    // against reference texts 3 and 4 give 2.
    for (size_t p = 0; p < filled.size(); ++p)
        for (uint16_t n : filledNumbers[p]) filled[p] += table.languages[0].texts.count(n);
    std::string out;
    for (size_t p = 0; p < table.languages.size(); ++p) {
        const TableLanguage &l = table.languages[p];
        // The INI file may name fewer languages than the table holds; positions past its end keep
        // the table's own name. A name equal to the position is not repeated: position 2 named "2"
        // prints as "position 2: ".
        const std::string name = ini && p < ini->languages.size() ? ini->languages[p].name : l.name;
        out += "position " + std::to_string(p) + (name != std::to_string(p) ? " (" + name + ")" : "") + ": " +
               std::to_string(l.texts.size()) + (l.texts.size() == 1 ? " text" : " texts");
        if (p == 0) {
            out += ", reference\n";
            continue;
        }
        const LanguageStats st = StatsOf(table, p, ini ? &*ini : nullptr);
        char share[32];
        std::snprintf(share, sizeof share, "%.1f%%", 100.0 * st.TranslatedShare());
        out += ", " + std::to_string(st.missing) + " missing";
        if (filled[p]) out += " (" + std::to_string(filled[p]) + " filled by build --fill-missing)";
        // A tracked language shows its count even at 0, which tells it from one without records.
        if (st.tracked) out += ", " + std::to_string(st.stale) + " stale";
        out += std::string(", ") + share + " translated";
        if (st.extra) out += ", " + std::to_string(st.extra) + " not in the reference";
        out += "\n";
    }
    // Written in one piece after the loop, so that a ToolError thrown above leaves no partial
    // figures.
    WriteStandardOutput(out);
    return 0;
}

void WireStats(CommandLine &line) {
    StatsOptions &o =
        line.Command("stats", "Texts per language, missing ones and the share translated", RunStats);
    line.Option("FILE", o.input, "MLG file or CSV source").Required().Type("FILE");
    line.Ini(o.ini, "name the languages after this INI file");
}

}  // namespace mlgtool
