// PlatWideToCodePage, the conversion behind GetLanguageStringA, on whichever
// platform layer is linked: whole conversions, texts cut at a character
// boundary for every buffer size, best-fit and default characters, surrogate
// pairs, the pseudo code page 0, OEM, KOI8, EUC and Johab pages, UTF-7 and the
// symbol page, unknown code pages. The same expectations hold for the
// Windows call (under Wine) and for the POSIX layer's tables.
//
// Expected bytes are given per character, so that the longest prefix of whole
// characters that fits a buffer follows from the table alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mlg_fixtures.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using qvrtest::WString;

constexpr char kSentinel = static_cast<char>(0xCC);
constexpr int32_t kGuard = 8;

struct ConversionCase {
    const char *name;
    int32_t codePage;
    WString text;
    std::vector<std::string> characters;  // the bytes of each character, in order
};

WString Units(std::initializer_list<uint16_t> units) {
    WString w;
    for (uint16_t u : units) w.push_back(static_cast<QvrWChar>(u));
    return w;
}

std::vector<ConversionCase> Cases() {
    using qvrtest::FromUtf8;
    return {
        {"1252 Größe", 1252, FromUtf8("Größe"), {"G", "r", "\xF6", "\xDF", "e"}},
        {"1252 euro sign", 1252, FromUtf8("a€"), {"a", "\x80"}},
        {"1252 unrepresentable becomes ?", 1252, FromUtf8("Aä日本"), {"A", "\xE4", "?", "?"}},
        {"1252 unpaired surrogate becomes ?", 1252, Units({'a', 0xD800, 'b'}), {"a", "?", "b"}},
        {"932 one- and two-byte characters", 932, FromUtf8("aｱ日本b"), {"a", "\xB1", "\x93\xFA", "\x96\x7B", "b"}},
        {"932 two-byte characters only", 932, FromUtf8("日本語"), {"\x93\xFA", "\x96\x7B", "\x8C\xEA"}},
        {"65001 one to four bytes", 65001, FromUtf8("aé€😀b"),
         {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "b"}},
        {"65001 two characters outside the BMP", 65001, FromUtf8("😀😀"),
         {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}},
        {"65001 unpaired surrogate becomes U+FFFD", 65001, Units({'a', 0xDC00, 'b'}), {"a", "\xEF\xBF\xBD", "b"}},
        {"1252 empty text", 1252, WString(), {}},
        {"1252 best fit", 1252, FromUtf8("ĀēŁ™"), {"A", "e", "L", "\x99"}},
        {"1252 a pair is one character of two defaults", 1252, FromUtf8("a😀b"), {"a", "??", "b"}},
        {"1258 keeps precomposed Vietnamese letters whole", 1258, FromUtf8("Việt Nam"),
         {"V", "i", "?", "t", " ", "N", "a", "m"}},
        {"1258 combining marks it has", 1258, Units({'e', 0x0323, 0x0300}), {"e", "\xF2", "\xCC"}},
        {"0 is the Western ANSI code page", 0, FromUtf8("Größe€"), {"G", "r", "\xF6", "\xDF", "e", "\x80"}},
        {"437 OEM", 437, FromUtf8("Größe½"), {"G", "r", "\x94", "\xE1", "e", "\xAB"}},
        {"866 OEM Cyrillic", 866, FromUtf8("Мир"), {"\x8C", "\xA8", "\xE0"}},
        {"20866 KOI8-R", 20866, FromUtf8("Привет"), {"\xF0", "\xD2", "\xC9", "\xD7", "\xC5", "\xD4"}},
        {"21866 KOI8-U", 21866, FromUtf8("Їжак"), {"\xB7", "\xD6", "\xC1", "\xCB"}},
        {"10000 Mac Roman", 10000, FromUtf8("Größe"), {"G", "r", "\x9A", "\xA7", "e"}},
        {"20932 EUC-JP", 20932, FromUtf8("日本a"), {"\xC6\xFC", "\xCB\xDC", "a"}},
        {"1361 Johab", 1361, FromUtf8("한글"), {"\xD0\x65", "\x8B\x69"}},
        {"936 a pair is two defaults, cut as one", 936, FromUtf8("中😀文"), {"\xD6\xD0", "??", "\xCE\xC4"}},
        {"949 Hangul", 949, FromUtf8("한국어"), {"\xC7\xD1", "\xB1\xB9", "\xBE\xEE"}},
        {"950 Traditional Chinese", 950, FromUtf8("中文"), {"\xA4\xA4", "\xA4\xE5"}},
    };
}

