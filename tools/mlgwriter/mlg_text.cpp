#include "mlg_text.h"

#include <cstdint>

namespace mlgw {

namespace {
bool IsHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }
}  // namespace

bool Utf8ToUtf16(std::string_view s, std::u16string &out, size_t *errorOffset) {
    out.clear();
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        uint32_t cp;
        size_t n;
        uint32_t min;
        if (c < 0x80) { cp = c; n = 1; min = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; min = 0x10000; }
        else { if (errorOffset) *errorOffset = i; return false; }
        if (n > s.size() - i) { if (errorOffset) *errorOffset = i; return false; }
        for (size_t k = 1; k < n; ++k) {
            const uint8_t cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { if (errorOffset) *errorOffset = i; return false; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            if (errorOffset) *errorOffset = i;
            return false;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view w, size_t *replaced) {
    std::string out;
    out.reserve(w.size());
    if (replaced) *replaced = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        uint32_t cp = w[i];
        if (IsHigh(w[i]) && i + 1 < w.size() && IsLow(w[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00u);
            ++i;
        } else if (IsHigh(w[i]) || IsLow(w[i])) {
            cp = 0xFFFD;
            if (replaced) ++*replaced;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

size_t FindUnpairedSurrogate(std::u16string_view w) {
    for (size_t i = 0; i < w.size(); ++i) {
        if (IsHigh(w[i])) {
            if (i + 1 < w.size() && IsLow(w[i + 1])) { ++i; continue; }
            return i;
        }
        if (IsLow(w[i])) return i;
    }
    return std::u16string_view::npos;
}

}  // namespace mlgw
