#include "mlg_text.h"

#include <cstdint>

namespace mlgw {

namespace {
bool IsHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }
}  // namespace

bool Utf8ToUtf16(std::string_view s, std::u16string &out, size_t *errorOffset) {
    // Never more code units than bytes; written through a pointer, as texts
    // run to 65535 units and sources to hundreds of megabytes.
    out.assign(s.size(), u'\0');
    char16_t *o = out.empty() ? nullptr : &out[0];
    const char16_t *const begin = o;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(s.data());
    const size_t size = s.size();
    size_t i = 0;
    auto fail = [&](size_t at) {
        if (errorOffset) *errorOffset = at;
        out.clear();
        return false;
    };
    while (i < size) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            *o++ = c;
            ++i;
            continue;
        }
        uint32_t cp;
        size_t n;
        uint32_t min;
        if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; min = 0x10000; }
        else return fail(i);
        if (n > size - i) return fail(i);
        for (size_t k = 1; k < n; ++k) {
            const uint8_t cc = p[i + k];
            if ((cc & 0xC0) != 0x80) return fail(i);
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return fail(i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
        i += n;
    }
    out.resize(static_cast<size_t>(o - begin));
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
