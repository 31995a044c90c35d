// UTF-8 <-> UTF-16 for MLG texts, in the forms mlgtool and the tests want,
// over the system's one codec (src/text/utf8.h).
#ifndef MLG_TEXT_H
#define MLG_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace mlgw {

// Strict UTF-8 to UTF-16: overlong forms, encoded surrogates, values past
// U+10FFFF and cut sequences are refused. On failure returns false and sets
// *errorOffset (when given) to the byte offset of the bad sequence.
bool Utf8ToUtf16(std::string_view utf8, std::u16string &out, size_t *errorOffset = nullptr);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD; *replaced (when
// given) counts them.
std::string Utf16ToUtf8(std::u16string_view text, size_t *replaced = nullptr);

// Index of the first unpaired surrogate, or npos.
size_t FindUnpairedSurrogate(std::u16string_view text);

}  // namespace mlgw

#endif
