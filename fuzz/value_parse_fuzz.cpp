// Fuzz target: CollapseBlanks, StripComment and ParseNumberText against a
// reference model written here, separately, from the rules of value cleaning:
//   - blank characters are exactly U+0020, U+0009 and U+0022; every run of them
//     becomes one space, and one space goes at each end;
//   - "//" ends the text before the cleaning;
//   - a number holding both "0x" and "0X" is 0; one of them makes the code
//     units after its first occurrence hexadecimal digits (any other unit: 0,
//     none: 0, the last eight digits count); neither makes it decimal as the
//     C runtime's _wtol reads it: white space U+0009..U+000D and U+0020
//     skipped, one sign, digits, saturating at INT32_MIN and INT32_MAX.
// Also checked: ParseNumberText leaves its text alone, the cleaning is
// idempotent and never writes past the text, and with the n-th allocation
// failing each operation ends in its neutral outcome.
//
// Input: bytes below 0x80 are code units of their own value, bytes from 0x80
// stand for the units of kHighUnits, in turn (so that line breaks, no-break
// spaces, full-width digits, surrogates and the like turn up without wide
// input); an input starting with 0xFF is instead read as little-endian 16-bit
// units. A zero unit ends the text.
#include <string.h>

#include <string>
#include <vector>

#include "config/value_parse.h"
#include "fuzz_support.h"
#include "platform/platform.h"

using namespace qvrcore;

namespace {

using Text = std::basic_string<QvrWChar>;
using qvrfuzz::Hex;

const uint16_t kHighUnits[] = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0022, 0x002F, 0x0030, 0x0078, 0x0058, 0x002B,
    0x002D, 0x0039, 0x0066, 0x0046, 0x0047, 0x0067, 0x0061, 0x0041, 0x00A0, 0x1680, 0x2000, 0x2028,
    0x3000, 0xFEFF, 0xFF10, 0xFF19, 0xFF58, 0x0660, 0x0669, 0x06F0, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
    0xFFFF, 0xFFFE, 0x0130, 0x0131, 0x00B2, 0x00B9, 0x2212, 0xFE63, 0xFF0B, 0xFF0D, 0x0085, 0x001C,
    0x001F, 0x0008, 0x000E, 0x007F, 0x0080, 0x00FF, 0x0100, 0x0178, 0x01C5, 0x2044, 0x2215, 0xFF0F,
    0x0230, 0x0378, 0x0300, 0x0031, 0x0032, 0x0038,
};
constexpr size_t kHighUnitCount = sizeof kHighUnits / sizeof kHighUnits[0];

Text Decode(const uint8_t *data, size_t size) {
    Text text;
    if (size > 0 && data[0] == 0xFF) {
        for (size_t i = 1; i + 1 < size; i += 2) {
            QvrWChar unit = static_cast<QvrWChar>(data[i] | (data[i + 1] << 8));
            if (unit == 0) break;
            text.push_back(unit);
        }
        return text;
    }
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        if (b == 0) break;
        text.push_back(static_cast<QvrWChar>(b < 0x80 ? b : kHighUnits[(b - 0x80) % kHighUnitCount]));
    }
    return text;
}

// ---- The reference model -------------------------------------------------------

bool ModelBlank(QvrWChar c) { return c == 0x20 || c == 0x09 || c == 0x22; }

Text ModelCollapse(const Text &in) {
    Text runs;
    for (size_t i = 0; i < in.size();) {
        if (ModelBlank(in[i])) {
            runs.push_back(0x20);
            while (i < in.size() && ModelBlank(in[i])) ++i;
        } else {
            runs.push_back(in[i++]);
        }
    }
    if (runs.size() == 1) return runs[0] == 0x20 ? Text() : runs;
    if (!runs.empty() && runs.front() == 0x20) runs.erase(0, 1);
    if (!runs.empty() && runs.back() == 0x20) runs.pop_back();
    return runs;
}

Text ModelCutComment(const Text &in) {
    static const QvrWChar kMarker[] = {'/', '/', 0};
    size_t at = in.find(kMarker);
    return at == Text::npos ? in : in.substr(0, at);
}

Text ModelStrip(const Text &in) { return ModelCollapse(ModelCutComment(in)); }

// _wtol, written from its description: the digits are collected as a string
// first, and the range decided by their count and a comparison of strings.
int32_t ModelDecimal(const Text &in) {
    size_t i = 0;
    while (i < in.size() && (in[i] == 0x20 || (in[i] >= 0x09 && in[i] <= 0x0D))) ++i;
    bool negative = false;
    if (i < in.size() && (in[i] == '+' || in[i] == '-')) negative = in[i++] == '-';
    std::string digits;
    while (i < in.size() && in[i] >= '0' && in[i] <= '9') digits.push_back(static_cast<char>(in[i++]));
    size_t z = 0;
    while (z < digits.size() && digits[z] == '0') ++z;
    digits.erase(0, z);
    if (digits.empty()) return 0;
    const std::string limit = negative ? "2147483648" : "2147483647";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return negative ? INT32_MIN : INT32_MAX;
    int64_t value = 0;
    for (char d : digits) value = value * 10 + (d - '0');
    return static_cast<int32_t>(negative ? -value : value);
}

