/*
 * Reads the INI file twice: IniPlaces indexes its bytes to find the lines of sections and keys,
 * and ReadLanguageList gives the values. ReadIniConfig then turns the reason the list reader
 * stopped into a ToolError at the best line known, or copies the entries into an IniConfig. The
 * values come from the library's reader alone; IniPlaces adds only lines and, for messages, the
 * count as written.
 */
#include "ini_file.h"

#include <string>
#include <utility>

#include "config/language_list.h"
#include "diag.h"
#include "fileio.h"
#include "library_text.h"
#include "mlg_text.h"
#include "os.h"
#include "text/ini_text.h"

using namespace qvrcore;

namespace mlgtool {

namespace {

std::string SectionName(int32_t position) {
    QvrWChar name[16];
    FormatSectionName(position, name);
    return FromLibrary(name);
}

// Frees a list's entries however the reader's scope is left.
struct ListOwner {
    // Zeroed from the start, so that FreeListEntries never gets indeterminate members.
    LanguageList list{};
    ~ListOwner() { FreeListEntries(&list); }
};


}  // namespace

IniPlaces::IniPlaces(std::string bytes) : text_(std::move(bytes)) { text_.Index(); }

// An absent key gives 0 and leaves `value` as it was.
size_t IniPlaces::Key(const std::string &section, const std::string &key, std::string *value) const {
    std::u16string text;
    size_t line = 0;
    if (!text_.Find(U16(section), U16(key), kIniValueCapacity - 1, text, &line)) return 0;
    if (value != nullptr) *value = mlgw::Utf16ToUtf8(text);
    return line;
}

size_t IniPlaces::Section(const std::string &section) const { return text_.SectionLine(U16(section)); }

// Widens char by char, which is right for ASCII only; the callers in this file pass fixed names
// and SectionName's results.
std::u16string IniPlaces::U16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

IniConfig ReadIniConfig(const std::string &path) {
    const IniPlaces lines(ReadWholeFile(path));  // also names a file that cannot be read
    const LibraryText widePath = ToLibrary(LibraryFilePath(path));
    ListOwner owner;
    LanguageList &list = owner.list;
    ReadLanguageList(widePath.c_str(), kListReadWithoutDefault, &list);

    std::string countText;
    const size_t countLine = lines.Key("main", "NumberLangs", &countText);
    const int32_t n = list.numberLangs;
    if (list.stop == kListNoCount)
        throw ToolError(path, 0, "[main] has no NumberLangs: the library loads no language");
    if (list.stop == kListCountBelowOne)
        throw ToolError(path, countLine, "NumberLangs \"" + countText + "\" is " +
                                             std::to_string(n) + ": the library loads no language");
    // 65536 itself passes: it means positions 0 to 65535, the range of a 16-bit number.
    if (n > 65536)
        throw ToolError(path, countLine, "NumberLangs " + std::to_string(n) +
                                             " exceeds the 65536 positions an MLG file can hold");
    const std::string section = list.failedPosition >= 0 ? SectionName(list.failedPosition) : std::string();
    const size_t sectionLine = section.empty() ? 0 : lines.Section(section);
    switch (list.stop) {
    case kListNoName:
        // The reader stops alike for a missing section and a missing NAME; the header's line tells
        // them apart. With NumberLangs 3 and no section for position 2, the error points at the
        // NumberLangs line.
        if (sectionLine == 0)
            throw ToolError(path, countLine, "no section [" + section + "] although NumberLangs is " +
                                                 std::to_string(n));
        throw ToolError(path, sectionLine, "[" + section + "] has no NAME");
    case kListNoId: throw ToolError(path, sectionLine, "[" + section + "] has no ID");
    case kListNoCodePage: throw ToolError(path, sectionLine, "[" + section + "] has no ACP");
    case kListNoMemory: throw std::bad_alloc();
    default: break;
    }

    IniConfig config;
    config.file = path;
    config.hasDefault = list.defaultRead == 1;
    config.defaultLanguage = list.defaultPosition;
    config.defaultLine = lines.Key("main", "DefaultLanguage");
    // The names are copied into strings here, since `owner` frees the entries on return.
    for (int32_t i = 0; i < list.count; ++i) {
        const LanguageEntry &e = list.entries[i];
        config.languages.push_back(IniLanguage{FromLibrary(e.name), e.id, e.codePage, lines.Section(SectionName(i))});
    }
    return config;
}

std::optional<IniConfig> ReadOptionalIni(const std::string &path) {
    if (path.empty()) return std::nullopt;
    return ReadIniConfig(path);
}

}  // namespace mlgtool
