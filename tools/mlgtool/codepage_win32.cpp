// Windows code pages through the Win32 API, called as the DLL calls it
// (WideCharToMultiByte with no flags: best-fit mappings on, the default char
// for the rest), so that check reports what GetLanguageStringA gives on the
// machine it runs on. Elsewhere codepage.cpp predicts the same from the
// library's tables.
#include <windows.h>

#include <string>

#include "codepage.h"
#include "text/utf8_char.h"

namespace mlgtool {

namespace {

// The bytes WideCharToMultiByte writes for `units` code units; false when it
// fails (a code page it does not know, or CP_SYMBOL and a unit it lacks).
bool ToBytes(UINT cp, const char16_t *text, size_t units, std::string &bytes) {
    bytes.clear();
    if (units == 0) return true;
    const wchar_t *wide = reinterpret_cast<const wchar_t *>(text);
    const int n = WideCharToMultiByte(cp, 0, wide, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    bytes.resize(static_cast<size_t>(n));
    return WideCharToMultiByte(cp, 0, wide, static_cast<int>(units), &bytes[0], n, nullptr, nullptr) == n;
}

std::wstring FromBytes(UINT cp, const std::string &bytes) {
    if (bytes.empty()) return std::wstring();
    const int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
    return w;
}

}  // namespace

bool IsKnownCodePage(int32_t codePage) {
    if (codePage < 0 || codePage > 65535) return false;
    const UINT cp = static_cast<UINT>(codePage);
    if (cp <= CP_THREAD_ACP || cp == CP_SYMBOL || cp == CP_UTF7 || cp == CP_UTF8) return true;
    return IsValidCodePage(cp) != 0;
}

CodePageResult CheckCodePage(int32_t codePage, std::u16string_view text, size_t *badIndex) {
    if (!IsKnownCodePage(codePage)) return CodePageResult::Unknown;
    const UINT cp = static_cast<UINT>(codePage);
    std::string bytes;
    size_t lost = 0;
    if (!ToBytes(cp, text.data(), text.size(), bytes)) {
        // The call fails the whole text (CP_SYMBOL): the first unit whose
        // prefix fails is the one it lacks.
        while (lost < text.size() && ToBytes(cp, text.data(), lost + 1, bytes)) ++lost;
    } else {
        // The text comes back whole, or the first unit where it does not is
        // the first one lost (the default char or a best-fit look-alike).
        const std::wstring back = FromBytes(cp, bytes);
        while (lost < text.size() && lost < back.size() && static_cast<wchar_t>(text[lost]) == back[lost]) ++lost;
        if (lost == text.size() && back.size() == text.size()) return CodePageResult::Ok;
    }
    // A surrogate pair counts as one character, at its first half.
    if (TextSplitsPair(text.data(), text.size(), lost)) --lost;
    if (badIndex) *badIndex = lost;
    return CodePageResult::Unrepresentable;
}

}  // namespace mlgtool
