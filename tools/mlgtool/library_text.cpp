/*
 * Converts texts between UTF-8 and QvrWChar by way of a std::u16string, the form the codec in
 * text/utf8.h works on.
 */
#include "library_text.h"

namespace mlgtool {

LibraryText ToLibrary(std::string_view utf8, TextInvalid invalid) {
    std::u16string units;
    TextUtf8ToUtf16(utf8.data(), utf8.size(), invalid, units);
    return LibraryText(units.begin(), units.end());
}

std::string FromLibrary(const QvrWChar *text, size_t length, TextInvalid invalid) {
    // Each QvrWChar becomes one char16_t, so `length` counts code units, not characters.
    const std::u16string units(text, text + length);
    std::string out;
    TextUtf16ToUtf8(units.data(), units.size(), invalid, out);
    return out;
}

std::string FromLibrary(const QvrWChar *text, TextInvalid invalid) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return FromLibrary(text, length, invalid);
}

}  // namespace mlgtool
