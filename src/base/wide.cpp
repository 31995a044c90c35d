#include "base/wide.h"

namespace qvrcore {

size_t WideLength(const QvrWChar *text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

int WideCompare(const QvrWChar *a, const QvrWChar *b) {
    for (;; ++a, ++b) {
        uint16_t ca = static_cast<uint16_t>(*a), cb = static_cast<uint16_t>(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

void WideCopy(QvrWChar *destination, const QvrWChar *source) {
    while ((*destination++ = *source++) != 0) {
    }
}

const QvrWChar *WideFind(const QvrWChar *text, const QvrWChar *needle) {
    for (; *text != 0; ++text) {
        size_t k = 0;
        while (needle[k] != 0 && text[k] == needle[k]) ++k;
        if (needle[k] == 0) return text;
    }
    return nullptr;
}

void WideFromInt(int32_t value, QvrWChar *out) {
    // Work in unsigned so that INT32_MIN has a magnitude.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    QvrWChar digits[11];
    size_t n = 0;
    do {
        digits[n++] = static_cast<QvrWChar>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    size_t pos = 0;
    if (value < 0) out[pos++] = '-';
    while (n > 0) out[pos++] = digits[--n];
    out[pos] = 0;
}

int32_t WideToInt(const QvrWChar *text) {
    while (*text == ' ' || (*text >= 0x09 && *text <= 0x0D)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Accumulate the magnitude, stopping the growth once it passes the range.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*text - '0');
        if (magnitude > limit) magnitude = limit + 1;
    }
    if (magnitude > limit) magnitude = limit;
    if (negative) return static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude));
    return static_cast<int32_t>(magnitude);
}

}  // namespace qvrcore
