// Cleaning of INI value texts and number reading: CollapseBlanks,
// StripComment, ParseNumberText.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "config/value_parse.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::WString;

constexpr QvrWChar kGuard = 0x5A5A;

// A writable copy of `text` with its terminator and guard units behind it, to
// show that an in-place operation writes nothing past the old terminator.
struct Buffer {
    explicit Buffer(const WString &text) : units(text.begin(), text.end()) {
        units.push_back(0);
        for (int i = 0; i < 4; ++i) units.push_back(kGuard);
    }
    QvrWChar *data() { return units.data(); }
    WString Text() const { return WString(units.data()); }
    bool GuardIntact() const {
        for (size_t i = units.size() - 4; i < units.size(); ++i)
            if (units[i] != kGuard) return false;
        return true;
    }
    std::vector<QvrWChar> units;
};

// Makes blanks visible in failure messages. Other units outside printable ASCII appear by number
// in decimal, so the no-break space U+00A0 shows as <U+160>.
std::string Show(const WString &text) {
    std::string out;
    for (QvrWChar c : text) {
        if (c == '\t') out += "<TAB>";
        else if (c == ' ') out += "<SP>";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else out += "<U+" + std::to_string(static_cast<unsigned>(c)) + ">";
    }
    return "\"" + out + "\"";
}

struct TextCase {
    WString given;
    WString after;
};

// What CollapseBlanks promises of every text it leaves.
void ExpectCollapsed(const WString &text, const std::string &where) {
    for (size_t i = 0; i < text.size(); ++i) {
        EXPECT_NE(text[i], '\t') << where;
        EXPECT_NE(text[i], '"') << where;
        // Keeps the look at the next unit inside the text.
        if (i + 1 < text.size()) {
            EXPECT_FALSE(text[i] == ' ' && text[i + 1] == ' ') << where;
        }
    }
    // front and back are undefined on an empty string, and an empty text is a valid result.
    if (!text.empty()) {
        EXPECT_NE(text.front(), ' ') << where;
        EXPECT_NE(text.back(), ' ') << where;
    }
}

// Blank, tab and double quote count alike: a run of any mix of them becomes one blank inside the
// text and vanishes at either end. In `a \t"b` three units shrink to one, which gives "a b".
const TextCase kCollapseCases[] = {
    {W("  a  b  "), W("a b")},
    {W("x y  z"), W("x y z")},
    {W("\tx\t"), W("x")},
    {W("\"ab\""), W("ab")},
    {W("a\"b"), W("a b")},
    {W("a \t\"b"), W("a b")},
    {W(" "), W("")},
    {W("\t"), W("")},
    {W("\""), W("")},
    {W("a"), W("a")},
    {W(""), W("")},
    {W("  "), W("")},
    {W(" \t\" "), W("")},
    {W(" a"), W("a")},
    {W("a "), W("a")},
    {W("ab"), W("ab")},
    {W("\" a \""), W("a")},
    {W("a b c"), W("a b c")},
    // Line breaks and the no-break space are ordinary characters.
    {W("a\r\nb"), W("a\r\nb")},
    {W("\na\n"), W("\na\n")},
    {W("a\u00A0\u00A0b"), W("a\u00A0\u00A0b")},
    {W(" \u00A0 "), W("\u00A0")},
    {W("\t\tx"), W("x")},
    {W("x\t\t"), W("x")},
};

TEST(CollapseBlanks, RowsOfTextGivenAndTextAfterwards) {
    for (const TextCase &c : kCollapseCases) {
        std::string where = "text given " + Show(c.given);
        Buffer buffer(c.given);
        CollapseBlanks(buffer.data());
        EXPECT_EQ(buffer.Text(), c.after) << where << " became " << Show(buffer.Text());
        EXPECT_TRUE(buffer.GuardIntact()) << where << ": written past the terminator";
        // Checks the general rules apart from the row's own text, so a wrong expectation in the
        // table would be noticed too.
        ExpectCollapsed(buffer.Text(), where);

        // A second pass changes nothing.
        Buffer again(buffer.Text());
        CollapseBlanks(again.data());
        EXPECT_EQ(again.Text(), buffer.Text()) << where << ": not idempotent";
    }
}

