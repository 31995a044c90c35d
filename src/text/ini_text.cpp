#include "text/ini_text.h"

#include <unordered_map>
#include <utility>

#include "codepages/codepages.h"
#include "text/utf8.h"

namespace {

using U16 = std::u16string;

bool IsBlank(uint32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

uint32_t AsciiLower(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

U16 Trimmed(const U16 &text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

U16 Folded(U16 text) {
    for (char16_t &c : text) c = static_cast<char16_t>(AsciiLower(c));
    return text;
}

bool HasLineBreak(const U16 &text) {
    for (char16_t c : text)
        if (c == u'\r' || c == u'\n') return true;
    return false;
}

// ---- Windows-1252 -------------------------------------------------------------
// Through the code page's table, as the Windows profile functions read and
// write a file that is not Unicode with the ANSI code page: the five bytes
// 1252 leaves undefined read as the C1 controls of the same number, and what
// it lacks is written as its best fit or '?'.

const CodePage *Cp1252() {
    static const CodePage *const page = CodePageFind(1252);
    return page;
}

char16_t Cp1252ToUnicode(unsigned char b) { return CodePageByteToUnit(Cp1252(), b); }

// One byte a unit, so the whole text fits with its terminator.
std::string Cp1252FromUnicode(const U16 &text) {
    std::string out(text.size() + 1, '\0');
    CodePageConvert(Cp1252(), text.data(), text.size(), &out[0], out.size());
    out.resize(text.size());
    return out;
}

enum class Encoding { kUtf8, kUtf8Bom, kCp1252, kUtf16Le, kUtf16Be };

}  // namespace

// The bytes of an INI file seen as a sequence of code units of its encoding:
// bytes for UTF-8 and Windows-1252, 16-bit units for UTF-16. Every character
// the parser looks at is ASCII, which is one unit in each of them.
struct IniText::Contents {
    explicit Contents(std::string text) : bytes(std::move(text)) {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
        size_t n = bytes.size();
        if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
            enc = Encoding::kUtf16Le;
            start = 2;
        } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
            enc = Encoding::kUtf16Be;
            start = 2;
        } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            enc = Encoding::kUtf8Bom;
            start = 3;
        } else {
            enc = TextIsUtf8(bytes.data(), n) ? Encoding::kUtf8 : Encoding::kCp1252;
            start = 0;
        }
        wide = enc == Encoding::kUtf16Le || enc == Encoding::kUtf16Be;
        // A stray last byte of a UTF-16 file is not a unit; it stays in place.
        units = wide ? (n - start) / 2 : n - start;
    }

    size_t ByteOffset(size_t unit) const { return start + (wide ? unit * 2 : unit); }

    uint32_t At(size_t i) const {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data()) + ByteOffset(i);
        if (!wide) return b[0];
        return enc == Encoding::kUtf16Le ? (b[0] | (b[1] << 8)) : ((b[0] << 8) | b[1]);
    }

    // Appends the text of units [begin, end) to `out`, stopping once `out`
    // holds `limit` code units or more.
    void Decode(size_t begin, size_t end, size_t limit, U16 &out) const {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
        size_t i = begin;
        while (i < end && out.size() < limit) {
            if (wide) {
                out.push_back(static_cast<char16_t>(At(i)));
                ++i;
            } else if (enc == Encoding::kCp1252) {
                out.push_back(Cp1252ToUnicode(b[start + i]));
                ++i;
            } else {
                // A byte that is not part of well-formed UTF-8 (possible only in
                // a file with BOM) stands for its Windows-1252 character.
                uint32_t cp;
                size_t len = TextUtf8Sequence(b + start + i, end - i, &cp);
                if (len == 0) {
                    out.push_back(Cp1252ToUnicode(b[start + i]));
                    ++i;
                } else {
                    TextAppendUtf16(cp, out);
                    i += len;
                }
            }
        }
    }

    // `text` in this file's encoding.
    std::string Encode(const U16 &text) const {
        std::string out;
        switch (enc) {
            case Encoding::kUtf16Le:
            case Encoding::kUtf16Be:
                for (char16_t c : text) {
                    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
                    out.push_back(enc == Encoding::kUtf16Le ? lo : hi);
                    out.push_back(enc == Encoding::kUtf16Le ? hi : lo);
                }
                break;
            case Encoding::kCp1252:
                out = Cp1252FromUnicode(text);
                break;
            case Encoding::kUtf8:
            case Encoding::kUtf8Bom:
                TextUtf16ToUtf8(text.data(), text.size(), TextInvalid::kReplace, out);
                break;
        }
        return out;
    }

    // The file's first line end, or CRLF when it has none.
    U16 LineEnd() const {
        for (size_t i = 0; i < units; ++i) {
            if (At(i) == '\n') return u"\n";
            if (At(i) == '\r') return (i + 1 < units && At(i + 1) == '\n') ? u"\r\n" : u"\r";
        }
        return u"\r\n";
    }

    std::string bytes;
    Encoding enc;
    size_t start;
    size_t units;
    bool wide;
};

