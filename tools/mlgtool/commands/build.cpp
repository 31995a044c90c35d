#include "commands/build.h"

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
    // An MLG file holds a block for each position from 0 on: a source without
    // a language column would make a file that the loader refuses.
    if (table.languages.empty())
        throw ToolError(o.source, 0, "the header row names no language column (id,aux,<language>...)");
    WriteTableFile(std::move(table), o.output, true, diagnostics);
    return 0;
}

}  // namespace mlgtool
