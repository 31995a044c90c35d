// The exports at the ends of their argument ranges, as the 32-bit DLL meets
// them under Wine and the Linux library natively: capacities and buffer sizes
// of 2147483647 (with buffers that hold the texts, as a host that knows its
// texts would pass), the smallest sizes, text numbers above 65535 whose low
// 16 bits name texts that exist, the largest position a file can hold, the
// longest text a record can hold, and handle values that were never made.
// Every buffer carries sentinels, so that a write past the text shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "stress_support.h"
#include "test_support.h"

namespace {

constexpr QvrWChar kUnit = 0x5A5A;
constexpr char kByte = 'Z';
constexpr size_t kGuard = 32;
constexpr uint16_t kLongNumber = 500;

// The longest text a record holds: 65535 code units.
std::string LongText() {
    std::string t(65535, 'x');
    t[0] = 'L';
    t[65534] = 'E';
    return t;
}

struct Row {
    uint16_t number;
    std::string utf8;  // the text
    std::string ansi;  // in code page 1252
};

const std::vector<Row> &Rows() {
    static const std::vector<Row> rows = {
        {0, "zero", "zero"},
        {1, "Gr\xC3\xB6\xC3\x9F" "e", "Gr\xF6\xDF" "e"},
        {65535, "last", "last"},
        {kLongNumber, LongText(), LongText()},
    };
    return rows;
}

class Limits : public ::testing::Test {
  protected:
    void SetUp() override {
        mlgw::MlgBlock block;
        for (const Row &r : Rows()) block.records.push_back(qvrtest::Rec(r.number, r.utf8));
        qvrtest::WriteFile(mlg_, mlgw::WriteMlg({block}));
        qvrtest::WriteFile(ini_, stress::StressIni(2, "0"));
        ASSERT_EQ(session_.UseIni(ini_), 1);
        ASSERT_EQ(session_.UseMlg(mlg_), 1);
    }
    TlsHandle h() const { return session_.handle(); }

