#include "commands/dump.h"

#include "fileio.h"
#include "ini_file.h"
#include "listing.h"
#include "text_table.h"

namespace mlgtool {

int RunDump(const DumpOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const mlgw::MlgImage image = ReadMlgImage(o.file);
    if (o.position >= 0 && (!image.hasBound || static_cast<unsigned long>(o.position) > image.bound))
        throw ToolError(o.file, 0, "no language position " + std::to_string(o.position) + " (the language bound is " +
                                       (image.hasBound ? std::to_string(image.bound) : std::string("missing")) + ")");
    if (o.format == "listing") {
        WriteFileAtomically(o.output, FormatListing(image, o.file, o.position));
        return 0;
    }
    const size_t before = diagnostics.Warnings();
    TextTable table = TableFromMlg(image, o.file, ini ? &*ini : nullptr, diagnostics);
    if (o.position >= 0) {
        TableLanguage only = std::move(table.languages[o.position]);
        if (only.name == std::to_string(o.position) || !ini) only.name = std::to_string(o.position);
        table.languages.assign(1, std::move(only));
    }
    const std::string csv = WriteCsvSource(table, diagnostics);
    WriteFileAtomically(o.output, csv);
    return diagnostics.Warnings() > before ? 1 : 0;
}

}  // namespace mlgtool
