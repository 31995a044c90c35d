// PlatIniRead on POSIX beyond the probe corpus: buffer sizes, encodings, file
// name case and inputs it must refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ini_test_util.h"

namespace {

using initest::Get;
using initest::U;
using initest::WString;

// Runs PlatIniRead against small INI files laid out in temporary directories and compares the text
// and the returned length with tables of expected results. The default text ERROR doubles as the
// answer for nothing found, so a case that must miss expects it as its value. Tests about
// encodings and names go through Get, which reads into a zeroed buffer; those about capacity and
// null arguments call PlatIniRead directly. Their buffers are filled with this sentinel, a unit
// that no expected text contains, so that a stray write shows.
constexpr QvrWChar kSentinel = 0x5A5A;

// The capacity counts the terminating 0 and the returned length does not: val1 needs a capacity of
// 5 and returns 4, and a capacity of 4 leaves val with a return of 3. Cutting goes by 16-bit
// units, so U+1F600 with a capacity of 2 leaves its first half, D83D.
struct CapacityCase {
    const char *name;
    const char *file;     // contents of the INI file
    const char *key;      // in [main]
    WString def;
    uint32_t capacity;
    uint32_t ret;
    WString text;
};

TEST(PosixIniRead, CutsValueAndDefaultToCapacityAndStaysInTheBuffer) {
    const CapacityCase cases[] = {
        {"value fits", "[main]\nk=val1\n", "k", u"ERROR", 5, 4, u"val1"},
        {"value cut", "[main]\nk=val1\n", "k", u"ERROR", 4, 3, u"val"},
        {"capacity 1", "[main]\nk=val1\n", "k", u"ERROR", 1, 0, u""},
        {"quoted value cut after the quotes go", "[main]\nk=\"abcdef\"\n", "k", u"ERROR", 4, 3, u"abc"},
        {"default cut", "[main]\nk=1\n", "absent", u"ERROR", 3, 2, u"ER"},
        {"default capacity 1", "[main]\nk=1\n", "absent", u"ERROR", 1, 0, u""},
        {"empty default", "[main]\nk=1\n", "absent", u"", 8, 0, u""},
        {"surrogate pair cut in the middle", "[main]\nk=\xF0\x9F\x98\x80z\n", "k", u"ERROR", 2, 1, u"\xD83D"},
    };
    for (const CapacityCase &c : cases) {
        qvrtest::TempDir dir;
        std::string path = dir.Path("t.ini");
        qvrtest::WriteFile(path, std::string(c.file));
        // Eight guard units follow the capacity: for a capacity of 5 the buffer has 13, and units
        // 5 to 12 must still hold the sentinel after the call.
        std::vector<QvrWChar> buf(c.capacity + 8, kSentinel);
        uint32_t ret = PlatIniRead(U(path).c_str(), u"main", U(c.key).c_str(), c.def.c_str(), buf.data(),
                                   c.capacity);
        EXPECT_EQ(ret, c.ret) << c.name;
        EXPECT_EQ(WString(buf.data(), ret), c.text) << c.name;
        EXPECT_EQ(buf[ret], 0) << c.name << ": not terminated";
        for (size_t i = c.capacity; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], kSentinel) << c.name << ": written past the capacity at " << i;
    }
}

