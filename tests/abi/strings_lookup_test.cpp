// SetMLGFile, GetLanguageStringW and GetLanguageStringA through the exports of
// the shared library, with the example MLG file and the example INI file
// (English 1033 at position 0, Deutsch 1031 at position 1, position 1 active).
//
// Output buffers are pre-filled with a sentinel and have guard room behind the
// size the call is given, so that every check sees what was and was not
// written. Whether a lookup loaded the file again is told by changing the file
// on disk between calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Rec;
using qvrtest::Session;
using qvrtest::TempDir;
using qvrtest::WString;

constexpr QvrWChar kUnitSentinel = static_cast<QvrWChar>(0xBEEF);
constexpr char kByteSentinel = static_cast<char>(0xCC);
constexpr size_t kGuard = 8;

struct WideCall {
    int32_t result;
    std::vector<QvrWChar> buffer;  // capacity + 1 units (at least 1), then the guard
};

WideCall CallW(TlsHandle handle, uint32_t number, int32_t capacity) {
    WideCall call;
    call.buffer.assign(size_t(capacity > 0 ? capacity : 0) + 1 + kGuard, kUnitSentinel);
    call.result = GetLanguageStringW(handle, number, call.buffer.data(), capacity);
    return call;
}

struct AnsiCall {
    int32_t result;
    std::vector<char> buffer;  // bufferSize bytes, then the guard
};

AnsiCall CallA(TlsHandle handle, uint32_t number, int32_t bufferSize) {
    AnsiCall call;
    call.buffer.assign(size_t(bufferSize > 0 ? bufferSize : 0) + kGuard, kByteSentinel);
    call.result = GetLanguageStringA(handle, number, call.buffer.data(), bufferSize);
    return call;
}

bool AllUnits(const std::vector<QvrWChar> &b, size_t from, QvrWChar value) {
    for (size_t i = from; i < b.size(); ++i)
        if (b[i] != value) return false;
    return true;
}

bool AllBytes(const std::vector<char> &b, size_t from, char value) {
    for (size_t i = from; i < b.size(); ++i)
        if (b[i] != value) return false;
    return true;
}

using qvrtest::Hex;

// Changes the case of the ASCII letters of the file name at the end of `path`.
std::string WithFileNameInOtherCase(const std::string &path) {
    std::string out = path;
    size_t start = out.find_last_of("/\\") + 1;
    for (size_t i = start; i < out.size(); ++i) {
        char c = out[i];
        if (c >= 'a' && c <= 'z') out[i] = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') out[i] = char(c - 'A' + 'a');
    }
    return out;
}

class LookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(session_.handle(), QVRLANGW_INVALID_HANDLE);
        ini_ = dir_.Path("lookup.ini");
        mlg_ = dir_.Path("example.mlg");
        qvrtest::WriteFile(ini_, qvrtest::ini::ExampleIni());
        qvrtest::WriteFile(mlg_, qvrtest::ExampleMlg());
        ASSERT_EQ(session_.UseIni(ini_), 1);
        ASSERT_EQ(session_.UseMlg(mlg_), 1);
    }

    // Loads the list of `ini` (written first) and names the MLG file again.
    void UseIniText(const std::string &ini, int32_t expected) {
        qvrtest::WriteFile(ini_, ini);
        ASSERT_EQ(session_.UseIni(ini_), expected);
        ASSERT_EQ(session_.UseMlg(mlg_), 1);
    }

    TempDir dir_;
    Session session_;
    std::string ini_;
    std::string mlg_;
};

// ---- GetLanguageStringW ------------------------------------------------------------

TEST_F(LookupTest, WideCopiesAtMostCapacityUnitsAndAZero) {
    struct Case {
        uint32_t number;
        int32_t capacity;
        const char *text;  // what arrives before the zero
    };
    const Case cases[] = {
        {7, 10, "Nein"}, {7, 5, "Nein"}, {7, 4, "Nein"}, {7, 3, "Nei"}, {7, 2, "Ne"}, {7, 1, "N"},
        {7, 0, ""},      {7, -5, ""},    {7, INT32_MIN, ""},
        {9, 10, "Größe"}, {9, 5, "Größe"}, {9, 4, "Größ"}, {3, 10, "Ja"},
    };
    for (const Case &c : cases) {
        const std::string what = "number " + std::to_string(c.number) + ", capacity " + std::to_string(c.capacity);
        const WString expected = qvrtest::FromUtf8(c.text);
        const WideCall call = CallW(session_.handle(), c.number, c.capacity);
        EXPECT_EQ(call.result, 1) << what;
        EXPECT_EQ(WString(call.buffer.data(), expected.size()), expected) << what;
        EXPECT_EQ(call.buffer[expected.size()], 0) << what << ": the zero";
        EXPECT_TRUE(AllUnits(call.buffer, expected.size() + 1, kUnitSentinel)) << what << ": written past the zero";
    }
}