TEST(CollapseBlanks, NullIsAccepted) {
    CollapseBlanks(nullptr);
    // An empty text stays empty and nothing behind its terminator is touched.
    Buffer empty(W(""));
    CollapseBlanks(empty.data());
    EXPECT_EQ(empty.Text(), W(""));
    EXPECT_TRUE(empty.GuardIntact());
}

// The cut falls at the first two slashes that touch, so "a///b" leaves "a" while "a / / b" stays
// whole. Quotes do not protect a comment: `"a//b"` leaves "a". The blanks are collapsed even when
// there is no comment to cut.
const TextCase kStripCases[] = {
    {W("Deutsch // de"), W("Deutsch")},
    {W("  Deutsch  //  de "), W("Deutsch")},
    {W("//x"), W("")},
    {W("x//"), W("x")},
    {W("a/b"), W("a/b")},
    {W("a///b"), W("a")},
    {W("\"a//b\""), W("a")},
    {W("a / / b"), W("a / / b")},
    {W("/"), W("/")},
    {W(""), W("")},
    {W("  x\t\ty  "), W("x y")},
    {W("ERROR // x"), W("ERROR")},
    {W("a//b//c"), W("a")},
    {W("\t//"), W("")},
};

TEST(StripComment, RowsOfTextGivenAndTextAfterwards) {
    for (const TextCase &c : kStripCases) {
        std::string where = "text given " + Show(c.given);
        Buffer buffer(c.given);
        StripComment(buffer.data());
        EXPECT_EQ(buffer.Text(), c.after) << where << " became " << Show(buffer.Text());
        EXPECT_TRUE(buffer.GuardIntact()) << where << ": written past the terminator";
        ExpectCollapsed(buffer.Text(), where);
    }
}

struct NumberCase {
    WString given;
    int32_t result;
};

// A prefix 0x or 0X anywhere makes the text hexadecimal, and what stands before it is ignored: "12
// 0x5" gives 5 and "-0x10" gives 16. Any other character after the prefix makes the result 0. Too
// many hexadecimal digits keep the low 32 bits, so 0x123456789 becomes 0x23456789 = 591751049.
// Decimal text stops at the first character that is no digit, "12abc" giving 12, and saturates
// instead of wrapping.
const NumberCase kNumberCases[] = {
    {W("0x1F"), 31},
    {W("0X1f"), 31},
    {W("0x409"), 1033},
    {W("1033"), 1033},
    {W("  12 // note"), 12},
    {W("0x1F // note"), 31},
    {W("0x10 // 0X20"), 16},
    {W("0x10 0X10"), 0},
    {W("0X10x1"), 0},  // both prefixes, the small one last
    {W("0x"), 0},
    {W("0xG1"), 0},
    {W("0x 1F"), 0},
    {W("0x123456789"), 591751049},
    {W("0xFFFFFFFF"), -1},
    {W("12 0x5"), 5},
    {W("\"0x10\""), 16},
    {W("-42"), -42},
    {W("12abc"), 12},
    {W("1 2"), 1},
    {W("abc"), 0},
    {W("//5"), 0},
    {W(""), 0},
    // Further hexadecimal forms.
    {W("0x0407"), 1031},
    {W("0x7FFFFFFF"), INT32_MAX},
    {W("0x80000000"), INT32_MIN},
    {W("0xabcdef"), 0xABCDEF},
    {W("0x5x"), 0},
    {W("0x0x5"), 0},
    {W("-0x10"), 16},
    {W("x0x5"), 5},
    {W("0X"), 0},
    {W("0x1F//c"), 31},
    {W("\t0x1F\t"), 31},
    {W("0x00000000000000FF"), 255},
    // Further decimal forms.
    {W("+7"), 7},
    {W("\"-5\""), -5},
    {W("12\t34"), 12},
    {W("\n12"), 12},
    {W("\r\n\v\f12"), 12},
    {W("--1"), 0},
    {W("+-1"), 0},
    {W("- 1"), 0},
    {W("007"), 7},
    {W("0"), 0},
    {W("\u0661"), 0},  // a digit of another script is no digit
    // Out of the signed 32-bit range: saturation at the nearest limit.
    {W("2147483647"), INT32_MAX},
    {W("2147483648"), INT32_MAX},
    {W("-2147483648"), INT32_MIN},
    {W("-2147483649"), INT32_MIN},
    {W("99999999999999999999999"), INT32_MAX},
    {W("-99999999999999999999999"), INT32_MIN},
    {W("4294967297"), INT32_MAX},
    {W("18446744073709551621"), INT32_MAX},  // 2^64 + 5
    {W("-18446744073709551621"), INT32_MIN},
};