// With no room even for a terminator the answer is 0 and the buffer stays as it was, for a found
// key and for a default alike.
TEST(PosixIniRead, CapacityZeroWritesNothing) {
    qvrtest::TempDir dir;
    std::string path = dir.Path("t.ini");
    qvrtest::WriteFile(path, std::string("[main]\nk=val1\n"));
    for (const char *key : {"k", "absent"}) {
        QvrWChar buf[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
        EXPECT_EQ(PlatIniRead(U(path).c_str(), u"main", U(key).c_str(), u"ERROR", buf, 0), 0u) << key;
        for (QvrWChar c : buf) EXPECT_EQ(c, kSentinel) << key;
    }
    EXPECT_EQ(PlatIniRead(U(path).c_str(), u"main", u"k", u"ERROR", nullptr, 16), 0u);
}

struct EncodingCase {
    const char *name;
    std::string bytes;
    WString value;  // of [s] k
};

// Puts the byte order mark first, then two bytes for each unit: 65E5 becomes E5 65 in little
// endian and 65 E5 in big endian. Surrogate halves pass through as separate units.
std::string Utf16(const WString &text, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

TEST(PosixIniRead, DecodesEachEncoding) {
    // Without a byte order mark one bad byte decides for the whole file: C3 A7 alone would be
    // U+00E7, but the lone E7 on the next line turns it into the two Windows-1252 characters 00C3
    // and 00A7. After a UTF-8 mark just the bad byte is taken as Windows-1252.
    const EncodingCase cases[] = {
        {"UTF-8 four-byte character", "[s]\nk=a\xF0\x9F\x98\x80\n", u"a\xD83D\xDE00"},
        {"Windows-1252 high bytes, undefined ones as C1 controls", "[s]\nk=\x80\x81\x8D\x9F\xFF\n",
         u"\x20AC\x0081\x008D\x0178\x00FF"},
        {"overlong UTF-8 is not UTF-8", "[s]\nk=\xC0\xAF\n", u"\x00C0\x00AF"},
        {"encoded surrogate is not UTF-8", "[s]\nk=\xED\xA0\x80\n", u"\x00ED\x00A0\x20AC"},
        {"sequence cut by the end of the file", "[s]\nk=\xC3", u"\x00C3"},
        {"one invalid byte makes the whole file Windows-1252", "[s]\nk=\xC3\xA7\nj=\xE7\n", u"\x00C3\x00A7"},
        {"UTF-8 BOM: an invalid byte reads as Windows-1252, the rest as UTF-8",
         "\xEF\xBB\xBF[s]\nk=\xC3\xA7\xE7\n", u"\x00E7\x00E7"},
        {"UTF-16LE, surrogate pair, CR line ends", Utf16(u"[s]\rk=\xD83D\xDE00\r", true), u"\xD83D\xDE00"},
        {"UTF-16BE", Utf16(u"[s]\r\nk=\x65E5\x00E4\r\n", false), u"\x65E5\x00E4"},
        {"UTF-16LE with a stray last byte", Utf16(u"[s]\nk=v\n", true) + "x", u"v"},
        {"vertical tab, form feed and Ctrl-Z are blanks", "[s]\nk=\x0B" "1\x0C\x1A\n", u"1"},
    };
    for (const EncodingCase &c : cases) {
        qvrtest::TempDir dir;
        std::string path = dir.Path("t.ini");
        qvrtest::WriteFile(path, c.bytes);
        initest::ReadResult r = Get(U(path), u"s", u"k");
        EXPECT_EQ(r.text, c.value) << c.name << ": got " << initest::Show(r.text);
        // The length is in UTF-16 units, so a letter followed by a four-byte UTF-8 character
        // counts 3.
        EXPECT_EQ(r.ret, c.value.size()) << c.name;
    }
}

TEST(PosixIniRead, NamesFoldOnlyAsciiCase) {
    struct NameCase {
        const char *section, *key;
        bool found;
    };
    // Literals are split after some escapes, as in \x9F followed by e, because a hex escape would
    // otherwise take the e as one more digit.
    const NameCase cases[] = {
        {"\xC3\x84rger", "Gr\xC3\xB6\xC3\x9F" "e", true},    // Ärger / Größe as written
        {"\xC3\x84RGER", "GR\xC3\xB6\xC3\x9F" "E", true},    // ASCII letters in other case
        {"\xC3\xA4rger", "Gr\xC3\xB6\xC3\x9F" "e", false},   // ä is not Ä
        {"\xC3\x84rger", "Gr\xC3\x96\xC3\x9F" "e", false},   // Ö is not ö
    };
    qvrtest::TempDir dir;
    std::string path = dir.Path("t.ini");
    qvrtest::WriteFile(path, std::string("[\xC3\x84rger]\nGr\xC3\xB6\xC3\x9F" "e=1\n"));
    for (const NameCase &c : cases) {
        initest::ReadResult r = Get(path, c.section, c.key);
        EXPECT_EQ(r.text, c.found ? u"1" : u"ERROR") << c.section << "/" << c.key;
    }
}

TEST(PosixIniRead, FileNameMatchesWithoutCaseWhenTheExactNameIsMissing) {
    struct FileCase {
        const char *name;
        std::vector<std::pair<const char *, const char *>> files;  // name, value of [main] k
        const char *query;
        WString value;
    };
    // The smallest name is the first in byte order: QVRLANG.INI comes before QVRlang.ini because L
    // (4C) is less than l (6C).
    const FileCase cases[] = {
        {"other case found", {{"QVRlang.ini", "1"}}, "QVRLANG.INI", u"1"},
        {"exact name first (upper)", {{"QVRlang.ini", "1"}, {"QVRLANG.INI", "2"}}, "QVRLANG.INI", u"2"},
        {"exact name first (mixed)", {{"QVRlang.ini", "1"}, {"QVRLANG.INI", "2"}}, "QVRlang.ini", u"1"},
        {"several matches: the smallest name", {{"QVRlang.ini", "1"}, {"QVRLANG.INI", "2"}}, "qvrlang.ini", u"2"},
        {"directories are not folded", {{"Dir/a.ini", "1"}}, "dir/a.ini", u"ERROR"},
        {"non-ASCII letters are not folded", {{"\xC3\x84.ini", "1"}}, "\xC3\xA4.ini", u"ERROR"},
        {"no match at all", {{"other.ini", "1"}}, "QVRLANG.INI", u"ERROR"},
    };
    for (const FileCase &c : cases) {
        qvrtest::TempDir dir;
        for (const auto &f : c.files) {
            std::string name = f.first;
            if (name.find('/') != std::string::npos) initest::MakeDir(dir.Path(name.substr(0, name.find('/'))));
            qvrtest::WriteFile(dir.Path(name), std::string("[main]\nk=") + f.second + "\n");
        }
        EXPECT_EQ(Get(dir.Path(c.query), "main", "k").text, c.value) << c.name;
    }
}

TEST(PosixIniRead, AnswersTheDefaultForWhatItCannotRead) {
    qvrtest::TempDir dir;
    std::string fifo = dir.Path("fifo.ini");
    // No process writes to this FIFO, so a plain blocking open for reading would hang the test
    // here rather than fail it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string good = dir.Path("good.ini");
    qvrtest::WriteFile(good, std::string("[main]\nk=1\n"));
    const WString lone = u"x\xD800.ini";

    struct BadCase {
        const char *name;
        const QvrWChar *path, *section, *key;
    };
    // These strings must outlive the table, which keeps bare pointers into them.
    WString goodW = U(good), fifoW = U(fifo), dirW = U(dir.Root());
    const BadCase cases[] = {
        {"null path", nullptr, u"main", u"k"},
        {"null section", goodW.c_str(), nullptr, u"k"},
        {"null key", goodW.c_str(), u"main", nullptr},
        {"empty path", u"", u"main", u"k"},
        {"directory", dirW.c_str(), u"main", u"k"},
        {"FIFO (must not block)", fifoW.c_str(), u"main", u"k"},
        {"path with an unpaired surrogate", lone.c_str(), u"main", u"k"},
    };
    for (const BadCase &c : cases) {
        QvrWChar buf[16];
        uint32_t ret = PlatIniRead(c.path, c.section, c.key, u"ERROR", buf, 16);
        EXPECT_EQ(ret, 5u) << c.name;
        EXPECT_EQ(WString(buf), u"ERROR") << c.name;
    }
    // The first unit gets the sentinel and the rest are 0; finding 0 in the first afterwards
    // proves that a null default still writes an empty string.
    QvrWChar buf[16] = {kSentinel};
    EXPECT_EQ(PlatIniRead(goodW.c_str(), u"main", u"absent", nullptr, buf, 16), 0u);
    EXPECT_EQ(buf[0], 0);
}

// A sparse file of `size` bytes starting with `head`.
void MakeSparse(const std::string &path, const std::string &head, off_t size) {
    // Growing the file by truncate writes no data, and the added part reads as zero bytes, so the
    // head stays the sole text in it.
    qvrtest::WriteFile(path, head);
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}

TEST(PosixIniRead, ReadsUpTo64MiBAndRefusesLargerFiles) {
    qvrtest::TempDir dir;
    const off_t limit = off_t{64} * 1024 * 1024;
    std::string at = dir.Path("at.ini"), over = dir.Path("over.ini");
    // The limit itself, 67108864 bytes, must still be read; one byte more gives the default.
    MakeSparse(at, "[main]\nk=1\n", limit);
    MakeSparse(over, "[main]\nk=1\n", limit + 1);
    EXPECT_EQ(Get(at, "main", "k").text, u"1");
    EXPECT_EQ(Get(over, "main", "k").text, u"ERROR");
}

}  // namespace
