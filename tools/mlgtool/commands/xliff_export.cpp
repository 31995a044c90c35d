/*
 * Writes the texts of one language beside those of a reference language as an XLIFF file.
 * RunXliffExport loads only the languages it needs, drops the filled texts, turns the options into
 * ExportXliffSettings and leaves the writing to ExportXliff.
 */
#include "commands/xliff_export.h"

#include "fallback.h"
#include "ini_file.h"
#include "text_table.h"
#include "xliff_io.h"

namespace mlgtool {

int RunXliffExport(const XliffExportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    // The language, its reference and position 0 (whose records say what is
    // stale): the others are not held.
    TextTable table = ReadTableFile(o.input, iniPtr, diagnostics, nullptr,
                                          TableScope::Only({0, static_cast<size_t>(o.position),
                                                            static_cast<size_t>(o.reference)}));
    DropFilled(table);  // a text build --fill-missing filled goes out as untranslated
    ExportXliffSettings settings;
    settings.position = static_cast<size_t>(o.position);
    settings.reference = static_cast<size_t>(o.reference);
    settings.version = o.version == "1.2" ? XliffVersion::V1_2 : XliffVersion::V2_0;
    // Only the file name goes into the XLIFF file, not the user's directories: "texts/app.csv"
    // becomes "app.csv". Both separators are looked for, whatever the system.
    const size_t slash = o.input.find_last_of("/\\");
    settings.original = slash == std::string::npos ? o.input : o.input.substr(slash + 1);
    ExportXliff(table, settings, iniPtr, o.output, diagnostics);
    return 0;
}

void WireXliffExport(CommandLine &line) {
    XliffExportOptions &o =
        line.Command("xliff-export", "Write one language pair as an XLIFF file for CAT tools", RunXliffExport);
    line.Option("INPUT", o.input, "MLG file or CSV source").Required().Type("FILE");
    // The range keeps negative numbers out, which the casts to size_t in RunXliffExport would turn
    // into huge positions.
    line.Option("--lang", o.position, "language position to export").Required().Type("POSITION").Range(0, 65535);
    line.Option("--reference", o.reference, "position of the source texts (default 0)").Type("POSITION")
        .Range(0, 65535);
    line.Option("--version", o.version, "XLIFF version: 2.0 (default) or 1.2").OneOf({"2.0", "1.2"});
    line.Option("-o,--output", o.output, "XLIFF file to write (default: standard output)").Type("XLIFF");
    line.Ini(o.ini, "INI file (column names of a CSV source; the language tags)");
}

}  // namespace mlgtool