using qvrtest::Hex;

// For every buffer size from 1 to the whole conversion plus 2: the buffer
// holds the longest prefix of whole characters that fits with its terminator,
// nothing is written past bufferSize, and the result is 1 exactly when the
// whole text fit.
TEST(CodePageConversion, EveryBufferSizeGetsTheLongestWholePrefix) {
    for (const ConversionCase &c : Cases()) {
        std::string whole;
        for (const std::string &ch : c.characters) whole += ch;
        const int32_t maxSize = static_cast<int32_t>(whole.size()) + 2;
        for (int32_t size = 1; size <= maxSize; ++size) {
            std::string expected;
            for (const std::string &ch : c.characters) {
                if (expected.size() + ch.size() > size_t(size - 1)) break;
                expected += ch;
            }
            const bool fits = expected.size() == whole.size();
            std::vector<char> buffer(size_t(size + kGuard), kSentinel);
            const int result = PlatWideToCodePage(c.codePage, c.text.c_str(), c.text.size(), buffer.data(), size);
            const std::string what = std::string(c.name) + ", bufferSize " + std::to_string(size);

            EXPECT_EQ(result, fits ? 1 : 0) << what;
            const void *zero = std::memchr(buffer.data(), 0, size_t(size));
            ASSERT_NE(zero, nullptr) << what << ": no terminator within bufferSize";
            const std::string got(buffer.data());
            EXPECT_EQ(Hex(got), Hex(expected)) << what;
            for (int32_t k = size; k < size + kGuard; ++k)
                EXPECT_EQ(buffer[size_t(k)], kSentinel) << what << ": byte " << k << " written past bufferSize";
        }
    }
}

// Pages whose bytes are not made character by character: UTF-7 encodes runs,
// and the symbol page fails a text with a unit it lacks before the room ends.
// A UTF-7 text that does not fit leaves, after the terminator of its longest
// prefix, what the whole text's failed conversion wrote first, as the DLL
// does: its UTF-7 up to the room, a padded base64 character only with room
// for the '-' after it (`after`: the bytes after the terminator up to
// bufferSize, CC where nothing was written).
TEST(CodePageConversion, Utf7AndSymbolPageAtChosenSizes) {
    struct Row {
        int32_t codePage;
        WString text;
        int32_t bufferSize;
        const char *bytes;
        const char *after;
        int result;
    };
    const Row rows[] = {
        {65000, qvrtest::FromUtf8("a€b+c"), 16, "61 2B 49 4B 77 2D 62 2B 2D 63", "CC CC CC CC CC", 1},
        {65000, qvrtest::FromUtf8("a€b+c"), 10, "61 2B 49 4B 77 2D 62 2B 2D", "", 0},
        {65000, qvrtest::FromUtf8("a€b+c"), 7, "61 2B 49 4B 77 2D", "", 0},
        {65000, qvrtest::FromUtf8("a€b+c"), 6, "61", "49 4B CC CC", 0},
        {65000, qvrtest::FromUtf8("a€"), 4, "61", "49 CC", 0},
        {65000, qvrtest::FromUtf8("a+"), 3, "61", "CC", 0},
        {65000, qvrtest::FromUtf8("é!"), 16, "2B 41 4F 6B 41 49 51 2D", "CC CC CC CC CC CC CC", 1},
        {65000, Units({0xD83D, 'x'}), 16, "2B 32 44 30 2D 78", "CC CC CC CC CC CC CC CC CC", 1},
        {42, Units({0xF041, 0x0009, 0xF0FF}), 8, "41 09 FF", "CC CC CC CC", 1},
        {42, Units({0xF041, 0xF042, 0xF043}), 3, "41 42", "", 0},
        {42, Units({0xF041, 'A', 0xF043}), 8, "", "CC CC CC CC CC CC CC", 0},
        {42, Units({0xF041, 0xF042, 'A'}), 3, "41 42", "", 0},
    };
    for (const Row &r : rows) {
        const std::string what = "code page " + std::to_string(r.codePage) + ", bufferSize " + std::to_string(r.bufferSize) +
                                 ", " + qvrtest::ToUtf8(r.text);
        std::vector<char> buffer(size_t(r.bufferSize + kGuard), kSentinel);
        EXPECT_EQ(PlatWideToCodePage(r.codePage, r.text.c_str(), r.text.size(), buffer.data(), r.bufferSize), r.result)
            << what;
        ASSERT_NE(std::memchr(buffer.data(), 0, size_t(r.bufferSize)), nullptr) << what;
        const size_t n = std::strlen(buffer.data());
        EXPECT_EQ(Hex(std::string(buffer.data(), n)), r.bytes) << what;
        EXPECT_EQ(Hex(std::string(buffer.data() + n + 1, size_t(r.bufferSize) - n - 1)), r.after) << what;
        for (int32_t k = r.bufferSize; k < r.bufferSize + kGuard; ++k) EXPECT_EQ(buffer[size_t(k)], kSentinel) << what;
    }
}

