/*
 * Counts the accelerators in a text and finds the blanks at its two ends, so that a translation
 * can be compared with its source. MarksOf does both in two independent passes, asking
 * EntityLength about each candidate when the marker is '&'. The other functions turn markers and
 * runs of blanks into printable forms, or a marker's name back into the marker.
 */
#include "text_marks.h"

#include <algorithm>

namespace mlgtool {

namespace {

bool IsBlankOrBreak(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsHex(char16_t c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::u16string NormaliseBreaks(std::u16string_view s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a CR directly before a LF is dropped; a lone CR stays and so differs from a LF.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

}  // namespace

size_t EntityLength(std::u16string_view t, size_t i) {
    if (i >= t.size() || t[i] != '&') return 0;
    size_t j = i + 1;
    const size_t limit = std::min(t.size(), i + 34);  // the longest names are some thirty letters
    if (j < limit && t[j] == '#') {
        ++j;
        const bool hex = j < limit && (t[j] == 'x' || t[j] == 'X');
        if (hex) ++j;
        const size_t digits = j;
        while (j < limit && (hex ? IsHex(t[j]) : IsDigit(t[j]))) ++j;
        if (j == digits) return 0;
    } else {
        if (j >= limit || !IsLetter(t[j])) return 0;
        while (j < limit && (IsLetter(t[j]) || IsDigit(t[j]))) ++j;
    }
    // For "&#39;" j stops on the ';' at i + 4 and the result is 5, counting both the '&' and the
    // ';'. Without a ';' inside the limit there is no reference.
    return j < limit && t[j] == ';' ? j + 1 - i : 0;
}

std::optional<char16_t> ParseAcceleratorName(std::string_view name) {
    if (name == "&") return u'&';
    if (name == "_") return u'_';
    if (name == "~") return u'~';
    if (name == "none") return kNoAccelerator;
    return std::nullopt;
}

std::string AcceleratorName(char16_t marker) {
    return marker == kNoAccelerator ? "none" : std::string(1, static_cast<char>(marker));
}

TextMarks MarksOf(std::u16string_view t, char16_t marker) {
    TextMarks m;
    for (size_t i = 0; marker != kNoAccelerator && i + 1 < t.size(); ++i) {
        if (t[i] != marker) continue;
        // Pairs are used up from the left: "&&&File" skips the first two and counts the third.
        if (t[i + 1] == marker) {
            ++i;
            continue;
        }
        if (size_t entity = marker == u'&' ? EntityLength(t, i) : 0) {
            // The loop's own ++i then lands just past the ';'.
            i += entity - 1;
            continue;
        }
        if (!IsBlankOrBreak(t[i + 1])) ++m.accelerators;
    }
    size_t b = 0;
    while (b < t.size() && IsBlankOrBreak(t[b])) ++b;
    size_t e = t.size();
    while (e > b && IsBlankOrBreak(t[e - 1])) --e;
    m.leading = NormaliseBreaks(t.substr(0, b));
    m.trailing = NormaliseBreaks(t.substr(e));
    return m;
}

std::string DescribeBlanks(const std::u16string &run) {
    std::string out = "\"";
    for (char16_t c : run) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += static_cast<char>(c); break;
        }
    }
    return out + "\"";
}

}  // namespace mlgtool
