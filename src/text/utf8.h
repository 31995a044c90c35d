// UTF-8 and UTF-16, both ways, for every part of the system that converts
// between them: the POSIX layer (INI files, file names, messages) and the
// tools. Pure text work over buffers: no system call, no locale; the only
// allocation is the growth of the string appended to (which may throw
// std::bad_alloc). UTF-16 is char16_t code units on every platform.
//
// Well-formed UTF-8 is the Unicode definition: no overlong forms, no
// surrogates, nothing beyond U+10FFFF, no sequence cut short.
#ifndef QVRLANGW_TEXT_UTF8_H
#define QVRLANGW_TEXT_UTF8_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "text/utf8_char.h"

// What a conversion does with what it cannot convert: an unpaired surrogate
// (UTF-16 to UTF-8), or a byte that is not part of well-formed UTF-8 (UTF-8
// to UTF-16).
enum class TextInvalid {
    kFail,     // the conversion fails
    kReplace,  // each becomes U+FFFD (for texts shown to people)
    // For file names, which are bytes: each byte of ill-formed UTF-8 (always
    // 0x80-0xFF) becomes the unpaired surrogate U+DC00 + byte, and such a
    // surrogate becomes its byte again, so that every name read from the
    // system comes back as the same bytes. Other unpaired surrogates fail.
    kBytes,
};

// The length of the well-formed UTF-8 sequence at the start of `bytes`, of
// which `available` (at least 1) may be read, with its code point in
// `*codePoint`; 0 when the bytes there are not well-formed UTF-8.
size_t TextUtf8Sequence(const unsigned char *bytes, size_t available, uint32_t *codePoint);

// True when all `size` bytes are well-formed UTF-8.
bool TextIsUtf8(const char *bytes, size_t size);

// Appends `codePoint` (at most U+10FFFF) as one code unit, or as a surrogate
// pair when it lies beyond U+FFFF.
void TextAppendUtf16(uint32_t codePoint, std::u16string &out);

// Appends the UTF-8 of the `length` code units of `text`. False only when
// `invalid` says to fail on what it met; `out` then holds the text before it.
bool TextUtf16ToUtf8(const char16_t *text, size_t length, TextInvalid invalid, std::string &out);

// Appends the UTF-16 of the `size` bytes at `bytes`. False only when
// `invalid` is kFail and the bytes are not well-formed UTF-8; `out` then
// holds the text before them.
bool TextUtf8ToUtf16(const char *bytes, size_t size, TextInvalid invalid, std::u16string &out);

#endif
