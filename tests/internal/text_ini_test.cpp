// The INI text rules of src/text/ini_text over bytes: what a read finds, with
// and without the key table, and the exact bytes an edit makes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "text/ini_text.h"

namespace {

// Stands apart from the empty string, which is what a key with nothing after its '=' reads as, so
// a row can tell "k=" from a missing key.
const char kAbsent[] = "<absent>";

std::u16string U(const std::string &utf8) {
    qvrtest::WString w = qvrtest::FromUtf8(utf8);
    return std::u16string(w.begin(), w.end());
}

std::string Utf8(const std::u16string &text) { return qvrtest::ToUtf8(qvrtest::WString(text.begin(), text.end())); }

// Writes the FF FE mark, then the low byte of each unit before the high one: U+65E5 becomes E5 65.
// The zero high bytes of ASCII are appended as single chars, so they stay in the string instead of
// ending it.
std::string Utf16Le(const std::u16string &text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// What Find answers, as UTF-8, or kAbsent.
std::string Found(const IniText &text, const std::string &section, const std::string &key, size_t limit = 255) {
    // Preset so that a Find which answers true without storing a value shows up: the row "k="
    // expects "" and would get "stale".
    std::u16string value = u"stale";
    if (!text.Find(U(section), U(key), limit, value)) return kAbsent;
    return Utf8(value);
}

// Find's answer with the line it names, and the line of the section:
// "line:value|section line".
std::string Placed(const IniText &text, const std::string &section, const std::string &key) {
    std::u16string value;
    size_t line = 77;
    std::string found = text.Find(U(section), U(key), 255, value, &line) ? std::to_string(line) + ":" + Utf8(value)
                                                                          : kAbsent;
    return found + "|" + std::to_string(text.SectionLine(U(section)));
}

TEST(TextIni, FindsWhatTheReadingRulesSayWithAndWithoutTheKeyTable) {
    struct Row {
        const char *name;
        std::string bytes;
        const char *section;
        const char *key;
        std::string value;
    };
    // The NUL row gives its length, 7 + 3 + 1 + 4 + 1 = 16 bytes, because a string built from the
    // bare literal would stop at the NUL. Literals are split before "ais" since 'a' would
    // otherwise be taken as another digit of the hex escape. In the row with a BOM, C3 A4 is valid
    // UTF-8 for U+00E4 and the lone E4 behind it is read as Windows-1252, the same letter, so the
    // value holds it twice.
    const Row rows[] = {
        {"plain", "[main]\r\nk=v\r\n", "main", "k", "v"},
        {"names without case, trimmed", "  [ MAIN ]  \n  K  =  v w  \n", " main\t", "k ", "v w"},
        {"quotes removed once", "[main]\nk=\"'v'\"\n", "main", "k", "'v'"},
        {"lone quote kept", "[main]\nk=\"v\n", "main", "k", "\"v"},
        {"first key wins", "[main]\nk=1\nK=2\n", "main", "k", "1"},
        {"first section only", "[main]\na=1\n[other]\n[MAIN]\nk=2\n", "main", "k", kAbsent},
        {"key in the first of two sections", "[main]\nk=1\n[main]\nk=2\n", "main", "k", "1"},
        {"above the first header", "k=0\n[main]\n", "main", "k", kAbsent},
        {"comment lines", "[main]\n;k=1\n#k=2\nk=3\n", "main", "k", "3"},
        {"a line without '=' hides nothing", "[main]\nk\nk=4\n", "main", "k", "4"},
        {"the first '=' splits", "[main]\nk=a=b\n", "main", "k", "a=b"},
        {"NUL ends the value", std::string("[main]\nk=1\0junk\n", 16), "main", "k", "1"},
        {"CR line ends", "[main]\rk=5\r", "main", "k", "5"},
        {"header to the last ']'", "[ma]in] tail\nk=6\n", "ma]in", "k", "6"},
        {"no ']': not a header", "[main\nk=7\n", "main", "k", kAbsent},
        {"empty value", "[main]\nk=\n", "main", "k", ""},
        {"UTF-8 without BOM", "[main]\nk=Fran\xC3\xA7" "ais\n", "main", "k", "Fran\xC3\xA7" "ais"},
        {"Windows-1252", "[main]\nk=Fran\xE7" "ais \x80\n", "main", "k", "Fran\xC3\xA7" "ais \xE2\x82\xAC"},
        {"UTF-8 BOM, stray byte as 1252", "\xEF\xBB\xBF[main]\nk=\xC3\xA4\xE4\n", "main", "k", "\xC3\xA4\xC3\xA4"},
        {"UTF-16LE", Utf16Le(u"[main]\r\nk=\u65E5\u672C\r\n"), "main", "k", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"names in UTF-16 fold ASCII only", Utf16Le(u"[\u00C4]\r\nK=1\r\n"), "\xC3\xA4", "k", kAbsent},
    };
    for (const Row &row : rows) {
        IniText scanned(row.bytes);
        EXPECT_EQ(Found(scanned, row.section, row.key), row.value) << row.name;
        // A second object, so that building the key table cannot influence the scan's answer. Both
        // must give the same value from the same bytes.
        IniText indexed(row.bytes);
        indexed.Index();
        EXPECT_EQ(Found(indexed, row.section, row.key), row.value) << row.name << " (key table)";
    }
}

// Lines count from 1 as the reading splits them: CR, LF and CRLF each end
// one line, also in UTF-16; a section's line is that of its first header.
TEST(TextIni, FindAndSectionLineNameTheLines) {
    struct Row {
        const char *name;
        std::string bytes;
        const char *section;
        const char *key;
        const char *placed;  // as Placed gives it
    };
    const Row rows[] = {
        {"LF", "; c\n[main]\n\nk=1\n", "main", "k", "4:1|2"},
        {"CRLF, CR and LF mixed", "[a]\r\n\r[main]\n\r\nx=0\rk=2\r\n", "main", "k", "6:2|3"},
        {"a line that is no header", "[main]\n[broken\nNumberLangs=0\n", "main", "NumberLangs", "3:0|1"},
        {"the first section's line", "[main]\nk=1\n[main]\nk=2\nj=3\n", "main", "j", "<absent>|1"},
        {"no section", "k=1\n", "main", "k", "<absent>|0"},
        {"UTF-16LE", Utf16Le(u"[x]\r\n[main]\r\n\r\nk=\u65E5\r\n"), "main", "k", "4:\xE6\x97\xA5|2"},
        {"without a final line end", "[main]\nk=v", "MAIN", " K ", "2:v|1"},
    };
    for (const Row &row : rows) {
        IniText scanned(row.bytes), indexed(row.bytes);
        indexed.Index();
        EXPECT_EQ(Placed(scanned, row.section, row.key), row.placed) << row.name;
        EXPECT_EQ(Placed(indexed, row.section, row.key), row.placed) << row.name << " (key table)";
    }
}

// Replace changes a key only where it exists, and not where its value reads
// as the text a reader cannot tell from a missing key; the change covers only
// the bytes that differ, and a shorter value can be padded to the old size.
TEST(TextIni, ReplaceOnlyWhereTheKeyIs) {
    struct Row {
        const char *name;
        std::string before;
        const char *value;
        IniEdit result;
        size_t at, removed;
        std::string added, padded, after;  // for kChanged
    };
    // Offsets and counts are in bytes of the file. "[main]" with LF and "k=" take 9, so the value
    // starts at 9; for 1234 to 1294 the shared "12" moves the start to 11 and the shared "4"
    // leaves one byte to remove. In UTF-16LE the BOM and ten units put it at 2 + 20 = 22, and "10"
    // is 4 bytes. Text behind a value belongs to it: "10 // c" is 7 bytes, so its padded form is
    // "9" and six spaces. Where the new text is not shorter, padded is empty.
    const Row rows[] = {
        {"one digit", "[main]\nk=0\n", "1", IniEdit::kChanged, 9, 1, "1", "", "[main]\nk=1\n"},
        {"only the bytes that differ", "[main]\nk=1234\n", "1294", IniEdit::kChanged, 11, 1, "9", "", "[main]\nk=1294\n"},
        {"shorter: padded to the old size", "[main]\nk=10 // c\nz=1\n", "9", IniEdit::kChanged, 9, 7, "9", "9      ",
         "[main]\nk=9\nz=1\n"},
        {"longer", "[main]\nk=9\n", "10", IniEdit::kChanged, 9, 1, "10", "", "[main]\nk=10\n"},
        {"UTF-16LE: whole units", Utf16Le(u"[main]\r\nk=10\r\n"), "7", IniEdit::kChanged, 22, 4,
         std::string("7\0", 2), std::string("7\0 \0", 4), Utf16Le(u"[main]\r\nk=7\r\n")},
        {"the same value", "[main]\nk = 5 \n", "5", IniEdit::kUnchanged, 0, 0, "", "", ""},
        {"no key", "[main]\nj=0\n", "1", IniEdit::kAbsent, 0, 0, "", "", ""},
        {"no section", "[other]\nk=0\n", "1", IniEdit::kAbsent, 0, 0, "", "", ""},
        {"the key in a second section only", "[main]\n[x]\n[main]\nk=0\n", "1", IniEdit::kAbsent, 0, 0, "", "", ""},
        {"a value that reads as absent", "[main]\nk=ERROR\n", "1", IniEdit::kAbsent, 0, 0, "", "", ""},
        {"quoted, it reads as absent too", "[main]\nk=\"ERROR\"\n", "1", IniEdit::kAbsent, 0, 0, "", "", ""},
        {"ERROR with more behind it is a value", "[main]\nk=ERROR // x\n", "1", IniEdit::kChanged, 9, 10, "1",
         "1         ", "[main]\nk=1\n"},
        {"a line break in the value", "[main]\nk=0\n", "1\n[x]", IniEdit::kRefused, 0, 0, "", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IniText text(row.before);
        IniSplice splice;
        ASSERT_EQ(text.Replace(u"main", u"k", U(row.value), u"ERROR", splice), row.result);
        // The other results make no splice to compare; their rows carry zeros and empty strings as
        // fillers.
        if (row.result != IniEdit::kChanged) continue;
        EXPECT_EQ(splice.at, row.at);
        EXPECT_EQ(splice.removed, row.removed);
        EXPECT_EQ(qvrtest::Hex(splice.added), qvrtest::Hex(row.added));
        EXPECT_EQ(qvrtest::Hex(splice.padded), qvrtest::Hex(row.padded));
        EXPECT_EQ(qvrtest::Hex(text.Spliced(splice)), qvrtest::Hex(row.after));
        // Padded, the file reads the same value.
        if (!splice.padded.empty()) {
            IniSplice padded = splice;
            // Spliced inserts what is in added, so the padded text is put there in a copy. It has
            // as many bytes as were removed, which keeps the file size, and its trailing spaces
            // are trimmed when the value is read.
            padded.added = splice.padded;
            const std::string same = text.Spliced(padded);
            EXPECT_EQ(same.size(), row.before.size());
            EXPECT_EQ(Found(IniText(same), "main", "k"), row.value);
        }
    }
}

TEST(TextIni, FindCutsToTheLimit) {
    IniText text("[main]\nk=\"abcdef\"\n");
    // The limit applies after the quotes are removed, or three units would give a quote and "ab".
    // It counts units of the value without room for a terminator: 6 returns all of "abcdef", and 0
    // still reports the key as found, with an empty value.
    EXPECT_EQ(Found(text, "main", "k", 3), "abc");
    EXPECT_EQ(Found(text, "main", "k", 0), "");
    EXPECT_EQ(Found(text, "main", "k", 6), "abcdef");
}

TEST(TextIni, SetChangesOnlyWhatItMust) {
    struct Row {
        const char *name;
        std::string before;
        const char *section;
        const char *key;
        const char *value;
        IniEdit result;
        std::string after;         // for kChanged
        // Needed where the file's encoding cannot hold the value: Windows-1252 has no U+65E5, so a
        // '?' is written and read back in its place.
        const char *readBack = nullptr;  // what reading gives then, when not `value`
    };
    // New lines take the line end the file already uses, CR in the "[a]" row, and CRLF in an empty
    // file. A new key goes before the blank line that closes its section; behind a last line
    // without a line end it gets one in front and none after it. In " k = 0 ; x" the "; x" is part
    // of the value and is replaced with it, while the spaces around the '=' stay.
    const Row rows[] = {
        {"value replaced, the rest kept", "; c\n[main]\n k = 0 ; x\nz=1\n", "main", "k", "12", IniEdit::kChanged,
         "; c\n[main]\n k = 12\nz=1\n"},
        {"the same value", "[main]\nk = 1 \n", "main", "k", "1", IniEdit::kUnchanged, ""},
        {"new key after the section's last key", "[main]\r\na=1\r\n\r\n[b]\r\n", "main", "k", "2", IniEdit::kChanged,
         "[main]\r\na=1\r\nk=2\r\n\r\n[b]\r\n"},
        {"new key at a last line without line end", "[main]\na=1", "main", "k", "2", IniEdit::kChanged,
         "[main]\na=1\nk=2"},
        {"new section at the end", "[a]\rx=1", "main", "k", "3", IniEdit::kChanged, "[a]\rx=1\r[main]\rk=3\r"},
        {"empty file", "", "main", "k", "4", IniEdit::kChanged, "[main]\r\nk=4\r\n"},
        {"Windows-1252 kept", "[main]\nk=\xE9\n", "main", "k", "\xC3\xA4\xE6\x97\xA5", IniEdit::kChanged,
         "[main]\nk=\xE4?\n", "\xC3\xA4?"},
        {"UTF-16LE kept", Utf16Le(u"[main]\r\nk=0\r\n"), "main", "k", "\xE6\x97\xA5", IniEdit::kChanged,
         Utf16Le(u"[main]\r\nk=\u65E5\r\n")},
        {"line break in the value", "[main]\nk=0\n", "main", "k", "1\n[x]", IniEdit::kRefused, ""},
        {"line break in a name", "[main]\nk=0\n", "ma\rin", "k", "1", IniEdit::kRefused, ""},
        {"a key no line can hold", "[main]\n", "main", ";k", "1", IniEdit::kRefused, ""},
        {"a key with '='", "[main]\n", "main", "a=b", "1", IniEdit::kRefused, ""},
    };
    for (const Row &row : rows) {
        // A caller's string must keep its content when nothing is written, both for an unchanged
        // value and for a refused one.
        std::string out = "untouched";
        EXPECT_EQ(IniText(row.before).Set(U(row.section), U(row.key), U(row.value), out), row.result) << row.name;
        if (row.result == IniEdit::kChanged) {
            EXPECT_EQ(qvrtest::Hex(out), qvrtest::Hex(row.after)) << row.name;
            // What was written reads back.
            EXPECT_EQ(Found(IniText(out), row.section, row.key), row.readBack ? row.readBack : row.value) << row.name;
        } else {
            EXPECT_EQ(out, "untouched") << row.name;
        }
    }
}

// Files made of lines that stress the rules, read for names that may or may
// not be there: the key table answers exactly what the scan answers.
TEST(TextIni, KeyTableAgreesWithTheScanOnMadeUpFiles) {
    // Near misses on purpose: a header without ']', an empty section name, a line with nothing
    // before '=', and a value cut by a NUL, whose length of 5 is given to keep the byte behind it.
    const std::vector<std::string> lines = {
        "[main]", "[MAIN]", " [ main ] x", "[other]", "[main", "[]", "k=1", "K = 2", " k=\"3\"", "key=4", ";k=5",
        "#k=6", "k", "=7", "a=b=c", "", "  ", std::string("k=8\0x", 5), "[lang000]", "NAME=n", "name=m",
    };
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    const char *sections[] = {"main", "MAIN", "other", "lang000", "", "absent"};
    const char *keys[] = {"k", "key", "a", "name", "", "=7"};
    // The fixed seed makes a failing round come back when the same build runs again.
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // Zero to eleven lines, so empty files occur too. Pieces can merge: a line ended by CR,
        // then an empty one ended by LF, is a single CRLF in the file. That does no harm, as both
        // readers get the same bytes and no expected text is worked out here.
        for (int n = random() % 12; n > 0; --n) bytes += lines[random() % lines.size()] + ends[random() % ends.size()];
        IniText scanned(bytes), indexed(bytes);
        indexed.Index();
        for (const char *s : sections) {
            for (const char *k : keys) {
                // Placed compares value, key line and section line at once, so a table that finds
                // the right value on the wrong line fails as well.
                ASSERT_EQ(Placed(indexed, s, k), Placed(scanned, s, k))
                    << "[" << s << "] " << k << " in " << qvrtest::Hex(bytes);
            }
        }
    }
}

}  // namespace
