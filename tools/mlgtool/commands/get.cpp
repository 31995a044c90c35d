/*
 * Prints one text of an MLG file, reading only the header and the block of the wanted position.
 * Faults found in these two stop the command before the block is searched; a text that is not
 * there is a note and status 1.
 */
#include "commands/get.h"

#include <optional>
#include <vector>

#include "fileio.h"
#include "mlg_text.h"
#include "mlg_file.h"
#include "mlg_reader.h"

namespace mlgtool {

int RunGet(const GetOptions &o, Diagnostics &diagnostics) {
    MlgFile file(o.file);
    const long p = o.position < 0 ? 0 : o.position;
    if (o.number > 65535) throw ToolError("text number " + std::to_string(o.number) + " is not from 0 to 65535");
    // The header and the one block: faults elsewhere do not matter here.
    std::optional<mlgw::MlgScanner> scanner;
    // The scanner is created only for a file that is not too large; otherwise it stays empty, and
    // the conditions below must keep Block from being called.
    const mlgw::MlgImage header = file.TooLarge() ? TooLargeImage(file.Size()) : scanner.emplace(file).Header();
    std::vector<mlgw::MlgFault> faults = header.faults;
    mlgw::MlgReadBlock block;
    if (faults.empty() && header.hasBound && static_cast<unsigned long>(p) <= header.bound)
        block = scanner->Block(static_cast<uint16_t>(p), true, faults);
    // The first fault throws, ahead of the bound check, so a damaged header is reported as such.
    for (const mlgw::MlgFault &f : faults)
        throw ToolError(o.file, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]");
    if (!header.hasBound || static_cast<unsigned long>(p) > header.bound)
        throw ToolError(o.file, 0, "position " + std::to_string(p) + " is above the language bound " +
                                       std::to_string(header.bound));
    const mlgw::MlgReadRecord *found = nullptr;
    size_t count = 0;
    // count goes up only on a match: for numbers 5, 7, 5 and a wanted 5, found stays on the first
    // record and count ends at 2. found points into block.records, which must not change before
    // the text is printed.
    for (const mlgw::MlgReadRecord &r : block.records)
        if (r.number == o.number && count++ == 0) found = &r;
    if (!found) {
        diagnostics.Note(o.file, 0, "no text " + std::to_string(o.number) + " in position " + std::to_string(p));
        return 1;
    }
    if (count > 1)
        diagnostics.Warn(o.file, 0, "text " + std::to_string(o.number) + " appears " + std::to_string(count) +
                                        " times in position " + std::to_string(p) + "; the first is printed");
    size_t replaced = 0;
    const std::string text = mlgw::Utf16ToUtf8(found->text, &replaced) + "\n";
    if (replaced) diagnostics.Warn(o.file, 0, "unpaired surrogates printed as U+FFFD");
    WriteStandardOutput(text);
    return 0;
}

}  // namespace mlgtool
