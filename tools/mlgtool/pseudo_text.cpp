/*
 * Copies a text between its outer blanks, swapping ASCII letters for accented ones and passing
 * placeholders, entities and accelerators through whole. Each piece passed through adds one to the
 * count that sets the padding, however long it is.
 */
#include "pseudo_text.h"

#include "placeholders.h"
#include "text/utf8_char.h"
#include "text_marks.h"

namespace mlgtool {

namespace {

const char16_t kLower[] = u"áƀçďéƒĝĥíĵķľɱñóƥʠŕšťúṽŵẋýž";
const char16_t kUpper[] = u"ÁƁÇĎÉƑĜĤÍĴĶĽṀÑÓƤǪŔŠŤÚṼŴẊÝŽ";

// Twenty-six letters and the closing zero: a look-alike of two units would shift the index c - 'a'
// for those after it.
static_assert(sizeof kLower / sizeof kLower[0] == 27 && sizeof kUpper / sizeof kUpper[0] == 27,
              "one single-unit look-alike per letter");

bool IsEdge(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::u16string PseudoText(const std::u16string &text, char16_t marker) {
    size_t b = 0, e = text.size();
    while (b < e && IsEdge(text[b])) ++b;
    while (e > b && IsEdge(text[e - 1])) --e;
    std::u16string core;
    size_t visible = 0;
    for (size_t i = b; i < e;) {
        const char16_t c = text[i];
        size_t keep = AnyPlaceholderLength(text, i);
        if (!keep && c == '&') keep = EntityLength(text, i);
        // The accelerator with its letter.
        if (!keep && marker != kNoAccelerator && c == marker && i + 1 < e) keep = 2;
        if (keep) {
            core.append(text, i, keep);
            i += keep;
            ++visible;
            continue;
        }
        if (c >= 'a' && c <= 'z') core += kLower[c - 'a'];
        else if (c >= 'A' && c <= 'Z') core += kUpper[c - 'A'];
        else core += c;
        if (!TextIsLowSurrogate(c)) ++visible;  // a pair counts once
        ++i;
    }
    // Rounded up: "&Open %s" counts &O, p, e, n, the blank and %s as 6, so (6 + 2) / 3 = 2 tildes.
    core.append((visible + 2) / 3, u'~');
    return text.substr(0, b) + u"[" + core + u"]" + text.substr(e);
}

}  // namespace mlgtool
