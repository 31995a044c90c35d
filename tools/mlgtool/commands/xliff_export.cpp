#include "commands/xliff_export.h"

#include "fallback.h"
#include "ini_file.h"
#include "text_table.h"
#include "xliff_io.h"

namespace mlgtool {

int RunXliffExport(const XliffExportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    TextTable table = ReadTableFile(o.input, iniPtr, diagnostics);
    DropFilled(table);  // a text build --fill-missing filled goes out as untranslated
    ExportXliffSettings settings;
    settings.position = static_cast<size_t>(o.position);
    settings.reference = static_cast<size_t>(o.reference);
    settings.version = o.version == "1.2" ? XliffVersion::V1_2 : XliffVersion::V2_0;
    const size_t slash = o.input.find_last_of("/\\");
    settings.original = slash == std::string::npos ? o.input : o.input.substr(slash + 1);
    ExportXliff(table, settings, iniPtr, o.output, diagnostics);
    return 0;
}

}  // namespace mlgtool
