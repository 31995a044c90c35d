// What a translation must keep from the text it translates: placeholders,
// accelerators and the blanks around the text.
#ifndef MLGTOOL_TEXT_MARKS_H
#define MLGTOOL_TEXT_MARKS_H

#include <cstddef>
#include <string>
#include <vector>

namespace mlgtool {

// Length in code units of the placeholder starting at text[i] (a '%'), or 0
// when none starts there. Recognised: "%%" (a literal percent, length 2);
// printf conversions with an optional "N$" position, flags "-+#0'", width and
// precision (digits or '*'), length modifiers (hh h l ll L q j z t I I32 I64 w)
// and one of "diouxXeEfFgGaAcspSn"; numbered placeholders "%1".."%99", also
// with a FormatMessage type ("%1!d!"). A space flag is not taken, so that
// "50% off" holds no placeholder.
size_t PlaceholderLength(const std::u16string &text, size_t i);

struct TextMarks {
    std::vector<std::string> ordered;   // unnumbered printf conversions, in order ("%s", "%ld")
    std::vector<std::string> numbered;  // positional ones, sorted ("%1", "%2$s")
    size_t accelerators = 0;            // '&' before a character other than '&' and blanks
    std::u16string leading, trailing;   // blanks and line breaks around the text (CRLF as LF)
};

TextMarks MarksOf(const std::u16string &text);

// Writes a run of blanks for messages: "" / "\" \"" / "\"\\n\"".
std::string DescribeBlanks(const std::u16string &run);

}  // namespace mlgtool

#endif
