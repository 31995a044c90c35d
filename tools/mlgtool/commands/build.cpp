#include "commands/build.h"

#include "fileio.h"
#include "ini_file.h"
#include "text_table.h"

namespace mlgtool {

int RunBuild(const BuildOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    TextTable table = ReadCsvSourceFile(o.source, ini ? &*ini : nullptr);
    if (!ini) {
        const std::string places = DescribeColumnPlaces(table);
        if (!places.empty())
            diagnostics.Note(o.source, 0, "without --ini the language columns go by their place: " + places);
    }
    WriteTableFile(std::move(table), o.output, true, diagnostics);
    return 0;
}

void WireBuild(CommandLine &line) {
    BuildOptions &o = line.Command("build", "Make an MLG file from a CSV source (id,aux,<language>...)", RunBuild);
    line.Option("SOURCE", o.source, "CSV source, UTF-8, RFC 4180").Required().Type("CSV");
    line.Option("-o,--output", o.output, "MLG file to write").Required().Type("MLG");
    line.Ini(o.ini, "match the language columns to the NAMEs of this INI file and write its positions");
}

}  // namespace mlgtool