TEST(ParseNumberText, RowsOfTextGivenAndResult) {
    for (const NumberCase &c : kNumberCases) {
        std::string where = "text given " + Show(c.given);
        Buffer buffer(c.given);
        EXPECT_EQ(ParseNumberText(buffer.data()), c.result) << where;
        // The text given is never written, not even behind its terminator.
        EXPECT_EQ(buffer.Text(), c.given) << where << " was changed to " << Show(buffer.Text());
        EXPECT_TRUE(buffer.GuardIntact()) << where;
    }
}

// Disarms the fault after each test, so that a test that ends early cannot make allocations fail
// in the next one.
class ValueParseFaults : public ::testing::Test {
  protected:
    void TearDown() override { PlatFaultArm(kPlatFaultAlloc, 0); }
};

// Without its scratch block the function must give the text back unit for unit, not half cleaned.
TEST_F(ValueParseFaults, CollapseBlanksWithoutScratchLeavesTheText) {
    const WString given = W("  a \t\"b  ");
    Buffer buffer(given);
    PlatFaultArm(kPlatFaultAlloc, 1);
    CollapseBlanks(buffer.data());
    EXPECT_GE(PlatFaultCalls(kPlatFaultAlloc), 1u) << "the scratch block was never asked for";
    PlatFaultArm(kPlatFaultAlloc, 0);
    EXPECT_EQ(buffer.Text(), given);
    EXPECT_TRUE(buffer.GuardIntact());
}

// Cutting needs only a terminator written in place, so it works without memory. The blanks in
// front and the blank and tab before the slashes stay, because only the collapsing needs the
// block.
TEST_F(ValueParseFaults, StripCommentWithoutScratchStillCutsTheComment) {
    Buffer buffer(W("  Deutsch \t// de"));
    PlatFaultArm(kPlatFaultAlloc, 1);
    StripComment(buffer.data());
    EXPECT_GE(PlatFaultCalls(kPlatFaultAlloc), 1u);
    PlatFaultArm(kPlatFaultAlloc, 0);
    EXPECT_EQ(buffer.Text(), W("  Deutsch \t"));
}

struct FaultNumberCase {
    WString given;
    uint32_t failingAlloc;  // 1: the copy; 2, 3: the scratch of the two cleanings
    int32_t result;
};

// Without its copy the result is 0. Without the scratch of one cleaning the
// other cleaning still collapses the blanks, so the number comes out right.
const FaultNumberCase kFaultNumberCases[] = {
    {W("1033"), 1, 0},
    {W("0x1F"), 1, 0},
    {W("-42"), 1, 0},
    {W("  12  // c"), 2, 12},
    {W("  12  // c"), 3, 12},
    {W("\"0x10\""), 2, 16},
    {W("\"0x10\""), 3, 16},
};

TEST_F(ValueParseFaults, ParseNumberTextWithAFailingAllocation) {
    for (const FaultNumberCase &c : kFaultNumberCases) {
        std::string where = "text given " + Show(c.given) + ", allocation " + std::to_string(c.failingAlloc) + " failing";
        Buffer buffer(c.given);
        // The fault is armed after the buffer is built, so the number counts from the first
        // allocation inside ParseNumberText.
        PlatFaultArm(kPlatFaultAlloc, c.failingAlloc);
        int32_t result = ParseNumberText(buffer.data());
        uint32_t calls = PlatFaultCalls(kPlatFaultAlloc);
        PlatFaultArm(kPlatFaultAlloc, 0);
        // Guards the row itself: if ParseNumberText made fewer allocations, nothing would have
        // failed and the result would prove nothing.
        EXPECT_GE(calls, c.failingAlloc) << where << ": the fault was not reached";
        EXPECT_EQ(result, c.result) << where;
        // The caller's text must stay as given even when the copy or a cleaning fails.
        EXPECT_EQ(buffer.Text(), c.given) << where;
    }
}

}  // namespace
