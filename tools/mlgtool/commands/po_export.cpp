#include "commands/po_export.h"

#include "fallback.h"
#include "ini_file.h"
#include "os.h"
#include "po_io.h"
#include "text_table.h"

namespace mlgtool {

namespace {

// The file name without directory and extension: the PO header's project.
std::string BaseName(const std::string &path) {
    std::string base = path.substr(FileNameStart(path));
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

int RunPoExport(const PoExportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    TextTable table = ReadTableFile(o.input, iniPtr, diagnostics);
    DropFilled(table);  // a text build --fill-missing filled goes out as untranslated
    ExportPoSettings settings;
    settings.position = static_cast<size_t>(o.position);
    settings.reference = static_cast<size_t>(o.reference);
    settings.project = BaseName(o.input);
    ExportPo(table, settings, iniPtr, o.output, diagnostics);
    return 0;
}

}  // namespace mlgtool