int ModelHexDigit(QvrWChar c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int32_t ModelNumber(const Text &in) {
    if (in.empty()) return 0;
    Text clean = ModelCollapse(ModelStrip(in));
    static const QvrWChar kLower[] = {'0', 'x', 0};
    static const QvrWChar kUpper[] = {'0', 'X', 0};
    size_t lower = clean.find(kLower), upper = clean.find(kUpper);
    if (lower != Text::npos && upper != Text::npos) return 0;
    if (lower == Text::npos && upper == Text::npos) return ModelDecimal(clean);
    Text digits = clean.substr((lower != Text::npos ? lower : upper) + 2);
    if (digits.empty()) return 0;
    // The last eight digits make the 32-bit pattern.
    if (digits.size() > 8) {
        for (size_t k = 0; k + 8 < digits.size(); ++k)
            if (ModelHexDigit(digits[k]) < 0) return 0;
        digits = digits.substr(digits.size() - 8);
    }
    uint32_t pattern = 0;
    for (QvrWChar c : digits) {
        int d = ModelHexDigit(c);
        if (d < 0) return 0;
        pattern = pattern * 16 + static_cast<uint32_t>(d);
    }
    int32_t result;
    memcpy(&result, &pattern, sizeof result);
    return result;
}

// ---- Running the operations ------------------------------------------------------

// The text in a heap block of exactly its length plus the terminator, so that
// a write past the terminator is an overflow that the address sanitizer sees.
struct Block {
    explicit Block(const Text &text) : units(text.begin(), text.end()) { units.push_back(0); }
    std::vector<QvrWChar> units;
    Text Value() const { return Text(units.data()); }
};

Text Collapsed(const Text &text) {
    Block b(text);
    CollapseBlanks(b.units.data());
    return b.Value();
}

Text Stripped(const Text &text) {
    Block b(text);
    StripComment(b.units.data());
    return b.Value();
}

int32_t Parsed(const Text &text) {
    Block b(text);
    int32_t result = ParseNumberText(b.units.data());
    FUZZ_CHECK(b.Value() == text, "ParseNumberText changed its text " + Hex(text) + " to " + Hex(b.Value()));
    return result;
}

bool HasNoBlankDefects(const Text &t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == 0x09 || t[i] == 0x22) return false;
        if (t[i] == 0x20 && (i == 0 || i + 1 == t.size() || t[i + 1] == 0x20)) return false;
    }
    return true;
}

// The operations with the `nth` allocation from now on failing.
template <typename F>
auto WithFailingAllocation(uint32_t nth, F f) -> decltype(f()) {
    PlatFaultArm(kPlatFaultAlloc, nth);
    auto result = f();
    PlatFaultArm(kPlatFaultAlloc, 0);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CollapseBlanks(nullptr);  // null: nothing happens
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const Text text = Decode(data, size);

    const Text collapsed = Collapsed(text);
    FUZZ_CHECK(collapsed == ModelCollapse(text),
               "CollapseBlanks " + Hex(text) + " gave " + Hex(collapsed) + ", expected " + Hex(ModelCollapse(text)));
    FUZZ_CHECK(HasNoBlankDefects(collapsed), "CollapseBlanks left blanks in " + Hex(collapsed));
    FUZZ_CHECK(Collapsed(collapsed) == collapsed, "CollapseBlanks is not idempotent on " + Hex(collapsed));

    const Text stripped = Stripped(text);
    FUZZ_CHECK(stripped == ModelStrip(text),
               "StripComment " + Hex(text) + " gave " + Hex(stripped) + ", expected " + Hex(ModelStrip(text)));

    const int32_t number = Parsed(text);
    FUZZ_CHECK(number == ModelNumber(text), "ParseNumberText " + Hex(text) + " gave " + std::to_string(number) +
                                                ", expected " + std::to_string(ModelNumber(text)));

    // Without scratch memory: CollapseBlanks leaves the text, StripComment
    // only cuts it, ParseNumberText without its copy reads 0. A later failure
    // inside ParseNumberText hits a cleaning step whose work the next step
    // repeats, so the number stays right.
    if (!text.empty()) {
        Text kept = WithFailingAllocation(1, [&] { return Collapsed(text); });
        FUZZ_CHECK(kept == text, "CollapseBlanks without memory changed " + Hex(text) + " to " + Hex(kept));
        Text cut = WithFailingAllocation(1, [&] { return Stripped(text); });
        FUZZ_CHECK(cut == ModelCutComment(text),
                   "StripComment without memory gave " + Hex(cut) + " for " + Hex(text));
        int32_t none = WithFailingAllocation(1, [&] { return Parsed(text); });
        FUZZ_CHECK(none == 0, "ParseNumberText without its copy gave " + std::to_string(none));
        for (uint32_t nth = 2; nth <= 3; ++nth) {
            int32_t late = WithFailingAllocation(nth, [&] { return Parsed(text); });
            FUZZ_CHECK(late == number, "ParseNumberText with allocation " + std::to_string(nth) + " failing gave " +
                                           std::to_string(late) + " for " + Hex(text));
        }
    }
    return 0;
}
