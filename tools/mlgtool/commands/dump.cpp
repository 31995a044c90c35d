#include "commands/dump.h"

#include "fallback.h"
#include "fileio.h"
#include "ini_file.h"
#include "listing.h"
#include "mlg_file.h"
#include "text_table.h"

namespace mlgtool {

int RunDump(const DumpOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    MlgFile file(o.file);
    if (o.format == "csv" && (file.Size() < 2 || file.Read(0, 2)[0] != kMlgMagic0 || file.Read(0, 2)[1] != kMlgMagic1)) {
        // A CSV source: written back in the canonical form, with every
        // column it has (the plural column among them).
        TextTable source = ReadCsvSourceFile(o.file, ini ? &*ini : nullptr);
        if (o.position >= 0) {
            if (static_cast<size_t>(o.position) >= source.languages.size())
                throw ToolError(o.file, 0, "no language position " + std::to_string(o.position));
            TableLanguage only = std::move(source.languages[o.position]);
            source.languages.assign(1, std::move(only));
        }
        const size_t warned = diagnostics.Warnings();
        WriteCsvFile(source, o.output, diagnostics);
        return diagnostics.Warnings() > warned ? 1 : 0;
    }
    const mlgw::MlgImage header = file.TooLarge() ? TooLargeImage(file.Size()) : mlgw::MlgScanner(file).Header();
    if (o.position >= 0 && (!header.hasBound || static_cast<unsigned long>(o.position) > header.bound))
        throw ToolError(o.file, 0, "no language position " + std::to_string(o.position) + " (the language bound is " +
                                       (header.hasBound ? std::to_string(header.bound) : std::string("missing")) + ")");
    if (o.format == "listing") {
        const mlgw::MlgImage image = file.TooLarge() ? header : mlgw::ParseMlg(file);
        WriteFileAtomically(o.output, FormatListing(image, o.file, o.position));
        return 0;
    }
    if (file.TooLarge()) {
        const mlgw::MlgFault &f = header.faults.front();
        throw ToolError(o.file, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code +
                                       "] (run \"mlgtool check\" for every fault)");
    }
    const size_t before = diagnostics.Warnings();
    TextTable table = ReadMlgTable(file, o.file, ini ? &*ini : nullptr, diagnostics);
    // Texts that build --fill-missing filled are no part of the source.
    const std::vector<size_t> filled = DropFilled(table);
    for (size_t p = 0; p < filled.size(); ++p)
        if (filled[p] && (o.position < 0 || static_cast<size_t>(o.position) == p))
            diagnostics.Note(o.file, 0, "position " + std::to_string(p) + ": " + std::to_string(filled[p]) +
                                            (filled[p] == 1 ? " text" : " texts") +
                                            " filled by build --fill-missing left out");
    if (o.position >= 0) {
        TableLanguage only = std::move(table.languages[o.position]);
        if (only.name == std::to_string(o.position) || !ini) only.name = std::to_string(o.position);
        table.languages.assign(1, std::move(only));
    }
    WriteCsvFile(table, o.output, diagnostics);
    return diagnostics.Warnings() > before ? 1 : 0;
}

void WireDump(CommandLine &line) {
    DumpOptions &o = line.Command("dump", "Write an MLG file back as CSV source, or list its bytes", RunDump);
    line.Option("FILE", o.file, "MLG file, or a CSV source to write in the canonical form").Required().Type("MLG");
    line.Option("-o,--output", o.output, "output file (default: standard output)").Type("FILE");
    line.Option("--lang", o.position, "only this language position").Type("POSITION").Range(0, 65535);
    line.Option("--format", o.format, "csv (default) or listing (header, offsets, records)").OneOf({"csv", "listing"});
    line.Ini(o.ini, "name the language columns after this INI file");
}

}  // namespace mlgtool
