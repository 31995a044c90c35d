#include "commands/stats.h"

#include <cstdio>

#include "fileio.h"
#include "ini_file.h"
#include "text_table.h"

namespace mlgtool {

int RunStats(const StatsOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const TextTable table = ReadTableFile(o.input, ini ? &*ini : nullptr, diagnostics);
    if (table.languages.empty()) throw ToolError(o.input, 0, "no language");
    std::string out;
    const auto &ref = table.languages[0].texts;
    for (size_t p = 0; p < table.languages.size(); ++p) {
        const TableLanguage &l = table.languages[p];
        const std::string name = ini && p < ini->languages.size() ? ini->languages[p].name : l.name;
        out += "position " + std::to_string(p) + (name != std::to_string(p) ? " (" + name + ")" : "") + ": " +
               std::to_string(l.texts.size()) + (l.texts.size() == 1 ? " text" : " texts");
        if (p == 0) {
            out += ", reference\n";
            continue;
        }
        size_t present = 0, extra = 0;
        for (const auto &t : ref) present += l.texts.count(t.first);
        for (const auto &t : l.texts) extra += ref.count(t.first) ? 0 : 1;
        char share[32];
        std::snprintf(share, sizeof share, "%.1f%%", ref.empty() ? 100.0 : 100.0 * present / ref.size());
        out += ", " + std::to_string(ref.size() - present) + " missing, " + share + " translated";
        if (extra) out += ", " + std::to_string(extra) + " not in the reference";
        out += "\n";
    }
    WriteStandardOutput(out);
    return 0;
}

}  // namespace mlgtool
