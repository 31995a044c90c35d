/*
 * Fills in, per translated language of a CSV source, the reference text that each translation was
 * made from. RunTrack checks the positions, compares the stored records with the texts of position
 * 0, changes the table in memory and writes it out at the end. A missing record is added; an
 * existing one is replaced only for a number given with --accept.
 */
#include "commands/track.h"

#include <set>

#include "fileio.h"
#include "ini_file.h"
#include "text_table.h"
#include "translation_state.h"

namespace mlgtool {

int RunTrack(const TrackOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    TextTable table = ReadCsvSourceFile(o.source, ini ? &*ini : nullptr);
    if (table.languages.size() < 2) throw ToolError(o.source, 0, "no language besides the reference");
    // The set drops positions given twice, so that no language is handled and counted a second
    // time.
    std::set<size_t> positions(o.positions.begin(), o.positions.end());
    for (size_t p : positions)
        if (p == 0 || p >= table.languages.size())
            throw ToolError(o.source, 0, "position " + std::to_string(p) + " is no translated language of the source");
    // Position 0 is left out here and refused above: it is the reference, and `ref` below points
    // into its texts while the other languages are changed.
    if (positions.empty())
        for (size_t p = 1; p < table.languages.size(); ++p) positions.insert(p);
    const std::set<int> accept(o.accept.begin(), o.accept.end());
    std::set<int> acceptedNumbers;
    const auto &ref = table.languages[0].texts;
    size_t recorded = 0, accepted = 0;
    for (size_t p : positions) {
        TableLanguage &lang = table.languages[p];
        lang.tracked = true;
        std::vector<std::pair<uint16_t, std::u16string>> records;  // what the column is to hold anew
        for (const auto &t : lang.texts) {
            // The reference text may stand under another number than the translation, so the
            // lookup goes through ReferenceNumberOf, while the record is kept under the
            // translation's own number. A translation with no reference text gets no record.
            auto r = ref.find(ReferenceNumberOf(table, t.first));
            if (r == ref.end()) continue;
            auto from = lang.madeFrom.find(t.first);
            if (from == lang.madeFrom.end()) {
                records.emplace_back(t.first, r->second.text);
                ++recorded;
            } else if (accept.count(t.first) && from->second != r->second.text) {
                records.emplace_back(t.first, r->second.text);
                ++accepted;
                acceptedNumbers.insert(t.first);
            }
        }
        for (const auto &record : records) lang.madeFrom.Set(record.first, record.second);
    }
    // A number is warned about only if it was stale in none of the positions handled. One stale in
    // positions 1 and 3 adds 2 to `accepted` but stands once in `acceptedNumbers`. A number that
    // just got its first record is warned about too.
    for (int n : accept)
        if (!acceptedNumbers.count(n))
            diagnostics.Warn(o.source, 0, "text " + std::to_string(n) + " has no stale translation" +
                                              (o.positions.empty() ? "" : " in the positions given") +
                                              ": nothing to accept");
    WriteCsvFile(table, o.output.empty() ? o.source : o.output, diagnostics);
    diagnostics.Note(o.source, 0, std::to_string(recorded) + " translations recorded as made from today's reference, " +
                                      std::to_string(accepted) + " stale ones accepted as current");
    return 0;
}

void WireTrack(CommandLine &line) {
    TrackOptions &o = line.Command(
        "track", "Record in a CSV source which reference text each translation was made from", RunTrack);
    line.Option("SOURCE", o.source, "CSV source").Required().Type("CSV");
    line.Option("-o,--output", o.output, "CSV file to write (default: the source)").Type("CSV");
    // The range can only keep out position 0; whether the source has the language is known once
    // RunTrack has read it.
    line.Option("--lang", o.positions, "only these language positions (default: all translations)")
        .Type("POSITION").CommaList().Range(1, 65535);
    line.Option("--accept", o.accept,
                "text numbers whose translations are current again (the reference change needs none new)")
        .Type("NUMBER").CommaList().Range(0, 65535);
    line.Ini(o.ini, "INI file (column names of the source)");
}

}  // namespace mlgtool
