#include "commands/get.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "QVRlangW_plural.h"
#include "fileio.h"
#include "ini_file.h"
#include "mlg_file.h"
#include "mlg_reader.h"
#include "mlg_text.h"

namespace mlgtool {

namespace {

// The first record of `number` in the block and how many carry it.
const mlgw::MlgReadRecord *Find(const mlgw::MlgReadBlock &block, unsigned long number, size_t *count) {
    const mlgw::MlgReadRecord *found = nullptr;
    *count = 0;
    for (const mlgw::MlgReadRecord &r : block.records)
        if (r.number == number && (*count)++ == 0) found = &r;
    return found;
}

// A count: a whole number from 0 to 2^64 - 1, in decimal digits only.
uint64_t CountOf(const std::string &text) {
    const std::string max = "18446744073709551615";
    const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || digits.size() > max.size() ||
        (digits.size() == max.size() && digits > max))
        throw ToolError("--count: the count must be a whole number from 0 to " + max + ": " + text);
    return std::stoull(digits);
}

}  // namespace

int RunGet(const GetOptions &o, Diagnostics &diagnostics) {
    const long p = o.position < 0 ? 0 : o.position;
    if (o.number > 65535) throw ToolError("text number " + std::to_string(o.number) + " is not from 0 to 65535");
    // The language's ID, for the count's category.
    uint32_t languageId = 0;
    const bool hasCount = !o.count.empty();
    const uint64_t pluralCount = hasCount ? CountOf(o.count) : 0;
    if (hasCount) {
        if (o.ini.empty()) throw ToolError("--count needs --ini: the INI file gives the language's ID");
        const IniConfig ini = ReadIniConfig(o.ini);
        if (static_cast<unsigned long>(p) >= ini.languages.size())
            throw ToolError(o.ini, 0, "position " + std::to_string(p) + " is not in the language list (" +
                                          std::to_string(ini.languages.size()) + " languages)");
        languageId = static_cast<uint32_t>(ini.languages[static_cast<size_t>(p)].id);
    }
    MlgFile file(o.file);
    // The header and the one block: faults elsewhere do not matter here.
    std::optional<mlgw::MlgScanner> scanner;
    const mlgw::MlgImage header = file.TooLarge() ? TooLargeImage(file.Size()) : scanner.emplace(file).Header();
    std::vector<mlgw::MlgFault> faults = header.faults;
    mlgw::MlgReadBlock block;
    if (faults.empty() && header.hasBound && static_cast<unsigned long>(p) <= header.bound)
        block = scanner->Block(static_cast<uint16_t>(p), true, faults);
    for (const mlgw::MlgFault &f : faults)
        throw ToolError(o.file, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]");
    if (!header.hasBound || static_cast<unsigned long>(p) > header.bound)
        throw ToolError(o.file, 0, "position " + std::to_string(p) + " is above the language bound " +
                                       std::to_string(header.bound));
    unsigned long number = o.number;
    size_t count = 0;
    const mlgw::MlgReadRecord *found = nullptr;
    if (hasCount) {
        const qvr::PluralCategory category = qvr::PluralCategoryFor(languageId, pluralCount);
        const unsigned long slot = qvr::PluralSlot(category), other = qvr::PluralSlot(qvr::PluralCategory::other);
        for (unsigned long s : {slot, other, 0ul}) {
            if (o.number + s > 65535) continue;
            found = Find(block, o.number + s, &count);
            if (!found) continue;
            number = o.number + s;
            if (s != slot)
                diagnostics.Note(o.file, 0, "count " + std::to_string(pluralCount) + " takes \"" +
                                                qvr::PluralCategoryName(category) + "\" (text " +
                                                std::to_string(o.number + slot) + "), which position " +
                                                std::to_string(p) + " lacks; text " + std::to_string(number) +
                                                " is printed");
            break;
        }
        if (!found) {
            diagnostics.Note(o.file, 0, "no form of plural text " + std::to_string(o.number) + " in position " +
                                            std::to_string(p));
            return 1;
        }
    } else {
        found = Find(block, o.number, &count);
        if (!found) {
            diagnostics.Note(o.file, 0, "no text " + std::to_string(o.number) + " in position " + std::to_string(p));
            return 1;
        }
    }
    if (count > 1)
        diagnostics.Warn(o.file, 0, "text " + std::to_string(number) + " appears " + std::to_string(count) +
                                        " times in position " + std::to_string(p) + "; the first is printed");
    size_t replaced = 0;
    const std::string text = mlgw::Utf16ToUtf8(found->text, &replaced) + "\n";
    if (replaced) diagnostics.Warn(o.file, 0, "unpaired surrogates printed as U+FFFD");
    WriteStandardOutput(text);
    return 0;
}

void WireGet(CommandLine &line) {
    GetOptions &o = line.Command("get", "Print one text as UTF-8 (reads the file, writes nothing)", RunGet);
    line.Option("FILE", o.file, "MLG file").Required().Type("MLG");
    line.Option("NUMBER", o.number, "text number").Required().Range(0, 65535);
    line.Option("--lang", o.position, "language position (default 0)").Type("POSITION").Range(0, 65535);
    line.Option("--count", o.count, "print the form of the plural text NUMBER that this count takes in the language "
                "(needs --ini)").Type("N");
    line.Ini(o.ini, "the language list: the ID of the position's language (for --count)");
}

}  // namespace mlgtool
