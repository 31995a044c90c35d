/*
 * Turns one CSV source into one MLG file by reading it into a TextTable, changing that table in
 * place and writing it out. The order of the steps matters: stale translations are dropped before
 * the fill is planned, so with both options on, a text removed as stale counts as missing and can
 * be filled. Notes on what was left out or filled go to the Diagnostics, while an unusable source
 * ends the run with a ToolError before anything is written. WireBuild binds the command line to
 * the options that RunBuild reads.
 */
#include "commands/build.h"

#include "fallback.h"
#include "plural_texts.h"
#include "fileio.h"
#include "ini_file.h"
#include "text_table.h"
#include "translation_state.h"

namespace mlgtool {

int RunBuild(const BuildOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    TextTable table = ReadCsvSourceFile(o.source, ini ? &*ini : nullptr);
    if (!ini) {
        const std::string places = DescribeColumnPlaces(table);
        if (!places.empty())
            diagnostics.Note(o.source, 0, "without --ini the language columns go by their place: " + places);
    }
    // An MLG file holds a block for each position from 0 on: a source without
    // a language column would make a file that the loader refuses.
    if (table.languages.empty())
        throw ToolError(o.source, 0, "the header row names no language column (id,aux,<language>...)");
    // Starts at 1, so position 0 is not tested for staleness and loses no text here.
    for (size_t p = 1; p < table.languages.size(); ++p) {
        // Collected first and erased after the loop, since erasing an entry while the range-for
        // stands on it would invalidate its iterator.
        std::vector<uint16_t> stale;
        for (const auto &t : table.languages[p].texts)
            if (StatusOf(table, p, t.first).state == TranslationState::Stale) stale.push_back(t.first);
        if (stale.empty()) continue;
        const std::string &name = table.languages[p].name;
        // A column whose name is just its position is not named twice: "position 2" alone, but
        // "position 2 (German)" for a real name.
        diagnostics.Note(o.source, 0, "position " + std::to_string(p) +
                                          (name != std::to_string(p) ? " (" + name + ")" : "") + ": " +
                                          std::to_string(stale.size()) + " stale " +
                                          (stale.size() == 1 ? "translation" : "translations") +
                                          (o.noStale ? " left out (--no-stale)"
                                                     : " shipped (made from another reference text; --no-stale "
                                                       "leaves them out)"));
        if (o.noStale)
            for (uint16_t n : stale) table.languages[p].texts.erase(n);
    }
    if (o.fillMissing) {
        // Without an INI file the list of chains is empty. The plan only says what would be
        // filled, and the table stays as it is until ApplyFill.
        const FillPlan plan = PlanFill(table, ini ? ReadFallbackChains(*ini) : std::vector<FallbackChain>(),
                                      PluralFormsOf(table, ini ? &*ini : nullptr));
        for (size_t p = 0; p < plan.size(); ++p) {
            // Position 0 gets a note only when something is filled there; the later positions get
            // one even when their plan is empty.
            if (p == 0 && plan[p].empty()) continue;
            diagnostics.Note(o.source, 0, DescribeFill(table, plan, p));
        }
        ApplyFill(table, plan);
        // Keeps, for each filled text, the position it was taken from, so that the written file
        // can list it. This has to be done before the table is moved into the writer.
        for (size_t p = 0; p < plan.size(); ++p)
            for (const auto &f : plan[p]) table.languages[p].filled[f.first] = f.second.from;
    }
    WriteTableFile(std::move(table), o.output, true, diagnostics);
    return 0;
}

void WireBuild(CommandLine &line) {
    BuildOptions &o = line.Command("build", "Make an MLG file from a CSV source (id,aux,<language>...)", RunBuild);
    line.Option("SOURCE", o.source, "CSV source, UTF-8, RFC 4180").Required().Type("CSV");
    line.Option("-o,--output", o.output, "MLG file to write").Required().Type("MLG");
    line.Ini(o.ini, "match the language columns to the NAMEs of this INI file and write its positions");
    line.Flag("--no-stale", o.noStale,
              "leave out the translations made from another reference text than today's (the :from columns)");
    line.Flag("--fill-missing", o.fillMissing,
              "fill each language's missing texts from its FALLBACK chain in the INI file, else from position 0 (the "
              "file lists them, so that no filled text passes for a translation)");
}

}  // namespace mlgtool
