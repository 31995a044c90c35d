#include "text_marks.h"

#include <algorithm>

namespace mlgtool {

namespace {

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsBlankOrBreak(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const std::u16string kConversions = u"diouxXeEfFgGaAcspSn";

std::string Ascii(const std::u16string &s, size_t b, size_t e) {
    std::string out;
    for (size_t i = b; i < e; ++i) out += static_cast<char>(s[i]);
    return out;
}

// Flags, width, precision, length and conversion of a printf directive
// starting at t[j]: the index after it, or 0. *lengthStart: where the length
// modifier begins.
size_t PrintfTail(const std::u16string &t, size_t j, size_t *lengthStart = nullptr) {
    const size_t n = t.size();
    while (j < n && (t[j] == '-' || t[j] == '+' || t[j] == '#' || t[j] == '0' || t[j] == '\'')) ++j;
    if (j < n && t[j] == '*') ++j;
    else while (j < n && IsDigit(t[j])) ++j;
    if (j < n && t[j] == '.') {
        ++j;
        if (j < n && t[j] == '*') ++j;
        else while (j < n && IsDigit(t[j])) ++j;
    }
    if (lengthStart) *lengthStart = j;
    static const char16_t *const lengths[] = {u"I64", u"I32", u"hh", u"ll", u"h", u"l", u"L",
                                              u"q",   u"j",   u"z",  u"t",  u"I", u"w"};
    for (const char16_t *l : lengths) {
        std::u16string_view lv(l);
        if (t.compare(j, lv.size(), lv.data(), lv.size()) == 0) {
            j += lv.size();
            break;
        }
    }
    if (j >= n || kConversions.find(t[j]) == std::u16string::npos) return 0;
    return j + 1;
}

// Parses at text[i] == '%'. On success sets the normalised form.
size_t Parse(const std::u16string &t, size_t i, std::string *norm, bool *positional) {
    const size_t n = t.size();
    size_t j = i + 1;
    if (j >= n) return 0;
    if (t[j] == '%') {
        if (norm) *norm = "%%";
        return 2;
    }
    std::string position;
    size_t k = j;
    while (k < n && IsDigit(t[k])) ++k;
    const bool digits = k > j && t[j] != '0';
    if (digits && k < n && t[k] == '$') {
        position = Ascii(t, j, k);
        j = k + 1;
    } else if (digits && !PrintfTail(t, j)) {
        // "%1", "%12", "%1!d!": numbered, FormatMessage style.
        if (k - j > 2) return 0;
        size_t end = k;
        if (k < n && t[k] == '!') {
            size_t close = t.find(u'!', k + 1);
            if (close != std::u16string::npos && close - k <= 8) end = close + 1;
        }
        if (norm) *norm = "%" + Ascii(t, j, k);
        if (positional) *positional = true;
        return end - i;
    }
    size_t lengthStart = 0;
    const size_t end = PrintfTail(t, j, &lengthStart);
    if (!end) return 0;
    j = end - 1;
    if (norm) {
        *norm = "%" + (position.empty() ? "" : position + "$") + Ascii(t, lengthStart, j + 1);
    }
    if (positional) *positional = !position.empty();
    return j + 1 - i;
}

std::u16string NormaliseBreaks(std::u16string s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

}  // namespace

size_t PlaceholderLength(const std::u16string &text, size_t i) {
    if (i >= text.size() || text[i] != '%') return 0;
    return Parse(text, i, nullptr, nullptr);
}

TextMarks MarksOf(const std::u16string &t) {
    TextMarks m;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '%') {
            std::string norm;
            bool positional = false;
            size_t len = Parse(t, i, &norm, &positional);
            if (len > 0) {
                if (norm != "%%") (positional ? m.numbered : m.ordered).push_back(norm);
                i += len;
                continue;
            }
        } else if (t[i] == '&' && i + 1 < t.size()) {
            if (t[i + 1] == '&') {
                i += 2;
                continue;
            }
            if (!IsBlankOrBreak(t[i + 1])) ++m.accelerators;
        }
        ++i;
    }
    std::sort(m.numbered.begin(), m.numbered.end());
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
