/*
 * Merges the translations of one PO file into a table and writes the table back in the format it
 * was read in. The settings are filled first, since reading the PO file already needs them; the
 * table is read after that, changed in memory and written last. A ToolError before the write
 * leaves the target as it was.
 */
#include "commands/po_import.h"

#include "ini_file.h"
#include "po_io.h"
#include "text_table.h"

namespace mlgtool {

int RunPoImport(const PoImportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    ImportPoSettings settings;
    settings.position = o.position;
    settings.useFuzzy = o.useFuzzy;
    settings.match = o.match;
    settings.verbose = o.verbose;
    // Points into the local `ini`, which must therefore outlive both calls that take the settings.
    settings.ini = ini ? &*ini : nullptr;
    settings.force = o.force;
    // The PO file first, and libgettextpo's reading of it let go, then the
    // table.
    const PoUnits units = ReadPoUnits(o.po, settings, diagnostics);
    bool isMlg = false;
    TextTable table = ReadTableFile(o.into, ini ? &*ini : nullptr, diagnostics, &isMlg);
    // Set only now, as the kind of target is known once ReadTableFile has filled `isMlg`;
    // ReadPoUnits above runs without it.
    settings.keepStates = !isMlg;
    ImportPoUnits(units, settings, table, diagnostics);
    // The table is given away here and must not be used afterwards.
    WriteTableFile(std::move(table), o.output.empty() ? o.into : o.output, isMlg, diagnostics);
    return 0;
}

void WirePoImport(CommandLine &line) {
    PoImportOptions &o =
        line.Command("po-import", "Put the translations of a PO file into a CSV source or MLG file", RunPoImport);
    line.Option("PO", o.po, "PO file").Required().Type("PO");
    line.Option("--into", o.into, "the CSV source or MLG file to update").Required().Type("FILE");
    line.Option("-o,--output", o.output, "where to write the result (default: the --into file)").Type("FILE");
    line.Option("--lang", o.position,
                "language position (default: the PO header's X-MLG-Position, else its Language by the --ini IDs)")
        .Type("POSITION").Range(0, 65535);
    line.Flag("--use-fuzzy", o.useFuzzy, "take fuzzy entries as finished translations");
    line.Option("--match", o.match,
                "number: by the id: references of an mlgtool export; source: by msgctxt (the keys) and msgid (the "
                "reference texts), for PO files of other projects; auto (default): number when the header has "
                "X-MLG-Position")
        .OneOf({"auto", "number", "source"});
    line.Flag("--verbose", o.verbose, "name each entry that matches no text");
    line.Flag("--force", o.force,
              "take a file whose Language is another than that of --lang, or of another project that matches few "
              "texts");
    line.Ini(o.ini, "INI file (column names of a CSV source)");
}

}  // namespace mlgtool
