/*
 * Merges the translations of an XLIFF file into a CSV source or MLG file. RunXliffImport reads the
 * units, then the table, lets ImportXliffUnits change the table in memory and writes it back in
 * the kind it was read as.
 */
#include "commands/xliff_import.h"

#include "ini_file.h"
#include "text_table.h"
#include "xliff_io.h"

namespace mlgtool {

int RunXliffImport(const XliffImportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    ImportXliffSettings settings;
    settings.position = o.position;
    settings.useFuzzy = o.useFuzzy;
    settings.verbose = o.verbose;
    // The XLIFF file first, and its tree let go, then the table.
    const XliffUnits units = ReadXliffUnits(o.xliff, settings);
    bool isMlg = false;
    // Read without a TableScope, unlike in the export: the table is written back, so the languages
    // not imported must be in it too.
    TextTable table = ReadTableFile(o.into, ini ? &*ini : nullptr, diagnostics, &isMlg);
    // Can be set only now, as ReadTableFile is what fills in `isMlg`; ReadXliffUnits ran without
    // this setting and the next.
    settings.keepStates = !isMlg;
    settings.ini = ini ? &*ini : nullptr;
    ImportXliffUnits(units, settings, table, diagnostics);
    // The table is moved from here and must not be used afterwards.
    WriteTableFile(std::move(table), o.output.empty() ? o.into : o.output, isMlg, diagnostics);
    return 0;
}

void WireXliffImport(CommandLine &line) {
    XliffImportOptions &o = line.Command(
        "xliff-import", "Put the translations of an XLIFF file into a CSV source or MLG file", RunXliffImport);
    line.Option("XLIFF", o.xliff, "XLIFF 2.0 or 1.2 file").Required().Type("XLIFF");
    line.Option("--into", o.into, "the CSV source or MLG file to update").Required().Type("FILE");
    line.Option("-o,--output", o.output, "where to write the result (default: the --into file)").Type("FILE");
    // The default -1 lies outside the range, so it can only mean that no position was given.
    line.Option("--lang", o.position, "language position (default: the file's X-MLG-Position note)")
        .Type("POSITION").Range(0, 65535);
    line.Flag("--use-fuzzy", o.useFuzzy,
              "take units that need review (initial, needs-review-...) as finished translations");
    line.Flag("--verbose", o.verbose, "name each unit that matches no text");
    line.Ini(o.ini, "INI file (column names of a CSV source)");
}

}  // namespace mlgtool