    qvrtest::TempDir dir_;
    const std::string ini_ = dir_.Path("limits.ini");
    const std::string mlg_ = dir_.Path("limits.mlg");
    qvrtest::Session session_;
};

bool Untouched(const std::vector<QvrWChar> &b, size_t from) {
    for (size_t i = from; i < b.size(); ++i)
        if (b[i] != kUnit) return false;
    return true;
}
bool Untouched(const std::vector<char> &b, size_t from) {
    for (size_t i = from; i < b.size(); ++i)
        if (b[i] != kByte) return false;
    return true;
}

TEST_F(Limits, LargestCapacityCopiesTheWholeTextAndNothingMore) {
    for (const Row &r : Rows()) {
        SCOPED_TRACE("text " + std::to_string(r.number));
        const qvrtest::WString text = qvrtest::FromUtf8(r.utf8);
        std::vector<QvrWChar> wide(text.size() + 1 + kGuard, kUnit);
        ASSERT_EQ(GetLanguageStringW(h(), r.number, wide.data(), INT32_MAX), 1);
        EXPECT_TRUE(qvrtest::WString(wide.data()) == text);
        EXPECT_TRUE(Untouched(wide, text.size() + 1)) << "written past the terminator";

        std::vector<char> narrow(r.ansi.size() + 1 + kGuard, kByte);
        ASSERT_EQ(GetLanguageStringA(h(), r.number, narrow.data(), INT32_MAX), 1);
        EXPECT_TRUE(std::string(narrow.data()) == r.ansi);
        EXPECT_TRUE(Untouched(narrow, r.ansi.size() + 1)) << "written past the terminator";
    }
    // The longest text, one unit short of room: cut, and terminated at the end.
    std::vector<QvrWChar> wide(65535 + kGuard, kUnit);
    ASSERT_EQ(GetLanguageStringW(h(), kLongNumber, wide.data(), 65534), 1);
    EXPECT_EQ(wide[65533], QvrWChar('x'));
    EXPECT_EQ(wide[65534], QvrWChar(0));
    EXPECT_TRUE(Untouched(wide, 65535));
    std::vector<char> narrow(65535 + kGuard, kByte);
    ASSERT_EQ(GetLanguageStringA(h(), kLongNumber, narrow.data(), 65535), 1);
    EXPECT_EQ(std::string(narrow.data()), LongText().substr(0, 65534));
    EXPECT_TRUE(Untouched(narrow, 65535));
}

TEST_F(Limits, SmallestSizes) {
    struct Case {
        int32_t size;
        int32_t wideResult;   // GetLanguageStringW with this capacity
        int32_t narrowResult; // GetLanguageStringA with this buffer size
    };
    // A capacity of 0 or less writes the terminator alone; a negative buffer
    // size is refused, and a size of 0 finds the text but writes nothing.
    const Case cases[] = {{INT32_MIN, 1, 0}, {INT32_MIN + 1, 1, 0}, {-1, 1, 0}, {0, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        std::vector<QvrWChar> wide(kGuard, kUnit);
        EXPECT_EQ(GetLanguageStringW(h(), 1, wide.data(), c.size), c.wideResult);
        EXPECT_EQ(wide[0], QvrWChar(0));
        EXPECT_TRUE(Untouched(wide, 1));
        std::vector<char> narrow(kGuard, kByte);
        EXPECT_EQ(GetLanguageStringA(h(), 1, narrow.data(), c.size), c.narrowResult);
        EXPECT_TRUE(Untouched(narrow, 0));
    }
}

TEST_F(Limits, NumbersAbove65535AreNeverFound) {
    // Each one's low 16 bits name a text that exists (0, 1, 65535, 500).
    const uint32_t numbers[] = {0x10000u, 0x10001u, 0x1FFFFu, 0x101F4u, 0x7FFF0000u, 0x80000000u, 0x80000001u,
                                0xFFFF0000u, 0xFFFF0001u, 0xFFFFFFFFu};
    for (uint32_t n : numbers) {
        SCOPED_TRACE("number " + std::to_string(n));
        std::vector<QvrWChar> wide(kGuard, kUnit);
        EXPECT_EQ(GetLanguageStringW(h(), n, wide.data(), INT32_MAX), 0);
        EXPECT_TRUE(Untouched(wide, 0));
        std::vector<char> narrow(kGuard, kByte);
        EXPECT_EQ(GetLanguageStringA(h(), n, narrow.data(), INT32_MAX), 0);
        EXPECT_TRUE(Untouched(narrow, 0));
    }
}

TEST_F(Limits, LargestPositionOfAFile) {
    // 65536 blocks: the offset table alone is 256 KiB; only the last block
    // has a text. Position 65535 lies outside the list of two languages, so
    // narrow lookups answer 0 and wide ones read that block.
    std::vector<mlgw::MlgBlock> blocks(65536);
    blocks[65535].records.push_back(qvrtest::Rec(7, "block 65535"));
    qvrtest::WriteFile(mlg_, mlgw::WriteMlg(blocks));
    struct Case {
        const char *defaultLanguage;
        const char *text;  // text 7, or "<0>"
    };
    const Case cases[] = {{"65535", "block 65535"}, {"65536", "<0>"}, {"2147483647", "<0>"}, {"-2147483648", "<0>"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("DefaultLanguage=") + c.defaultLanguage);
        qvrtest::WriteFile(ini_, stress::StressIni(2, c.defaultLanguage));
        ASSERT_EQ(session_.UseIni(ini_), 1);
        ASSERT_EQ(session_.UseMlg(mlg_), 1);
        EXPECT_EQ(stress::WideText(h(), 7), c.text);
        EXPECT_EQ(stress::AnsiText(h(), 7), "<0>");
        EXPECT_EQ(stress::ActiveId(h()), -1);
    }
}

TEST_F(Limits, HandleValuesNeverMadeAreRefusedByEveryExport) {
    // 1087 is the last index a slot table of 1088 holds, 1088 the first
    // beyond; the rest lie far beyond any slot.
    const TlsHandle values[] = {1087, 1088, 4096, 65535, 65536, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu,
                                QVRLANGW_INVALID_HANDLE};
    const std::string other = dir_.Path("other.ini");
    qvrtest::WriteFile(other, stress::StressIni(2, "1"));
    const std::string iniBefore = qvrtest::ReadFile(ini_);
    for (TlsHandle v : values) {
        SCOPED_TRACE("handle " + std::to_string(v));
        int32_t id = -77;
        EXPECT_EQ(GetActiveLanguage(v, &id), 0);
        EXPECT_EQ(id, -77);
        std::vector<QvrWChar> wide(kGuard, kUnit);
        EXPECT_EQ(GetLanguageStringW(v, 1, wide.data(), INT32_MAX), 0);
        EXPECT_TRUE(Untouched(wide, 0));
        std::vector<char> narrow(kGuard, kByte);
        EXPECT_EQ(GetLanguageStringA(v, 1, narrow.data(), INT32_MAX), 0);
        EXPECT_TRUE(Untouched(narrow, 0));
        EXPECT_EQ(SetActiveLanguage(v, stress::IdOf(1)), 0);
        EXPECT_EQ(SetMLGFile(v, qvrtest::Wide(mlg_).c_str()), 0);
        EXPECT_EQ(SetInitQVRlagIniFileW(v, qvrtest::Wide(other).c_str()), 0);
        EXPECT_EQ(UnInitializeQVRlagTls(v), 0);
    }
    EXPECT_EQ(qvrtest::ReadFile(ini_), iniBefore) << "the INI file was written";
    const TlsHandle fresh = InitializeQVRlagTls();
    EXPECT_EQ(stress::ActiveId(fresh), stress::IdOf(0)) << "the override was moved to the other INI file";
    EXPECT_EQ(UnInitializeQVRlagTls(fresh), 1);
    EXPECT_EQ(stress::WideText(h(), 1), "Gr\xC3\xB6\xC3\x9F" "e") << "the real handle was disturbed";
}

}  // namespace
