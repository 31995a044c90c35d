#include "config/value_parse.h"

#include "platform/platform.h"

namespace qvrcore {

namespace {

bool IsBlank(QvrWChar c) { return c == ' ' || c == '\t' || c == '"'; }

// The value of a hexadecimal digit, or -1.
int HexDigit(QvrWChar c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const WideLiteral kLowerPrefix("0x");
const WideLiteral kUpperPrefix("0X");

int32_t ParseHex(const QvrWChar *digits) {
    if (*digits == 0) return 0;
    uint32_t accumulator = 0;
    for (; *digits != 0; ++digits) {
        int value = HexDigit(*digits);
        if (value < 0) return 0;
        accumulator = (accumulator << 4) | static_cast<uint32_t>(value);
    }
    return static_cast<int32_t>(accumulator);
}

}  // namespace

void CollapseBlanks(QvrWChar *text) {
    if (text == nullptr || text[0] == 0) return;
    size_t length = WideLength(text);
    // length + 2 code units: the collapsed text is never longer than the text.
    auto *scratch = static_cast<QvrWChar *>(PlatGlobalAlloc((length + 2) * sizeof(QvrWChar)));
    if (scratch == nullptr) return;

    size_t n = 0;
    bool inBlanks = false;
    for (size_t i = 0; i < length; ++i) {
        if (IsBlank(text[i])) {
            if (!inBlanks) scratch[n++] = ' ';
            inBlanks = true;
        } else {
            scratch[n++] = text[i];
            inBlanks = false;
        }
    }

    if (n == 1) {
        if (scratch[0] == ' ') text[0] = 0;
        else { text[0] = scratch[0]; text[1] = 0; }
    } else {
        size_t begin = scratch[0] == ' ' ? 1 : 0;
        size_t end = n;
        if (end > begin && scratch[end - 1] == ' ') --end;
        size_t k = 0;
        for (size_t i = begin; i < end; ++i) text[k++] = scratch[i];
        text[k] = 0;
    }
    PlatGlobalFree(scratch);
}

void StripComment(QvrWChar *text) {
    for (QvrWChar *p = text; *p != 0; ++p) {
        if (p[0] == '/' && p[1] == '/') {
            *p = 0;
            break;
        }
    }
    CollapseBlanks(text);
}

int32_t ParseNumberText(const QvrWChar *text) {
    if (text[0] == 0) return 0;
    size_t length = WideLength(text);
    auto *copy = static_cast<QvrWChar *>(PlatGlobalAlloc((length + 1) * sizeof(QvrWChar)));
    if (copy == nullptr) return 0;
    WideCopy(copy, text);
    StripComment(copy);
    CollapseBlanks(copy);

    // Two rules that look like slips are kept on purpose, so that every INI
    // file gives the numbers it has always given: the prefix is sought
    // anywhere in the cleaned text, and what stands before it is not looked
    // at ("12 0x5" reads 5); and a text that holds both "0x" and "0X" is no
    // number at all (0), not the number after the first of them.
    const QvrWChar *lower = WideFind(copy, kLowerPrefix.text);
    const QvrWChar *upper = WideFind(copy, kUpperPrefix.text);
    int32_t result;
    if (lower != nullptr && upper != nullptr) result = 0;
    else if (lower == nullptr && upper == nullptr) result = WideToInt(copy);
    else result = ParseHex((lower != nullptr ? lower : upper) + 2);
    PlatGlobalFree(copy);
    return result;
}

}  // namespace qvrcore
