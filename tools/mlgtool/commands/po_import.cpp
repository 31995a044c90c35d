/*
 * Merges a PO file into a table and writes the table back in the kind of file it came from, over
 * the input when no output is named.
 */
#include "commands/po_import.h"

#include "ini_file.h"
#include "po_io.h"
#include "text_table.h"

namespace mlgtool {

int RunPoImport(const PoImportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    // Set by ReadTableFile; it decides both keepStates and the output format.
    bool isMlg = false;
    TextTable table = ReadTableFile(o.into, ini ? &*ini : nullptr, diagnostics, &isMlg);
    ImportPoSettings settings;
    settings.position = o.position;
    settings.useFuzzy = o.useFuzzy;
    settings.match = o.match;
    settings.verbose = o.verbose;
    settings.keepStates = !isMlg;
    ImportPo(o.po, settings, table, diagnostics);
    WriteTableFile(std::move(table), o.output.empty() ? o.into : o.output, isMlg, diagnostics);
    return 0;
}

}  // namespace mlgtool