TEST_F(LookupTest, WideNumbersWithoutTextLeaveTheBufferUntouched) {
    // 65543 is 7 + 65536; 0xFFFFFFFF is -1 as a signed number.
    const uint32_t numbers[] = {8, 0, 65543, 65536 + 3, 0xFFFFFFFFu, 0x80000007u};
    for (uint32_t number : numbers) {
        const WideCall call = CallW(session_.handle(), number, 10);
        EXPECT_EQ(call.result, 0) << "number " << number;
        EXPECT_TRUE(AllUnits(call.buffer, 0, kUnitSentinel)) << "number " << number;
    }
}

// The search over a larger table: every number present is found with its own
// text, including those from 0x8000 up, and the numbers between them are not.
TEST_F(LookupTest, SearchFindsEveryNumberAndNothingBetween) {
    std::vector<uint16_t> numbers = {0, 1, 2, 32767, 32768, 40000, 65534, 65535};
    for (uint32_t i = 0; i < 200; ++i) numbers.push_back(static_cast<uint16_t>(7 + 3 * ((i * 2654435761u) % 21000)));
    std::vector<mlgw::MlgBlock> blocks(2);
    for (uint16_t n : numbers) blocks[1].records.push_back(Rec(n, "n" + std::to_string(n)));
    qvrtest::WriteFile(mlg_, mlgw::WriteMlg(blocks));
    for (uint16_t n : numbers) EXPECT_EQ(session_.Text(n), "n" + std::to_string(n)) << "number " << n;
    const uint32_t absent[] = {3, 5, 6, 32766, 32769, 39999, 40001, 65533, 65536, 65536 + 32768, 0xFFFFFFFFu};
    for (uint32_t n : absent) {
        const bool listed = std::find(numbers.begin(), numbers.end(), n) != numbers.end();
        if (!listed) {
            EXPECT_EQ(session_.Text(n), "<0>") << "number " << n;
        }
    }
}