// Only the first `units` units are converted: the text may go on after them.
TEST(CodePageConversion, OnlyTheGivenUnitsAreConverted) {
    const WString text = qvrtest::FromUtf8("Größe");
    for (size_t units = 0; units <= text.size(); ++units) {
        char buffer[16];
        std::memset(buffer, kSentinel, sizeof buffer);
        EXPECT_EQ(PlatWideToCodePage(1252, text.c_str(), units, buffer, 16), 1) << units << " units";
        EXPECT_EQ(Hex(std::string(buffer)), Hex(std::string("Gr\xF6\xDF" "e", units))) << units << " units";
    }
}

TEST(CodePageConversion, UnknownCodePagesGiveAnEmptyText) {
    // Numbers that no system uses as a code page.
    const int32_t unknown[] = {12345, 4242, -7, 1200, 28600};
    const WString text = qvrtest::FromUtf8("Größe");
    for (int32_t cp : unknown) {
        for (int32_t size : {1, 2, 16}) {
            std::vector<char> buffer(size_t(size + kGuard), kSentinel);
            EXPECT_EQ(PlatWideToCodePage(cp, text.c_str(), text.size(), buffer.data(), size), 0) << "code page " << cp;
            EXPECT_EQ(buffer[0], 0) << "code page " << cp << ", bufferSize " << size;
            for (int32_t k = size; k < size + kGuard; ++k)
                EXPECT_EQ(buffer[size_t(k)], kSentinel) << "code page " << cp << ": byte " << k;
        }
    }
}

TEST(CodePageConversion, NoRoomWritesNothing) {
    const WString text = qvrtest::FromUtf8("Größe");
    for (int32_t size : {0, -1, -100}) {
        char buffer[kGuard];
        std::memset(buffer, kSentinel, sizeof buffer);
        EXPECT_EQ(PlatWideToCodePage(1252, text.c_str(), text.size(), buffer, size), 0) << "bufferSize " << size;
        for (char b : buffer) EXPECT_EQ(b, kSentinel) << "bufferSize " << size;
    }
}

// A long text that does not fit: the cut is searched for, not taken from the
// first failing character, so it must still end on a character boundary.
TEST(CodePageConversion, LongTextIsCutOnACharacterBoundary) {
    WString text;
    std::vector<std::string> characters;
    for (int i = 0; i < 500; ++i) {
        if (i % 3 == 0) {
            text += qvrtest::FromUtf8("日");
            characters.push_back("\x93\xFA");
        } else {
            text.push_back(static_cast<QvrWChar>('a' + i % 26));
            characters.push_back(std::string(1, char('a' + i % 26)));
        }
    }
    for (int32_t size : {2, 3, 4, 100, 101, 257, 512}) {
        std::string expected;
        for (const std::string &ch : characters) {
            if (expected.size() + ch.size() > size_t(size - 1)) break;
            expected += ch;
        }
        std::vector<char> buffer(size_t(size + kGuard), kSentinel);
        EXPECT_EQ(PlatWideToCodePage(932, text.c_str(), text.size(), buffer.data(), size), 0) << "bufferSize " << size;
        ASSERT_NE(std::memchr(buffer.data(), 0, size_t(size)), nullptr) << "bufferSize " << size;
        EXPECT_EQ(std::string(buffer.data()), expected) << "bufferSize " << size;
        for (int32_t k = size; k < size + kGuard; ++k) EXPECT_EQ(buffer[size_t(k)], kSentinel) << "bufferSize " << size;
    }
}

}  // namespace
