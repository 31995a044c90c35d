/*
 * Converts text between UTF-8 and UTF-16 one character at a time, appending to the caller's string
 * without clearing it. Both readers of UTF-8 advance by the length TextUtf8Sequence returns and
 * take 0 as ill-formed input. In the other direction a surrogate coming out of TextUtf16Next is
 * necessarily unpaired, and the TextInvalid mode settles its fate.
 */
#include "text/utf8.h"

namespace {

constexpr char16_t kReplacement = kTextReplacement;
constexpr char16_t kByteEscape = 0xDC00;

void AppendUtf8(uint32_t c, std::string &out) {
    unsigned char bytes[kTextUtf8MaxBytes];
    out.append(reinterpret_cast<const char *>(bytes), TextUtf8Encode(c, bytes));
}

}  // namespace

size_t TextUtf8Sequence(const unsigned char *bytes, size_t available, uint32_t *codePoint) {
    const unsigned char b = bytes[0];
    if (b < 0x80) {
        *codePoint = b;
        return 1;
    }
    // The lead byte tells the length; the bounds of the second byte rule out
    // overlong forms (E0, F0), surrogates (ED) and what lies beyond U+10FFFF
    // (F4).
    const size_t n = TextUtf8LeadLength(b);
    if (n == 0) return 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    // The length test comes first, so a sequence cut short at the end of the buffer is refused
    // before bytes[1] is read.
    if (available < n || bytes[1] < lo || bytes[1] > hi) return 0;
    // Keeps the payload bits of the lead byte: E2 82 AC has n = 3, mask 0x0F, and v goes 0x2,
    // 0x82, 0x20AC.
    uint32_t v = b & (0x7Fu >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (bytes[i] & 0x3Fu);
    }
    *codePoint = v;
    return n;
}

bool TextIsUtf8(const char *bytes, size_t size) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    size_t i = 0;
    uint32_t cp;
    while (i < size) {
        size_t n = TextUtf8Sequence(p + i, size - i, &cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void TextAppendUtf16(uint32_t codePoint, std::u16string &out) {
    if (codePoint >= 0x10000) {
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
        codePoint -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(codePoint));
    }
}

bool TextUtf16ToUtf8(const char16_t *text, size_t length, TextInvalid invalid, std::string &out) {
    for (size_t i = 0, taken; i < length; i += taken) {
        uint32_t c = TextUtf16Next(text + i, length - i, &taken);
        if (TextIsSurrogate(c)) {
            if (invalid == TextInvalid::kReplace) {
                c = kReplacement;
            } else if (invalid == TextInvalid::kBytes && c >= kByteEscape + 0x80u && c <= kByteEscape + 0xFFu) {
                // Units DC00 to DC7F fail instead, since bytes below 0x80 are never escaped.
                out.push_back(static_cast<char>(c - kByteEscape));
                continue;
            } else {
                return false;
            }
        }
        AppendUtf8(c, out);
    }
    return true;
}

bool TextUtf8ToUtf16(const char *bytes, size_t size, TextInvalid invalid, std::u16string &out) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    size_t i = 0;
    while (i < size) {
        uint32_t cp;
        size_t n = TextUtf8Sequence(p + i, size - i, &cp);
        if (n != 0) {
            TextAppendUtf16(cp, out);
            i += n;
            continue;
        }
        if (invalid == TextInvalid::kFail) return false;
        out.push_back(invalid == TextInvalid::kBytes ? static_cast<char16_t>(kByteEscape + p[i]) : kReplacement);
        // Skipping a single byte lets decoding resume at the next one: under kBytes, E2 82 41
        // becomes DCE2 DC82 0041.
        ++i;
    }
    return true;
}