// Null pointer arguments, as the header states them: a null output buffer or
// address answers 0 and writes nothing, except a narrow buffer of size 0,
// which is never written; a null path answers 0. None of them loads the MLG
// file, and the handle works on afterwards.
TEST_F(LookupTest, NullPointersAnswerAsTheHeaderSays) {
    const TlsHandle h = session_.handle();
    // The table is stale: had a call below loaded it, the file changed on
    // disk afterwards would not be seen.
    struct Case {
        const char *call;
        int32_t result;
        int32_t expected;
    };
    int32_t untouched = 77;
    const Case cases[] = {
        {"GetLanguageStringW(9, NULL, 10)", GetLanguageStringW(h, 9, nullptr, 10), 0},
        {"GetLanguageStringW(9, NULL, 0)", GetLanguageStringW(h, 9, nullptr, 0), 0},
        {"GetLanguageStringW(9, NULL, -1)", GetLanguageStringW(h, 9, nullptr, -1), 0},
        {"GetLanguageStringA(9, NULL, 16)", GetLanguageStringA(h, 9, nullptr, 16), 0},
        {"GetLanguageStringA(9, NULL, -1)", GetLanguageStringA(h, 9, nullptr, -1), 0},
        {"GetActiveLanguage(NULL)", GetActiveLanguage(h, nullptr), 0},
        {"SetMLGFile(NULL)", SetMLGFile(h, nullptr), 0},
        {"SetInitQVRlagIniFileW(NULL)", SetInitQVRlagIniFileW(h, nullptr), 0},
        {"GetActiveLanguage(&untouched) afterwards", GetActiveLanguage(h, &untouched), 1},
    };
    for (const Case &c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
    EXPECT_EQ(untouched, 1031) << "the list is still the one loaded";
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    EXPECT_EQ(session_.Text(9), "Anders") << "a call with a null pointer loaded the file";

    // A narrow buffer of size 0 may be null: the result tells whether the
    // text exists.
    EXPECT_EQ(GetLanguageStringA(h, 9, nullptr, 0), 1);
    EXPECT_EQ(GetLanguageStringA(h, 8, nullptr, 0), 0);
    EXPECT_EQ(session_.Text(3), "Ja");
}

TEST_F(LookupTest, NoMlgFileNamedFindsNothing) {
    Session fresh;
    ASSERT_EQ(fresh.UseIni(ini_), 1);
    const WideCall w = CallW(fresh.handle(), 3, 10);
    EXPECT_EQ(w.result, 0);
    EXPECT_TRUE(AllUnits(w.buffer, 0, kUnitSentinel));
    const AnsiCall a = CallA(fresh.handle(), 3, 10);
    EXPECT_EQ(a.result, 0);
    EXPECT_TRUE(AllBytes(a.buffer, 0, kByteSentinel));
}

TEST_F(LookupTest, ZeroUnitAndEmptyTexts) {
    std::vector<mlgw::MlgBlock> blocks = qvrtest::ExampleBlocks();
    mlgw::MlgRecord inner;
    inner.number = 20;
    inner.text = std::u16string(u"A\0B", 3);
    blocks[1].records.push_back(inner);
    blocks[1].records.push_back(Rec(21, ""));
    qvrtest::WriteFile(mlg_, mlgw::WriteMlg(blocks));

    const WideCall zeroInside = CallW(session_.handle(), 20, 10);
    EXPECT_EQ(zeroInside.result, 1);
    EXPECT_EQ(zeroInside.buffer[0], 'A');
    EXPECT_EQ(zeroInside.buffer[1], 0);
    EXPECT_TRUE(AllUnits(zeroInside.buffer, 2, kUnitSentinel)) << "copying goes on past the inner zero";

    const WideCall empty = CallW(session_.handle(), 21, 10);
    EXPECT_EQ(empty.result, 1);
    EXPECT_EQ(empty.buffer[0], 0);
    EXPECT_TRUE(AllUnits(empty.buffer, 1, kUnitSentinel));

    const AnsiCall zeroInsideA = CallA(session_.handle(), 20, 10);
    EXPECT_EQ(zeroInsideA.result, 1);
    EXPECT_EQ(Hex(std::string(zeroInsideA.buffer.data())), "41");
    const AnsiCall emptyA = CallA(session_.handle(), 21, 10);
    EXPECT_EQ(emptyA.result, 1);
    EXPECT_EQ(emptyA.buffer[0], 0);
}

// ---- GetLanguageStringA ------------------------------------------------------------

TEST_F(LookupTest, AnsiExampleInCodePage1252) {
    const AnsiCall call = CallA(session_.handle(), 9, 16);
    EXPECT_EQ(call.result, 1);
    EXPECT_EQ(Hex(std::string(call.buffer.data(), 6)), "47 72 F6 DF 65 00");
    EXPECT_TRUE(AllBytes(call.buffer, 16, kByteSentinel)) << "written past bufferSize";
}

TEST_F(LookupTest, AnsiWithoutRoomWritesNothing) {
    struct Case {
        uint32_t number;
        int32_t bufferSize;
        int32_t result;
    };
    const Case cases[] = {{9, 0, 1}, {9, -1, 0}, {9, INT32_MIN, 0}, {8, 16, 0}, {65543, 16, 0}};
    for (const Case &c : cases) {
        const AnsiCall call = CallA(session_.handle(), c.number, c.bufferSize);
        EXPECT_EQ(call.result, c.result) << "number " << c.number << ", bufferSize " << c.bufferSize;
        EXPECT_TRUE(AllBytes(call.buffer, 0, kByteSentinel)) << "number " << c.number << ", bufferSize " << c.bufferSize;
    }
}

struct AnsiCase {
    const char *name;
    const char *acp;  // the ACP value in the INI file
    const char *text;  // UTF-8
    std::vector<std::string> characters;  // the converted bytes of each character
};

// For every bufferSize from 1 to the whole conversion plus 2, the result is 1
// and the buffer holds, zero-terminated within bufferSize bytes, the longest
// prefix of whole characters that fits; nothing is written past bufferSize.
TEST_F(LookupTest, AnsiTextIsCutAtACharacterBoundaryForEveryBufferSize) {
    const AnsiCase cases[] = {
        {"1252", "1252", "Größe", {"G", "r", "\xF6", "\xDF", "e"}},
        {"1252 with characters it lacks", "1252", "Aä日本", {"A", "\xE4", "?", "?"}},
        {"932", "932", "aｱ日本b", {"a", "\xB1", "\x93\xFA", "\x96\x7B", "b"}},
        {"65001", "65001", "aé€😀b", {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "b"}},
        {"65001 outside the BMP only", "65001", "😀😀", {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}},
        {"unknown code page 12345", "12345", "Größe", {}},
        {"unknown code page 4242", "4242", "abc", {}},
    };
    for (const AnsiCase &c : cases) {
        UseIniText(qvrtest::ini::MakeIni("1", "0", {{"Only", "77", c.acp}}), 1);
        std::vector<mlgw::MlgBlock> blocks(1);
        blocks[0].records = {Rec(1, c.text)};
        qvrtest::WriteFile(mlg_, mlgw::WriteMlg(blocks));
        ASSERT_EQ(session_.UseMlg(mlg_), 1);

        std::string whole;
        for (const std::string &ch : c.characters) whole += ch;
        const int32_t maxSize = int32_t(std::max(whole.size(), std::strlen(c.text))) + 2;
        for (int32_t size = 1; size <= maxSize; ++size) {
            std::string expected;
            for (const std::string &ch : c.characters) {
                if (expected.size() + ch.size() > size_t(size - 1)) break;
                expected += ch;
            }
            const std::string what = std::string(c.name) + ", bufferSize " + std::to_string(size);
            const AnsiCall call = CallA(session_.handle(), 1, size);
            EXPECT_EQ(call.result, 1) << what;
            ASSERT_NE(std::memchr(call.buffer.data(), 0, size_t(size)), nullptr) << what << ": no zero within bufferSize";
            EXPECT_EQ(Hex(std::string(call.buffer.data())), Hex(expected)) << what;
            EXPECT_TRUE(AllBytes(call.buffer, size_t(size), kByteSentinel)) << what << ": written past bufferSize";
        }
    }
}

TEST_F(LookupTest, AnsiTakesTheCodePageOfTheLanguageActiveNow) {
    // Position 0 converts to 1252, position 1 to UTF-8.
    UseIniText(qvrtest::ini::MakeIni("2", "1", {{"English", "1033", "1252"}, {"Utf", "1031", "65001"}}), 1);
    AnsiCall call = CallA(session_.handle(), 9, 16);
    EXPECT_EQ(call.result, 1);
    EXPECT_EQ(Hex(std::string(call.buffer.data())), "47 72 C3 B6 C3 9F 65");
    // The file is gone when position 0 becomes active: the load fails before
    // the contents and the table of position 1 answers, converted to 1252.
    ASSERT_EQ(session_.UseMlg(dir_.Path("absent.mlg")), 1);
    ASSERT_EQ(SetActiveLanguage(session_.handle(), 1033), 1);
    call = CallA(session_.handle(), 9, 16);
    EXPECT_EQ(call.result, 1);
    EXPECT_EQ(Hex(std::string(call.buffer.data())), "47 72 F6 DF 65");
}

TEST_F(LookupTest, AnsiWithoutALanguageListLoadsNothing) {
    // "DefaultLanguage" 1 is read, then Lang001 is missing: no list, and
    // activeIndex 1.
    UseIniText(qvrtest::ini::MakeIni("2", "1", {{"English", "1033", "1252"}}), 0);
    const AnsiCall call = CallA(session_.handle(), 9, 16);
    EXPECT_EQ(call.result, 0);
    EXPECT_TRUE(AllBytes(call.buffer, 0, kByteSentinel));
    // Had the ANSI lookup loaded the table, this lookup would answer from it.
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    EXPECT_EQ(session_.Text(9), "Anders") << "the wide lookup loads the block of activeIndex";
}

TEST_F(LookupTest, AnsiWithTheActivePositionOutsideTheListLoadsNothing) {
    struct Case {
        const char *defaultLanguage;
        const char *wideAfterwards;  // what the wide lookup then finds
    };
    const Case cases[] = {
        {"-1", "<0>"},  // no block can be loaded for a negative position
        {"2", "new 2"},
        {"7", "new 7"},
    };
    auto blocksNamed = [](const std::string &prefix) {
        std::vector<mlgw::MlgBlock> blocks(8);
        for (size_t k = 0; k < blocks.size(); ++k) blocks[k].records = {Rec(1, prefix + std::to_string(k))};
        return mlgw::WriteMlg(blocks);
    };
    for (const Case &c : cases) {
        const std::string what = std::string("DefaultLanguage ") + c.defaultLanguage;
        qvrtest::WriteFile(mlg_, blocksNamed("old "));
        UseIniText(qvrtest::ini::ExampleIni(c.defaultLanguage), 1);
        const AnsiCall call = CallA(session_.handle(), 1, 16);
        EXPECT_EQ(call.result, 0) << what;
        EXPECT_TRUE(AllBytes(call.buffer, 0, kByteSentinel)) << what;
        qvrtest::WriteFile(mlg_, blocksNamed("new "));
        EXPECT_EQ(session_.Text(1), c.wideAfterwards) << what;
    }
}

// ---- SetMLGFile ------------------------------------------------------------------------

TEST_F(LookupTest, SamePathDoesNotReloadAndAPathInOtherCaseDoes) {
    ASSERT_EQ(session_.Text(9), "Größe");
    // On a file system that ignores case both names are one file.
    const std::string otherCase = WithFileNameInOtherCase(mlg_);
    ASSERT_NE(otherCase, mlg_);
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    qvrtest::WriteFile(otherCase, qvrtest::ChangedExampleMlg());

    EXPECT_EQ(session_.UseMlg(mlg_), 1);
    EXPECT_EQ(session_.Text(9), "Größe") << "the same path loaded again";
    EXPECT_EQ(session_.UseMlg(otherCase), 1);
    EXPECT_EQ(session_.Text(9), "Anders") << "a path in other case is another path";
}

TEST_F(LookupTest, EmptyOrNullPathIsRefusedAndThePathKept) {
    ASSERT_EQ(session_.Text(9), "Größe");
    const QvrWChar empty[] = {0};
    EXPECT_EQ(SetMLGFile(session_.handle(), empty), 0);
    EXPECT_EQ(SetMLGFile(session_.handle(), nullptr), 0);
    EXPECT_EQ(session_.Text(9), "Größe");
    // The recorded path still serves the reload that a new position causes.
    ASSERT_EQ(SetActiveLanguage(session_.handle(), 1033), 1);
    EXPECT_EQ(session_.Text(7), "No");
}

TEST_F(LookupTest, MissingFileAfterALoadKeepsTheTableAndRetries) {
    ASSERT_EQ(session_.Text(9), "Größe");
    const std::string later = dir_.Path("later.mlg");
    EXPECT_EQ(session_.UseMlg(later), 1);
    EXPECT_EQ(session_.Text(9), "Größe");
    EXPECT_EQ(session_.Text(3), "Ja");
    EXPECT_EQ(session_.Text(8), "<0>");
    // Every lookup tries the file again, so the first one after it appears loads it.
    qvrtest::WriteFile(later, qvrtest::ChangedExampleMlg());
    EXPECT_EQ(session_.Text(9), "Anders");
}

TEST_F(LookupTest, PositionAboveTheBoundFailsUntilThePositionChanges) {
    UseIniText(qvrtest::ini::MakeIni("3", "1", {{"English", "1033", "1252"}, {"Deutsch", "1031", "1252"},
                                           {"Nihongo", "1041", "932"}}),
               1);
    ASSERT_EQ(session_.Text(7), "Nein");
    ASSERT_EQ(SetActiveLanguage(session_.handle(), 1041), 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const WideCall w = CallW(session_.handle(), 7, 10);
        EXPECT_EQ(w.result, 0) << "attempt " << attempt;
        EXPECT_TRUE(AllUnits(w.buffer, 0, kUnitSentinel)) << "attempt " << attempt;
        const AnsiCall a = CallA(session_.handle(), 7, 10);
        EXPECT_EQ(a.result, 0) << "attempt " << attempt;
        EXPECT_TRUE(AllBytes(a.buffer, 0, kByteSentinel)) << "attempt " << attempt;
    }
    // Each lookup loaded again: once the file has a block 2, it is found.
    std::vector<mlgw::MlgBlock> blocks = qvrtest::ExampleBlocks();
    mlgw::MlgBlock third;
    third.records = {Rec(7, "ナナ")};
    blocks.push_back(third);
    qvrtest::WriteFile(mlg_, mlgw::WriteMlg(blocks));
    EXPECT_EQ(session_.Text(7), "ナナ");
    const AnsiCall a = CallA(session_.handle(), 7, 10);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(Hex(std::string(a.buffer.data())), "83 69 83 69");
    ASSERT_EQ(SetActiveLanguage(session_.handle(), 1031), 1);
    EXPECT_EQ(session_.Text(7), "Nein");
}

}  // namespace
