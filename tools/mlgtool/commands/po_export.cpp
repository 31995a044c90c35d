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
    // Only the last extension goes: "a.b.mlg" gives "a.b". A name whose only dot comes first, like
    // ".mlg", is kept whole, as cutting would leave nothing.
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

}  // namespace

int RunPoExport(const PoExportOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const IniConfig *iniPtr = ini ? &*ini : nullptr;
    // The language, its reference and position 0 (whose records say what is
    // stale): the others are not held.
    TextTable table = ReadTableFile(o.input, iniPtr, diagnostics, nullptr,
                                          TableScope::Only({0, static_cast<size_t>(o.position),
                                                            static_cast<size_t>(o.reference)}));
    DropFilled(table);  // a text build --fill-missing filled goes out as untranslated
    ExportPoSettings settings;
    settings.position = static_cast<size_t>(o.position);
    settings.reference = static_cast<size_t>(o.reference);
    settings.project = BaseName(o.input);
    ExportPo(table, settings, iniPtr, o.output, diagnostics);
    return 0;
}

void WirePoExport(CommandLine &line) {
    PoExportOptions &o = line.Command("po-export", "Write one language as a gettext PO file", RunPoExport);
    line.Option("INPUT", o.input, "MLG file or CSV source").Required().Type("FILE");
    line.Option("--lang", o.position, "language position to export").Required().Type("POSITION").Range(0, 65535);
    line.Option("--reference", o.reference, "position of the msgid texts (default 0)").Type("POSITION")
        .Range(0, 65535);
    line.Option("-o,--output", o.output, "PO file to write (default: standard output)").Type("PO");
    line.Ini(o.ini, "INI file (column names of a CSV source; the PO header's Language)");
}

}  // namespace mlgtool
