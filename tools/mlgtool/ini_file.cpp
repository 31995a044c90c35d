#include "ini_file.h"

#include <string>

#include "config/language_list.h"
#include "diag.h"
#include "fileio.h"
#include "mlg_text.h"
#include "os.h"
#include "text/utf8.h"

using namespace qvrcore;

namespace mlgtool {

namespace {

using WideText = std::basic_string<QvrWChar>;

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// The file's text as UTF-8 (or as its bytes, for an 8-bit file).
std::string ScanText(const std::string &bytes) {
    const bool le = bytes.compare(0, 2, "\xFF\xFE") == 0, be = bytes.compare(0, 2, "\xFE\xFF") == 0;
    if (le || be) {
        std::u16string units;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
            units.push_back(static_cast<char16_t>(le ? a | (b << 8) : (a << 8) | b));
        }
        return mlgw::Utf16ToUtf8(units);
    }
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
}

// A path as the library takes it: file names are bytes, and bytes that are
// not UTF-8 travel as the codec's byte units, as the POSIX layer reads them.
WideText Wide(const std::string &path) {
    std::u16string units;
    TextUtf8ToUtf16(path.data(), path.size(), TextInvalid::kBytes, units);
    return WideText(units.begin(), units.end());
}

std::string Utf8(const QvrWChar *text) {
    std::u16string units;
    for (; *text; ++text) units.push_back(static_cast<char16_t>(*text));
    return mlgw::Utf16ToUtf8(units);
}

std::string SectionName(int32_t position) {
    QvrWChar name[16];
    FormatSectionName(position, name);
    return Utf8(name);
}

// Frees a list's entries however the reader's scope is left.
struct ListOwner {
    LanguageList list{};
    ~ListOwner() { FreeListEntries(&list); }
};

}  // namespace

IniLineIndex::IniLineIndex(const std::string &bytes) {
    const std::string text = ScanText(bytes);
    std::string section;
    size_t line = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string content = Trim(text.substr(pos, end - pos));
        ++line;
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (content.empty() || content[0] == ';') continue;
        if (content[0] == '[') {
            const size_t close = content.rfind(']');
            section = Lower(Trim(content.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            if (!Find(section, "")) entries_.push_back(Entry{section, "", line, ""});
            continue;
        }
        const size_t eq = content.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Lower(Trim(content.substr(0, eq)));
        if (!key.empty() && !Find(section, key))
            entries_.push_back(Entry{section, key, line, Trim(content.substr(eq + 1))});
    }
}

const IniLineIndex::Entry *IniLineIndex::Find(const std::string &section, const std::string &key) const {
    const std::string s = Lower(section), k = Lower(key);
    for (const Entry &e : entries_)
        if (e.section == s && e.key == k) return &e;
    return nullptr;
}

size_t IniLineIndex::Section(const std::string &section) const {
    const Entry *e = Find(section, "");
    return e ? e->line : 0;
}

size_t IniLineIndex::Key(const std::string &section, const std::string &key) const {
    const Entry *e = key.empty() ? nullptr : Find(section, key);
    return e ? e->line : 0;
}

std::string IniLineIndex::Value(const std::string &section, const std::string &key) const {
    const Entry *e = key.empty() ? nullptr : Find(section, key);
    return e ? e->value : std::string();
}

IniConfig ReadIniConfig(const std::string &path) {
    const IniLineIndex lines(ReadWholeFile(path));  // also names a file that cannot be read
    const WideText widePath = Wide(LibraryFilePath(path));
    ListOwner owner;
    LanguageList &list = owner.list;
    ReadLanguageList(widePath.c_str(), widePath.c_str(), kListReadWithoutDefault, &list);

    const size_t countLine = lines.Key("main", "NumberLangs");
    const int32_t n = list.numberLangs;
    if (list.stop == kListNoCount)
        throw ToolError(path, 0, "[main] has no NumberLangs: the library loads no language");
    if (list.stop == kListCountBelowOne)
        throw ToolError(path, countLine, "NumberLangs \"" + lines.Value("main", "NumberLangs") + "\" is " +
                                             std::to_string(n) + ": the library loads no language");
    if (n > 65536)
        throw ToolError(path, countLine, "NumberLangs " + std::to_string(n) +
                                             " exceeds the 65536 positions an MLG file can hold");
    const std::string section = list.failedPosition >= 0 ? SectionName(list.failedPosition) : std::string();
    const size_t sectionLine = section.empty() ? 0 : lines.Section(section);
    switch (list.stop) {
    case kListNoName:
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
    for (int32_t i = 0; i < list.count; ++i) {
        const LanguageEntry &e = list.entries[i];
        config.languages.push_back(IniLanguage{Utf8(e.name), e.id, e.codePage, lines.Section(SectionName(i))});
    }
    return config;
}

std::optional<IniConfig> ReadOptionalIni(const std::string &path) {
    if (path.empty()) return std::nullopt;
    return ReadIniConfig(path);
}

}  // namespace mlgtool
