// Windows code pages through the Win32 API, with the flags the DLL converts
// with (best-fit mappings on, '?' for what has no mapping), so that check
// reports what GetLanguageStringA gives on Windows.
#include <windows.h>

#include "codepage.h"

namespace mlgtool {

const char *IconvCodePageName(int32_t cp) {
    // Any code page the system can convert to; the name itself is not used
    // on Windows.
    if (cp <= 0 || cp == CP_UTF7 || !IsValidCodePage(static_cast<UINT>(cp))) return nullptr;
    return "system";
}

CodePageResult CheckCodePage(int32_t codePage, std::u16string_view text, size_t *badIndex) {
    if (!IconvCodePageName(codePage)) return CodePageResult::Unknown;
    if (text.empty()) return CodePageResult::Ok;
    const UINT cp = static_cast<UINT>(codePage);
    const wchar_t *wide = reinterpret_cast<const wchar_t *>(text.data());
    const int units = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(cp, 0, wide, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return CodePageResult::Unknown;
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(cp, 0, wide, units, &narrow[0], bytes, nullptr, nullptr);
    const int back = MultiByteToWideChar(cp, 0, narrow.data(), bytes, nullptr, 0);
    std::wstring again(static_cast<size_t>(back > 0 ? back : 0), L'\0');
    if (back > 0) MultiByteToWideChar(cp, 0, narrow.data(), bytes, &again[0], back);
    // The text comes back whole, or the first unit where it does not is the
    // first one lost (mapped to '?' or to a best-fit look-alike).
    size_t i = 0;
    while (i < text.size() && i < again.size() && static_cast<wchar_t>(text[i]) == again[i]) ++i;
    if (i == text.size() && again.size() == text.size()) return CodePageResult::Ok;
    if (badIndex) *badIndex = i;
    return CodePageResult::Unrepresentable;
}

}  // namespace mlgtool
