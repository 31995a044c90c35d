/*
 * Fills one column of a CSV source with texts derived from those of position 0 and writes the
 * result to another path. An existing column of the given name is emptied and filled again in its
 * place, otherwise a new one is added at the end.
 */
#include "commands/pseudo.h"

#include "fileio.h"
#include "ini_file.h"
#include "pseudo_text.h"
#include "text_table.h"
#include "translation_state.h"

namespace mlgtool {

int RunPseudo(const PseudoOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    TextTable table = ReadCsvSourceFile(o.source, ini ? &*ini : nullptr);
    if (table.languages.empty()) throw ToolError(o.source, 0, "no language column to start from");
    size_t target = table.languages.size();
    // Starts at 1, so the column the texts are made from cannot become the target.
    for (size_t p = 1; p < table.languages.size(); ++p)
        if (table.languages[p].name == o.name) target = p;
    if (target == table.languages.size()) {
        table.languages.emplace_back();
        table.languages.back().name = o.name;
    }
    // Taken after emplace_back, which may move the languages and would leave an earlier reference
    // dangling.
    TableLanguage &pseudo = table.languages[target];
    pseudo.texts.clear();
    for (const auto &t : table.languages[0].texts) {
        // A copy of the whole entry, so that its other members go along and the text alone is
        // replaced.
        TableText p = t.second;
        p.text = PseudoText(t.second.text, AcceleratorOfText(table, t.first, u'&'));
        if (p.text.size() > mlgw::kMaxTextUnits)
            throw ToolError(o.source, t.second.line, "the pseudo-translation of text " + std::to_string(t.first) +
                                                         " would exceed 65535 code units");
        pseudo.texts.emplace(t.first, std::move(p));
    }
    WriteCsvFile(table, o.output, diagnostics);
    return 0;
}

void WirePseudo(CommandLine &line) {
    PseudoOptions &o =
        line.Command("pseudo", "Add a pseudo-translated language column to a CSV source", RunPseudo);
    line.Option("SOURCE", o.source, "CSV source").Required().Type("CSV");
    line.Option("-o,--output", o.output, "CSV file to write").Required().Type("CSV");
    line.Option("--name", o.name, "header of the new column (default Pseudo; an existing one is replaced)");
    line.Ini(o.ini, "INI file (column names of the source)");
}

}  // namespace mlgtool