namespace {

using Contents = IniText::Contents;

// One line of the file, as the reading rules see it (units).
struct Line {
    enum Kind { kBlank, kHeader, kKey, kOther } kind = kBlank;
    size_t nameBegin = 0, nameEnd = 0;    // the header's or the key's name, trimmed
    size_t valueBegin = 0, valueEnd = 0;  // a key's value, trimmed, quotes included
    size_t next = 0;                      // the start of the next line
    bool hasEol = false;                  // the line ends with a line end
};

// The line that starts at `pos` (< c.units).
Line ReadLine(const Contents &c, size_t pos) {
    const size_t n = c.units;
    Line line;
    size_t eol = pos;
    while (eol < n && c.At(eol) != '\r' && c.At(eol) != '\n') ++eol;
    size_t next = eol;
    if (next < n) next += (c.At(next) == '\r' && next + 1 < n && c.At(next + 1) == '\n') ? 2 : 1;
    line.next = next;
    line.hasEol = next > eol;
    size_t end = pos;
    while (end < eol && c.At(end) != 0) ++end;
    size_t b = pos, e = end;
    while (b < e && IsBlank(c.At(b))) ++b;
    while (e > b && IsBlank(c.At(e - 1))) --e;
    if (b == e) return line;
    uint32_t first = c.At(b);
    if (first == '[') {
        size_t close = e - 1;
        while (close > b && c.At(close) != ']') --close;
        if (close > b) {
            size_t nb = b + 1, ne = close;
            while (nb < ne && IsBlank(c.At(nb))) ++nb;
            while (ne > nb && IsBlank(c.At(ne - 1))) --ne;
            line.kind = Line::kHeader;
            line.nameBegin = nb;
            line.nameEnd = ne;
            return line;
        }
    }
    line.kind = Line::kOther;
    if (first == ';' || first == '#') return line;
    size_t eq = b;
    while (eq < e && c.At(eq) != '=') ++eq;
    if (eq == e) return line;
    size_t ke = eq;
    while (ke > b && IsBlank(c.At(ke - 1))) --ke;
    size_t vb = eq + 1;
    while (vb < e && IsBlank(c.At(vb))) ++vb;
    line.kind = Line::kKey;
    line.nameBegin = b;
    line.nameEnd = ke;
    line.valueBegin = vb;
    line.valueEnd = e;
    return line;
}

bool NameEquals(const Contents &c, size_t begin, size_t end, const U16 &name, U16 &scratch) {
    scratch.clear();
    c.Decode(begin, end, name.size() + 1, scratch);
    if (scratch.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (AsciiLower(scratch[i]) != AsciiLower(name[i])) return false;
    return true;
}

// What a scan for one key of one section found.
struct Match {
    bool sectionFound = false;
    bool keyFound = false;
    // The old value, trimmed, quotes included (units).
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    // Where a new key line of the section goes: after the section's last key
    // line, or after its header when it has none (units).
    size_t anchor = 0;
    // False when the anchor line is the file's last line and has no line end.
    bool anchorHasEol = true;
};

// Looks for `key` in the first section named `section` (both trimmed).
Match Scan(const Contents &c, const U16 &section, const U16 &key) {
    Match m;
    U16 scratch;
    bool inSection = false;
    for (size_t pos = 0; pos < c.units;) {
        Line line = ReadLine(c, pos);
        pos = line.next;
        if (line.kind == Line::kHeader) {
            if (inSection) return m;  // the section ended without the key
            if (NameEquals(c, line.nameBegin, line.nameEnd, section, scratch)) {
                inSection = true;
                m.sectionFound = true;
                m.anchor = line.next;
                m.anchorHasEol = line.hasEol;
            }
            continue;
        }
        if (!inSection || line.kind != Line::kKey) continue;
        m.anchor = line.next;
        m.anchorHasEol = line.hasEol;
        if (!NameEquals(c, line.nameBegin, line.nameEnd, key, scratch)) continue;
        m.keyFound = true;
        m.valueBegin = line.valueBegin;
        m.valueEnd = line.valueEnd;
        return m;
    }
    return m;
}

// A key that a new line can hold so that reading finds it again.
bool CanCreateKey(const U16 &key) {
    if (key.empty() || key[0] == u';' || key[0] == u'#' || key[0] == u'[') return false;
    return key.find(u'=') == U16::npos;
}

// Appends `name` trimmed and folded.
void AppendFolded(const U16 &name, U16 &out) {
    size_t b = 0, e = name.size();
    while (b < e && IsBlank(name[b])) ++b;
    while (e > b && IsBlank(name[e - 1])) --e;
    for (size_t i = b; i < e; ++i) out.push_back(static_cast<char16_t>(AsciiLower(name[i])));
}

// The key of the table for a section and a key name: both trimmed and folded,
// apart by a line end, which no name in a file can hold.
void TableKey(const U16 &section, const U16 &key, U16 &out) {
    out.clear();
    out.reserve(section.size() + 1 + key.size());
    AppendFolded(section, out);
    out.push_back(u'\n');
    AppendFolded(key, out);
}

}  // namespace

// Every key that a scan can reach, by its folded names: the value's units.
struct IniText::KeyTable {
    std::unordered_map<U16, std::pair<size_t, size_t>> values;
};

IniText::IniText(std::string bytes) : contents_(new Contents(std::move(bytes))) {}

IniText::~IniText() = default;

void IniText::Index() {
    std::unique_ptr<KeyTable> table(new KeyTable);
    const Contents &c = *contents_;
    // Only the first section of a name counts; keys above the first header
    // and in later sections of a name seen before are out of reach.
    std::unordered_map<U16, bool> sectionsSeen;
    bool reachable = false;
    U16 section, name, tableKey;
    for (size_t pos = 0; pos < c.units;) {
        Line line = ReadLine(c, pos);
        pos = line.next;
        if (line.kind == Line::kHeader) {
            section.clear();
            c.Decode(line.nameBegin, line.nameEnd, SIZE_MAX, section);
            reachable = sectionsSeen.emplace(Folded(section), true).second;
        } else if (line.kind == Line::kKey && reachable) {
            name.clear();
            c.Decode(line.nameBegin, line.nameEnd, SIZE_MAX, name);
            TableKey(section, name, tableKey);
            // The first key of a name wins.
            table->values.emplace(tableKey, std::make_pair(line.valueBegin, line.valueEnd));
        }
    }
    keys_ = std::move(table);
}

bool IniText::Find(const U16 &section, const U16 &key, size_t limit, U16 &value) const {
    const Contents &c = *contents_;
    size_t b, e;
    if (keys_ != nullptr) {
        U16 tableKey;
        TableKey(section, key, tableKey);
        auto it = keys_->values.find(tableKey);
        if (it == keys_->values.end()) return false;
        b = it->second.first;
        e = it->second.second;
    } else {
        Match m = Scan(c, Trimmed(section), Trimmed(key));
        if (!m.keyFound) return false;
        b = m.valueBegin;
        e = m.valueEnd;
    }
    if (e - b >= 2 && (c.At(b) == '"' || c.At(b) == '\'') && c.At(e - 1) == c.At(b)) {
        ++b;
        --e;
    }
    value.clear();
    c.Decode(b, e, limit, value);
    if (value.size() > limit) value.resize(limit);  // a surrogate pair went over
    return true;
}

IniEdit IniText::Set(const U16 &sectionName, const U16 &keyName, const U16 &value, std::string &out) const {
    const Contents &c = *contents_;
    const U16 section = Trimmed(sectionName), key = Trimmed(keyName);
    // A line break would end the line early and make new lines of the rest.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return IniEdit::kRefused;
    const std::string &old = c.bytes;
    Match m = Scan(c, section, key);
    size_t at;
    size_t removed = 0;
    std::string added;
    if (m.keyFound) {
        at = c.ByteOffset(m.valueBegin);
        removed = c.ByteOffset(m.valueEnd) - at;
        added = c.Encode(value);
        if (added.size() == removed && old.compare(at, removed, added) == 0) return IniEdit::kUnchanged;
    } else {
        if (!CanCreateKey(key)) return IniEdit::kRefused;
        U16 eol = c.LineEnd();
        U16 text;
        if (m.sectionFound) {
            at = c.ByteOffset(m.anchor);
            if (!m.anchorHasEol) text += eol;
            text += key + u"=" + value;
            if (m.anchorHasEol) text += eol;
        } else {
            size_t n = c.units;
            at = c.ByteOffset(n);
            if (n > 0 && c.At(n - 1) != '\r' && c.At(n - 1) != '\n') text += eol;
            text += u"[" + section + u"]" + eol + key + u"=" + value + eol;
        }
        added = c.Encode(text);
    }
    if (added.size() > kIniMaxBytes || old.size() - removed > kIniMaxBytes - added.size()) return IniEdit::kRefused;
    out.clear();
    out.reserve(old.size() - removed + added.size());
    out.append(old, 0, at);
    out += added;
    out.append(old, at + removed, std::string::npos);
    return IniEdit::kChanged;
}
