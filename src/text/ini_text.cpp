#include "text/ini_text.h"

#include <utility>
#include <vector>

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

    // Calls `unit(u)` for each UTF-16 code unit of the text of units
    // [begin, end), in order, until it returns false.
    template <typename F>
    void EachUnit(size_t begin, size_t end, F unit) const {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
        size_t i = begin;
        while (i < end) {
            if (wide) {
                if (!unit(static_cast<char16_t>(At(i)))) return;
                ++i;
            } else if (enc == Encoding::kCp1252 || b[start + i] < 0x80) {
                if (!unit(enc == Encoding::kCp1252 ? Cp1252ToUnicode(b[start + i]) : static_cast<char16_t>(b[start + i])))
                    return;
                ++i;
            } else {
                // A byte that is not part of well-formed UTF-8 (possible only in
                // a file with BOM) stands for its Windows-1252 character.
                uint32_t cp;
                size_t len = TextUtf8Sequence(b + start + i, end - i, &cp);
                if (len == 0) {
                    if (!unit(Cp1252ToUnicode(b[start + i]))) return;
                    ++i;
                } else {
                    // One or two units (within the string's own room: no
                    // allocation).
                    U16 units;
                    TextAppendUtf16(cp, units);
                    for (char16_t u : units)
                        if (!unit(u)) return;
                    i += len;
                }
            }
        }
    }

    // Appends the text of units [begin, end) to `out`, up to `limit` code
    // units in `out`.
    void Decode(size_t begin, size_t end, size_t limit, U16 &out) const {
        EachUnit(begin, end, [&](char16_t u) {
            if (out.size() >= limit) return false;
            out.push_back(u);
            return true;
        });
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

// True when the text of units [begin, end) is `name` (n units) without
// regard to ASCII case.
bool NameEquals(const Contents &c, size_t begin, size_t end, const char16_t *name, size_t n) {
    size_t i = 0;
    bool same = true;
    c.EachUnit(begin, end, [&](char16_t u) {
        same = i < n && AsciiLower(u) == AsciiLower(name[i]);
        ++i;
        return same;
    });
    return same && i == n;
}

// The same for two names of the file.
bool NamesEqual(const Contents &c, size_t b1, size_t e1, size_t b2, size_t e2) {
    U16 first;
    c.Decode(b1, e1, SIZE_MAX, first);
    return NameEquals(c, b2, e2, first.data(), first.size());
}

// FNV-1a over the names' folded code units, then a finaliser that spreads
// every bit over the slot index.
constexpr uint64_t kHashStart = 0xcbf29ce484222325u;

uint64_t HashUnit(uint64_t h, char16_t u) { return (h ^ AsciiLower(u)) * 0x100000001b3u; }

uint64_t Finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return h;
}

uint64_t HashRange(const Contents &c, size_t begin, size_t end) {
    uint64_t h = kHashStart;
    c.EachUnit(begin, end, [&](char16_t u) {
        h = HashUnit(h, u);
        return true;
    });
    return Finish(h);
}

uint64_t HashName(const U16 &name) {
    uint64_t h = kHashStart;
    for (char16_t u : name) h = HashUnit(h, u);
    return Finish(h);
}

// The hash of a key of the section with table index `section`.
uint64_t KeyHash(uint32_t section, uint64_t nameHash) { return Finish(nameHash ^ (uint64_t{section} + 1) * 0x9e3779b97f4a7c15u); }

// What a scan for one key of one section found.
struct Match {
    bool sectionFound = false;
    bool keyFound = false;
    size_t sectionLine = 0;
    size_t keyLine = 0;
    // The old value, trimmed, quotes included (units).
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    // Where a new key line of the section goes: after the section's last key
    // line, or after its header when it has none (units).
    size_t anchor = 0;
    // False when the anchor line is the file's last line and has no line end.
    bool anchorHasEol = true;
};

