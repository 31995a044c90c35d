// What a translation must keep from the text it translates besides its
// placeholders (placeholders.h): accelerators and the blanks around the text.
#ifndef MLGTOOL_TEXT_MARKS_H
#define MLGTOOL_TEXT_MARKS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace mlgtool {

// The length of an HTML/XML character reference starting at text[i] (a
// '&'): "&amp;", "&nbsp;", "&#39;", "&#x2026;"; 0 when none starts there.
size_t EntityLength(std::u16string_view text, size_t i);

struct TextMarks {
    // '&' before a character that is none of '&', a blank or a line break,
    // and that does not start a character reference: "&File" has one,
    // "Tom && Jerry", "Tom & Jerry" and "Save &amp; close" have none.
    size_t accelerators = 0;
    std::u16string leading, trailing;  // blanks and line breaks around the text (CRLF as LF)
};

TextMarks MarksOf(std::u16string_view text);

// Writes a run of blanks for messages: "" / "\" \"" / "\"\\n\"".
std::string DescribeBlanks(const std::u16string &run);

}  // namespace mlgtool

#endif
