// What a translation must keep from the text it translates besides its
// placeholders (placeholders.h): accelerators and the blanks around the text.
#ifndef MLGTOOL_TEXT_MARKS_H
#define MLGTOOL_TEXT_MARKS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mlgtool {

// The length of an HTML/XML character reference starting at text[i] (a
// '&'): "&amp;", "&nbsp;", "&#39;", "&#x2026;"; 0 when none starts there.
size_t EntityLength(std::u16string_view text, size_t i);

// The character that marks an accelerator: '&' (Windows, Qt, wxWidgets),
// '_' (GTK), '~' (LibreOffice); kNoAccelerator for texts that have none.
constexpr char16_t kNoAccelerator = 0;

// The marker of a name: "&", "_", "~", or "none" for kNoAccelerator.
std::optional<char16_t> ParseAcceleratorName(std::string_view name);
std::string AcceleratorName(char16_t marker);

struct TextMarks {
    // The marker before a character that is none of the marker itself (a
    // doubled marker is the character: "&&", "__"), a blank or a line
    // break, nor, for '&', the start of a character reference: "&File" and
    // "_File" have one, "Tom && Jerry", "Tom & Jerry" and "Save &amp; close"
    // have none.
    size_t accelerators = 0;
    std::u16string leading, trailing;  // blanks and line breaks around the text (CRLF as LF)
};

TextMarks MarksOf(std::u16string_view text, char16_t marker = u'&');

// Writes a run of blanks for messages: "" / "\" \"" / "\"\\n\"".
std::string DescribeBlanks(const std::u16string &run);

}  // namespace mlgtool

#endif
