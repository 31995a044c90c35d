// Code page 54936 (GB18030) on POSIX, against glibc's iconv, where its table
// comes from: every BMP unit and every character outside the BMP, four-byte
// sequences by the standard's rule, texts cut at whole characters, through
// the POSIX layer. POSIX only: the Windows reference (Wine) has no GB18030,
// so no Windows test can judge it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "codepages/codepages.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

class Gb18030Test : public ::testing::Test {
  protected:
    void SetUp() override {
        cd_ = iconv_open("GB18030", "UTF-16LE");
        ASSERT_NE(cd_, reinterpret_cast<iconv_t>(-1));
        page_ = CodePageFind(54936);
        ASSERT_NE(page_, nullptr);
    }
    void TearDown() override {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }

    // iconv's bytes for the units, or "?" when it has none.
    std::string Iconv(const std::u16string &units) {
        std::string in;
        for (char16_t u : units) {
            in += static_cast<char>(u & 0xFF);
            in += static_cast<char>(u >> 8);
        }
        char out[16];
        char *ip = &in[0], *op = out;
        size_t il = in.size(), ol = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return "?";
        return std::string(out, sizeof out - ol);
    }

    std::string Ours(const std::u16string &units, size_t bufferSize = 16, int *result = nullptr) {
        std::vector<char> buffer(bufferSize, static_cast<char>(0xCC));
        const int r = CodePageConvert(page_, units.data(), units.size(), buffer.data(), buffer.size());
        if (result != nullptr) *result = r;
        return std::string(buffer.data());
    }

    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
    const CodePage *page_ = nullptr;
};

TEST_F(Gb18030Test, EveryBmpUnitIsWhatIconvWrites) {
    int mismatches = 0;
    for (unsigned u = 1; u < 0x10000 && mismatches < 5; ++u) {
        const std::u16string unit(1, static_cast<char16_t>(u));
        const std::string expected = Iconv(unit);  // '?' for lone surrogates too
        const std::string got = Ours(unit);
        if (got != expected) {
            ADD_FAILURE() << "U+" << std::hex << u << ": iconv " << qvrtest::Hex(expected) << ", ours "
                          << qvrtest::Hex(got);
            ++mismatches;
        }
        const bool kept = expected != "?" || u == '?';
        EXPECT_EQ(CodePageFirstLoss(page_, unit.data(), 1) == SIZE_MAX, kept) << "U+" << std::hex << u;
    }
}

TEST_F(Gb18030Test, EveryCharacterOutsideTheBmpIsWhatIconvWrites) {
    int mismatches = 0;
    for (unsigned c = 0x10000; c < 0x110000 && mismatches < 5; ++c) {
        const unsigned v = c - 0x10000;
        const std::u16string pair{static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
        const std::string expected = Iconv(pair), got = Ours(pair);
        if (got != expected) {
            ADD_FAILURE() << "U+" << std::hex << c << ": iconv " << qvrtest::Hex(expected) << ", ours "
                          << qvrtest::Hex(got);
            ++mismatches;
        }
    }
    EXPECT_EQ(CodePageFirstLoss(page_, u"\U0001F600", 2), SIZE_MAX);
}

// Four-byte characters and pairs are cut whole; a lone surrogate is '?'.
TEST_F(Gb18030Test, CutsAtWholeCharacters) {
    // a, U+0080 (four bytes), 中 (two), U+1F600 (a pair, four bytes), b
    const std::u16string text = u"a\u0080\u4E2D\U0001F600b";
    struct Row {
        size_t bufferSize;
        const char *bytes;
        int result;
    };
    const Row rows[] = {
        {14, "61 81 30 81 30 D6 D0 94 39 FC 36 62", 1}, {13, "61 81 30 81 30 D6 D0 94 39 FC 36 62", 1},
        {12, "61 81 30 81 30 D6 D0 94 39 FC 36", 0},     {11, "61 81 30 81 30 D6 D0", 0},
        {8, "61 81 30 81 30 D6 D0", 0},                  {7, "61 81 30 81 30", 0},
        {5, "61", 0},                                    {2, "61", 0},
        {1, "", 0},
    };
    for (const Row &r : rows) {
        int result = -1;
        EXPECT_EQ(qvrtest::Hex(Ours(text, r.bufferSize, &result)), r.bytes) << "bufferSize " << r.bufferSize;
        EXPECT_EQ(result, r.result) << "bufferSize " << r.bufferSize;
    }
    EXPECT_EQ(Ours(std::u16string{u'a', char16_t(0xD83D), u'b'}), "a?b");
    EXPECT_EQ(CodePageFirstLoss(page_, u"a\xD83D" u"b", 3), 1u);
}

TEST_F(Gb18030Test, ThePosixLayerConvertsWithIt) {
    const std::u16string text = u"\u4E2D\u6587\U00020087";
    char buffer[16];
    EXPECT_EQ(PlatWideToCodePage(54936, text.data(), text.size(), buffer, sizeof buffer), 1);
    EXPECT_EQ(qvrtest::Hex(buffer), qvrtest::Hex(Iconv(text)));
}

}  // namespace
