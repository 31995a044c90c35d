#include "commands/build.h"

#include "fallback.h"
#include "fileio.h"
#include "ini_file.h"
#include "text_table.h"

namespace mlgtool {

int RunBuild(const BuildOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    TextTable table = ReadCsvSource(ReadWholeFile(o.source), o.source, ini ? &*ini : nullptr);
    if (!ini) {
        const std::string places = DescribeColumnPlaces(table);
        if (!places.empty())
            diagnostics.Note(o.source, 0, "without --ini the language columns go by their place: " + places);
    }
    if (o.fillMissing) {
        const FillPlan plan = PlanFill(table, ini ? ReadFallbackChains(*ini) : std::vector<FallbackChain>());
        for (size_t p = 0; p < plan.size(); ++p) {
            if (p == 0 && plan[p].empty()) continue;
            diagnostics.Note(o.source, 0, DescribeFill(table, plan, p));
        }
        ApplyFill(table, plan);
        for (size_t p = 0; p < plan.size(); ++p)
            for (const auto &f : plan[p]) table.languages[p].filled[f.first] = f.second.from;
    }
    WriteTableFile(std::move(table), o.output, true, diagnostics);
    return 0;
}

}  // namespace mlgtool