// Looks for `key` (null: only the section) in the first section named
// `section` (both trimmed).
Match Scan(const Contents &c, const U16 &section, const U16 *key) {
    Match m;
    bool inSection = false;
    size_t lineNumber = 0;
    for (size_t pos = 0; pos < c.units;) {
        Line line = ReadLine(c, pos);
        pos = line.next;
        ++lineNumber;
        if (line.kind == Line::kHeader) {
            if (inSection) return m;  // the section ended without the key
            if (NameEquals(c, line.nameBegin, line.nameEnd, section.data(), section.size())) {
                inSection = true;
                m.sectionFound = true;
                m.sectionLine = lineNumber;
                m.anchor = line.next;
                m.anchorHasEol = line.hasEol;
                if (key == nullptr) return m;
            }
            continue;
        }
        if (!inSection || line.kind != Line::kKey) continue;
        m.anchor = line.next;
        m.anchorHasEol = line.hasEol;
        if (!NameEquals(c, line.nameBegin, line.nameEnd, key->data(), key->size())) continue;
        m.keyFound = true;
        m.keyLine = lineNumber;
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

// The value of units [b, e) as Find gives it: one pair of matching quotes
// around it removed.
void Unquote(const Contents &c, size_t &b, size_t &e) {
    if (e - b >= 2 && (c.At(b) == '"' || c.At(b) == '\'') && c.At(e - 1) == c.At(b)) {
        ++b;
        --e;
    }
}

// Open addressing over entry indexes (1 + index; 0 is a free slot), for
// tables that only grow.
class Slots {
  public:
    // The slot where `hash` is, or the free slot where it would go; `same(i)`
    // tells whether entry i is the one looked for.
    template <typename Same>
    uint32_t *Probe(uint64_t hash, Same same) {
        size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            uint32_t &slot = slots_[i];
            if (slot == 0 || same(slot - 1)) return &slot;
        }
    }
    template <typename Same>
    int64_t Find(uint64_t hash, Same same) const {
        if (slots_.empty()) return -1;
        size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            uint32_t slot = slots_[i];
            if (slot == 0) return -1;
            if (same(slot - 1)) return slot - 1;
        }
    }
    // Makes room for one more of `count` entries, whose hashes `hashOf`
    // gives; keeps the table at most half full.
    template <typename HashOf>
    void Reserve(size_t count, HashOf hashOf) {
        if (!slots_.empty() && (count + 1) * 2 <= slots_.size()) return;
        size_t size = slots_.empty() ? 64 : slots_.size() * 2;
        while ((count + 1) * 2 > size) size *= 2;
        std::vector<uint32_t> old(size, 0);
        old.swap(slots_);
        size_t mask = size - 1;
        for (uint32_t slot : old) {
            if (slot == 0) continue;
            size_t i = static_cast<size_t>(hashOf(slot - 1)) & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

  private:
    std::vector<uint32_t> slots_;
};

}  // namespace

// Every key that a scan can reach, in the order of the file: offsets into
// the file's units, no copies of names. Files are at most kIniMaxBytes, so
// 32 bits hold every offset and line number.
struct IniText::KeyTable {
    struct Section {
        uint64_t hash;
        uint32_t nameBegin, nameEnd, line;
    };
    struct Key {
        uint64_t hash;
        uint32_t section;
        uint32_t nameBegin, nameEnd, valueBegin, valueEnd, line;
    };
    std::vector<Section> sections;  // the first section of each name
    std::vector<Key> keys;          // the first key of each name in them
    Slots sectionSlots, keySlots;
    // The key after the one found last: a reader that goes through the file
    // in its order (as the language list does) finds it there without a
    // lookup in the table.
    mutable size_t next = 0;

    int64_t FindSection(const Contents &c, const U16 &name) const {
        const uint64_t hash = HashName(name);
        return sectionSlots.Find(hash, [&](size_t i) {
            const Section &s = sections[i];
            return s.hash == hash && NameEquals(c, s.nameBegin, s.nameEnd, name.data(), name.size());
        });
    }

    bool IsKey(const Contents &c, size_t i, const U16 &section, const U16 &key) const {
        const Key &k = keys[i];
        const Section &s = sections[k.section];
        return NameEquals(c, k.nameBegin, k.nameEnd, key.data(), key.size()) &&
               NameEquals(c, s.nameBegin, s.nameEnd, section.data(), section.size());
    }

    int64_t FindKey(const Contents &c, const U16 &section, const U16 &key) const {
        if (next < keys.size() && IsKey(c, next, section, key)) return static_cast<int64_t>(next++);
        int64_t s = FindSection(c, section);
        if (s < 0) return -1;
        const uint32_t si = static_cast<uint32_t>(s);
        const uint64_t hash = KeyHash(si, HashName(key));
        int64_t found = keySlots.Find(hash, [&](size_t i) {
            const Key &k = keys[i];
            return k.hash == hash && k.section == si && NameEquals(c, k.nameBegin, k.nameEnd, key.data(), key.size());
        });
        if (found >= 0) next = static_cast<size_t>(found) + 1;
        return found;
    }
};

IniText::IniText(std::string bytes) : contents_(new Contents(std::move(bytes))) {}

IniText::~IniText() = default;

void IniText::Index() {
    std::unique_ptr<KeyTable> table(new KeyTable);
    const Contents &c = *contents_;
    auto units32 = [](size_t v) { return static_cast<uint32_t>(v); };
    // Only the first section of a name counts; keys above the first header
    // and in later sections of a name seen before are out of reach.
    int64_t section = -1;
    uint32_t lineNumber = 0;
    for (size_t pos = 0; pos < c.units;) {
        Line line = ReadLine(c, pos);
        pos = line.next;
        ++lineNumber;
        if (line.kind == Line::kHeader) {
            const uint64_t hash = HashRange(c, line.nameBegin, line.nameEnd);
            table->sectionSlots.Reserve(table->sections.size(), [&](size_t i) { return table->sections[i].hash; });
            uint32_t *slot = table->sectionSlots.Probe(hash, [&](size_t i) {
                const KeyTable::Section &s = table->sections[i];
                return s.hash == hash && NamesEqual(c, s.nameBegin, s.nameEnd, line.nameBegin, line.nameEnd);
            });
            if (*slot != 0) {
                section = -1;  // a later section of a name seen before
                continue;
            }
            section = static_cast<int64_t>(table->sections.size());
            table->sections.push_back({hash, units32(line.nameBegin), units32(line.nameEnd), lineNumber});
            *slot = units32(table->sections.size());
        } else if (line.kind == Line::kKey && section >= 0) {
            const uint32_t si = static_cast<uint32_t>(section);
            const uint64_t hash = KeyHash(si, HashRange(c, line.nameBegin, line.nameEnd));
            table->keySlots.Reserve(table->keys.size(), [&](size_t i) { return table->keys[i].hash; });
            uint32_t *slot = table->keySlots.Probe(hash, [&](size_t i) {
                const KeyTable::Key &k = table->keys[i];
                return k.hash == hash && k.section == si &&
                       NamesEqual(c, k.nameBegin, k.nameEnd, line.nameBegin, line.nameEnd);
            });
            if (*slot != 0) continue;  // the first key of a name wins
            table->keys.push_back({hash, si, units32(line.nameBegin), units32(line.nameEnd), units32(line.valueBegin),
                                   units32(line.valueEnd), lineNumber});
            *slot = units32(table->keys.size());
        }
    }
    keys_ = std::move(table);
}

bool IniText::Find(const U16 &sectionName, const U16 &keyName, size_t limit, U16 &value, size_t *line) const {
    const Contents &c = *contents_;
    const U16 section = Trimmed(sectionName), key = Trimmed(keyName);
    size_t b, e, at;
    if (keys_ != nullptr) {
        int64_t i = keys_->FindKey(c, section, key);
        if (i < 0) return false;
        const KeyTable::Key &k = keys_->keys[static_cast<size_t>(i)];
        b = k.valueBegin;
        e = k.valueEnd;
        at = k.line;
    } else {
        Match m = Scan(c, section, &key);
        if (!m.keyFound) return false;
        b = m.valueBegin;
        e = m.valueEnd;
        at = m.keyLine;
    }
    Unquote(c, b, e);
    value.clear();
    c.Decode(b, e, limit, value);
    if (line != nullptr) *line = at;
    return true;
}

size_t IniText::SectionLine(const U16 &sectionName) const {
    const Contents &c = *contents_;
    const U16 section = Trimmed(sectionName);
    if (keys_ != nullptr) {
        int64_t i = keys_->FindSection(c, section);
        return i < 0 ? 0 : keys_->sections[static_cast<size_t>(i)].line;
    }
    return Scan(c, section, nullptr).sectionLine;
}

namespace {

// The splice that puts `added` in place of the value at units [b, e),
// narrowed to the bytes that differ; `padded` where the new value is
// shorter.
IniEdit ValueSplice(const Contents &c, size_t b, size_t e, const U16 &value, IniSplice &splice) {
    const std::string &old = c.bytes;
    size_t at = c.ByteOffset(b);
    size_t removed = c.ByteOffset(e) - at;
    std::string added = c.Encode(value);
    if (added.size() == removed && old.compare(at, removed, added) == 0) return IniEdit::kUnchanged;
    if (added.size() > kIniMaxBytes || old.size() - removed > kIniMaxBytes - added.size()) return IniEdit::kRefused;
    std::string padded;
    if (added.size() < removed) {
        padded = added + c.Encode(U16((removed - added.size()) / (c.wide ? 2 : 1), u' '));
        // A stray byte (never in whole units) cannot be padded to: no padding.
        if (padded.size() != removed) padded.clear();
    }
    // Bytes that stay the same at either end are left out of the change.
    size_t same = 0;
    const size_t unit = c.wide ? 2 : 1;
    if (added.size() == removed) {
        while (same + unit <= removed && old.compare(at + same, unit, added, same, unit) == 0) same += unit;
        size_t tail = 0;
        while (tail + unit <= removed - same &&
               old.compare(at + removed - tail - unit, unit, added, added.size() - tail - unit, unit) == 0)
            tail += unit;
        added = added.substr(same, added.size() - same - tail);
        removed -= same + tail;
        at += same;
    }
    splice.at = at;
    splice.removed = removed;
    splice.added = std::move(added);
    splice.padded = std::move(padded);
    return IniEdit::kChanged;
}

}  // namespace

IniEdit IniText::Set(const U16 &sectionName, const U16 &keyName, const U16 &value, IniSplice &splice) const {
    const Contents &c = *contents_;
    const U16 section = Trimmed(sectionName), key = Trimmed(keyName);
    // A line break would end the line early and make new lines of the rest.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return IniEdit::kRefused;
    Match m = Scan(c, section, &key);
    if (m.keyFound) return ValueSplice(c, m.valueBegin, m.valueEnd, value, splice);
    if (!CanCreateKey(key)) return IniEdit::kRefused;
    U16 eol = c.LineEnd();
    U16 text;
    size_t at;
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
    std::string added = c.Encode(text);
    if (added.size() > kIniMaxBytes || c.bytes.size() > kIniMaxBytes - added.size()) return IniEdit::kRefused;
    splice.at = at;
    splice.removed = 0;
    splice.added = std::move(added);
    splice.padded.clear();
    return IniEdit::kChanged;
}

IniEdit IniText::Set(const U16 &section, const U16 &key, const U16 &value, std::string &out) const {
    IniSplice splice;
    IniEdit edit = Set(section, key, value, splice);
    if (edit == IniEdit::kChanged) out = Spliced(splice);
    return edit;
}

IniEdit IniText::Replace(const U16 &sectionName, const U16 &keyName, const U16 &value, const U16 &absentValue,
                         IniSplice &splice) const {
    const Contents &c = *contents_;
    const U16 section = Trimmed(sectionName), key = Trimmed(keyName);
    if (HasLineBreak(value)) return IniEdit::kRefused;
    Match m = Scan(c, section, &key);
    if (!m.keyFound) return IniEdit::kAbsent;
    size_t b = m.valueBegin, e = m.valueEnd;
    Unquote(c, b, e);
    U16 old;
    c.Decode(b, e, absentValue.size() + 1, old);
    if (old == absentValue) return IniEdit::kAbsent;
    return ValueSplice(c, m.valueBegin, m.valueEnd, value, splice);
}

std::string IniText::Spliced(const IniSplice &splice) const {
    const std::string &old = contents_->bytes;
    std::string out;
    out.reserve(old.size() - splice.removed + splice.added.size());
    out.append(old, 0, splice.at);
    out += splice.added;
    out.append(old, splice.at + splice.removed, std::string::npos);
    return out;
}
