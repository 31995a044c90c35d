#include "commands/get.h"

#include "fileio.h"
#include "mlg_text.h"
#include "text_table.h"

namespace mlgtool {

int RunGet(const GetOptions &o, Diagnostics &diagnostics) {
    const mlgw::MlgImage image = ReadMlgImage(o.file);
    const long p = o.position < 0 ? 0 : o.position;
    if (o.number > 65535) throw ToolError("text number " + std::to_string(o.number) + " is not from 0 to 65535");
    for (const mlgw::MlgFault &f : image.faults)
        if (f.position < 0 || f.position == p)
            throw ToolError(o.file, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]");
    if (!image.hasBound || static_cast<unsigned long>(p) > image.bound)
        throw ToolError(o.file, 0, "position " + std::to_string(p) + " is above the language bound " +
                                       std::to_string(image.bound));
    const mlgw::MlgReadRecord *found = nullptr;
    size_t count = 0;
    for (const mlgw::MlgReadRecord &r : image.blocks[p].records)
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
