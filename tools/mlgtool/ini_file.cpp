#include "ini_file.h"

#include <cstdio>
#include <map>
#include <optional>

#include "diag.h"
#include "fileio.h"
#include "mlg_text.h"

namespace mlgtool {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the undefined ones map to the C1 controls
// of the same value, as Windows does.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string DecodeIni(const std::string &bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        std::u16string w;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            w.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                              (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        return mlgw::Utf16ToUtf8(w);
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    std::u16string w;
    if (mlgw::Utf8ToUtf16(bytes, w)) return bytes;
    w.clear();
    for (char c : bytes) {
        uint8_t b = static_cast<uint8_t>(c);
        w.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t{b});
    }
    return mlgw::Utf16ToUtf8(w);
}

bool IsIniBlank(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && IsIniBlank(s[b])) ++b;
    while (e > b && IsIniBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Cuts a value to 255 UTF-16 code units, as the library's reads do.
std::string CutTo255(const std::string &value) {
    std::u16string w;
    if (!mlgw::Utf8ToUtf16(value, w) || w.size() <= 255) return value;
    w.resize(255);
    return mlgw::Utf16ToUtf8(w);
}

struct Value {
    std::string text;
    size_t line;
};

struct Section {
    size_t line = 0;
    std::map<std::string, Value> keys;  // lower-case name -> first value
};

bool IsCleanBlank(char c) { return c == ' ' || c == '\t' || c == '"'; }

std::string CollapseBlanks(const std::string &s) {
    std::string out;
    bool inRun = false;
    for (char c : s) {
        if (IsCleanBlank(c)) {
            if (!inRun) out += ' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    if (!out.empty() && out.front() == ' ') out.erase(0, 1);
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::string CleanIniName(const std::string &value) {
    size_t cut = value.find("//");
    return CollapseBlanks(cut == std::string::npos ? value : value.substr(0, cut));
}

int32_t ParseIniNumber(const std::string &value) {
    const std::string s = CleanIniName(value);
    const size_t lower = s.find("0x"), upper = s.find("0X");
    if (lower != std::string::npos && upper != std::string::npos) return 0;
    if (lower != std::string::npos || upper != std::string::npos) {
        size_t at = (lower != std::string::npos ? lower : upper) + 2;
        if (at >= s.size()) return 0;
        uint32_t acc = 0;
        for (size_t i = at; i < s.size(); ++i) {
            char c = s[i];
            uint32_t d;
            if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
            else return 0;
            acc = (acc << 4) | d;
        }
        return static_cast<int32_t>(acc);
    }
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= 0x09 && s[i] <= 0x0D))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;  // saturates, as strtol does
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

IniConfig ParseIniConfig(const std::string &bytes, const std::string &file) {
    const std::string text = DecodeIni(bytes);
    std::map<std::string, Section> sections;
    Section *current = nullptr;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        ++lineNo;
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        else if (end < text.size() && text[end] == '\n') ++pos;
        if (size_t nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            if (close == std::string::npos) continue;
            std::string name = Lower(Trim(line.substr(1, close - 1)));
            auto inserted = sections.emplace(name, Section{});
            // Only the first section of a name is looked at.
            current = inserted.second ? &inserted.first->second : nullptr;
            if (current) current->line = lineNo;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !current) continue;
        std::string key = Lower(Trim(line.substr(0, eq)));
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        current->keys.emplace(key, Value{value, lineNo});
    }

    auto get = [&](const std::string &section, const std::string &key) -> std::optional<Value> {
        auto s = sections.find(Lower(section));
        if (s == sections.end()) return std::nullopt;
        auto k = s->second.keys.find(Lower(key));
        if (k == s->second.keys.end() || k->second.text == "ERROR") return std::nullopt;
        return Value{CutTo255(k->second.text), k->second.line};
    };

    IniConfig config;
    config.file = file;
    std::optional<Value> count = get("main", "NumberLangs");
    if (!count) throw ToolError(file, 0, "[main] has no NumberLangs: the library loads no language");
    int32_t n = ParseIniNumber(count->text);
    if (n <= 0)
        throw ToolError(file, count->line, "NumberLangs \"" + count->text + "\" is " + std::to_string(n) +
                                               ": the library loads no language");
    if (n > 65536)
        throw ToolError(file, count->line, "NumberLangs " + std::to_string(n) +
                                               " exceeds the 65536 positions an MLG file can hold");
    if (std::optional<Value> def = get("main", "DefaultLanguage")) {
        config.hasDefault = true;
        config.defaultLanguage = ParseIniNumber(def->text);
        config.defaultLine = def->line;
    }
    for (int32_t i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Lang%03d", static_cast<int>(i));
        auto s = sections.find(Lower(name));
        if (s == sections.end())
            throw ToolError(file, count->line, std::string("no section [") + name + "] although NumberLangs is " +
                                                   std::to_string(n));
        IniLanguage lang;
        lang.line = s->second.line;
        const char *keys[] = {"NAME", "ID", "ACP"};
        std::optional<Value> values[3];
        for (int k = 0; k < 3; ++k) {
            values[k] = get(name, keys[k]);
            if (!values[k])
                throw ToolError(file, lang.line, std::string("[") + name + "] has no " + keys[k]);
        }
        lang.name = CleanIniName(values[0]->text);
        lang.id = ParseIniNumber(values[1]->text);
        lang.codePage = ParseIniNumber(values[2]->text);
        config.languages.push_back(std::move(lang));
    }
    return config;
}

IniConfig ReadIniConfig(const std::string &path) { return ParseIniConfig(ReadWholeFile(path), path); }

std::optional<IniConfig> ReadOptionalIni(const std::string &path) {
    if (path.empty()) return std::nullopt;
    return ReadIniConfig(path);
}

}  // namespace mlgtool
