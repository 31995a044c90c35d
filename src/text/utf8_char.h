// UTF-16 and UTF-8 one character at a time: the surrogate rules and the
// UTF-8 encoder of the whole system, for code that writes into buffers of its
// own (the code pages' 65001, which GetLanguageStringA runs per lookup) as
// much as for the string conversions of text/utf8.h. Header only, with no
// allocation, no system call and no state; a code unit is any integer type
// of 16 bits or more (char16_t, wchar_t, QvrWChar), taken as unsigned.
#ifndef QVRLANGW_TEXT_UTF8_CHAR_H
#define QVRLANGW_TEXT_UTF8_CHAR_H

#include <stddef.h>
#include <stdint.h>

// The most bytes one character takes in UTF-8, and the most one UTF-16 code
// unit makes (a lone unit up to U+FFFF takes 3; a pair, 2 units, takes 4).
constexpr size_t kTextUtf8MaxBytes = 4;
constexpr size_t kTextUtf8MaxBytesPerUnit = 3;

// What stands for an unpaired surrogate in text shown to people.
constexpr uint32_t kTextReplacement = 0xFFFD;

constexpr bool TextIsHighSurrogate(uint32_t unit) { return unit - 0xD800u < 0x400u; }
constexpr bool TextIsLowSurrogate(uint32_t unit) { return unit - 0xDC00u < 0x400u; }
constexpr bool TextIsSurrogate(uint32_t unit) { return unit - 0xD800u < 0x800u; }

// The code point of the pair `high`, `low`.
constexpr uint32_t TextPairCodePoint(uint32_t high, uint32_t low) {
    return 0x10000u + ((high - 0xD800u) << 10) + (low - 0xDC00u);
}

// The character that starts at text[0], of `units` (at least 1) that may be
// read: its code point, and in *taken the units it spans, 2 for a surrogate
// pair and 1 otherwise. An unpaired surrogate comes back as itself, which
// TextIsSurrogate tells; each caller decides what becomes of it.
template <typename Unit>
inline uint32_t TextUtf16Next(const Unit *text, size_t units, size_t *taken) {
    const uint32_t unit = static_cast<uint16_t>(text[0]);
    if (TextIsHighSurrogate(unit) && units > 1 && TextIsLowSurrogate(static_cast<uint16_t>(text[1]))) {
        *taken = 2;
        return TextPairCodePoint(unit, static_cast<uint16_t>(text[1]));
    }
    *taken = 1;
    return unit;
}

// Whether the first `k` of `units` code units of `text` end between the two
// halves of a surrogate pair, so that a text cut there would split it.
template <typename Unit>
inline bool TextSplitsPair(const Unit *text, size_t units, size_t k) {
    return k > 0 && k < units && TextIsHighSurrogate(static_cast<uint16_t>(text[k - 1])) &&
           TextIsLowSurrogate(static_cast<uint16_t>(text[k]));
}

// The bytes of code point `codePoint` (at most U+10FFFF) in UTF-8: 1 to 4.
constexpr size_t TextUtf8Length(uint32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 of `codePoint` (at most U+10FFFF; a surrogate is written
// as its three bytes, which is for the caller to avoid) at `out`, which has
// room for TextUtf8Length(codePoint) bytes, and returns that length.
inline size_t TextUtf8Encode(uint32_t codePoint, unsigned char *out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | codePoint >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | codePoint >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | codePoint >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

// The length of the sequence that byte `lead` starts in well-formed UTF-8
// (1 to 4), or 0 for a byte that starts none (a continuation byte, C0, C1,
// F5 to FF). Whether the bytes after it complete the sequence is
// TextUtf8Sequence's question (text/utf8.h).
constexpr size_t TextUtf8LeadLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

#endif  // QVRLANGW_TEXT_UTF8_CHAR_H
