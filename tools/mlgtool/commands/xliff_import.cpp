/*
 * Loads the target table, merges the XLIFF units into it in memory and writes it out last, so an
 * error in the import leaves the output as it was.
 */
#include "commands/xliff_import.h"

#include "ini_file.h"
#include "text_table.h"
#include "xliff_io.h"

namespace mlgtool {

int RunXliffImport(const XliffImportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    bool isMlg = false;
    TextTable table = ReadTableFile(o.into, ini ? &*ini : nullptr, diagnostics, &isMlg);
    ImportXliffSettings settings;
    settings.position = o.position;
    settings.useFuzzy = o.useFuzzy;
    settings.verbose = o.verbose;
    settings.keepStates = !isMlg;
    ImportXliff(o.xliff, settings, table, diagnostics);
    // isMlg tells what was read, so the format passed on does not depend on the output's name.
    WriteTableFile(std::move(table), o.output.empty() ? o.into : o.output, isMlg, diagnostics);
    return 0;
}

}  // namespace mlgtool
