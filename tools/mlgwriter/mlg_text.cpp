/*
 * Converts text between UTF-8 and UTF-16 through the shared codec, strict towards UTF-16 and
 * replacing towards UTF-8. Each direction converts first and scans its input a second time only to
 * tell the caller where, or how often, it is malformed.
 */
#include "mlg_text.h"

#include <cstdint>

#include "text/utf8.h"

namespace mlgw {

bool Utf8ToUtf16(std::string_view s, std::u16string &out, size_t *errorOffset) {
    out.clear();
    out.reserve(s.size());  // never more code units than bytes
    if (TextUtf8ToUtf16(s.data(), s.size(), TextInvalid::kFail, out)) return true;
    if (errorOffset) {
        // Where the first sequence that is not well-formed starts.
        const auto *bytes = reinterpret_cast<const unsigned char *>(s.data());
        size_t at = 0;
        uint32_t codePoint;
        for (size_t n; at < s.size() && (n = TextUtf8Sequence(bytes + at, s.size() - at, &codePoint)) != 0;) at += n;
        *errorOffset = at;
    }
    out.clear();
    return false;
}

std::string Utf16ToUtf8(std::u16string_view w, size_t *replaced) {
    std::string out;
    out.reserve(w.size());
    TextUtf16ToUtf8(w.data(), w.size(), TextInvalid::kReplace, out);
    if (replaced) {
        *replaced = 0;
        // Each index found is relative to what is left of w, so w is cut behind it and the search
        // restarts. D800 'a' DC00 gives index 0, then 1: two. This consumes w, so it must follow
        // the conversion.
        for (size_t at = 0; (at = FindUnpairedSurrogate(w.substr(at))) != std::u16string_view::npos;
             w = w.substr(at + 1), at = 0)
            ++*replaced;
    }
    return out;
}

size_t FindUnpairedSurrogate(std::u16string_view w) {
    for (size_t i = 0, taken; i < w.size(); i += taken)
        if (TextIsSurrogate(TextUtf16Next(w.data() + i, w.size() - i, &taken))) return i;
    return std::u16string_view::npos;
}

}  // namespace mlgw
