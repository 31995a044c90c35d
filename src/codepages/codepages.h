// Windows code pages on every platform: the bytes WideCharToMultiByte(cp, 0,
// ...) writes, reproduced from tables dumped on the reference system
// (tools/cpdump, see tables.cpp) and, for UTF-7, UTF-8 and the symbol page
// 42, by code. GB18030 (54936), which the reference lacks, comes from glibc's
// definition (gb18030.cpp) with the four-byte codes by the standard's rule. The POSIX layer converts GetLanguageStringA's texts with it,
// mlgtool predicts with it what a narrow lookup gives, and the Windows suite
// checks it against the real call.
//
// Pure computation: no system call, no allocation, no destructor. A table is
// expanded once, on the first conversion in its code page, into storage of
// its own that lives as long as the program; everything may be called from
// any thread at any time, from exit handlers and thread-end destructors too.
#ifndef QVRLANGW_CODEPAGES_H
#define QVRLANGW_CODEPAGES_H

#include <stddef.h>
#include <stdint.h>

#include "codepages/cp_data.h"

// The code page with Windows number `number`, or null for a number the
// reference system converts nothing with (54936 aside). The pseudo code pages are those of
// a Western installation: 0 (the ANSI code page) and 3 (the thread's ANSI
// code page) are 1252, 1 (OEM) is 437, 2 (Macintosh) is 10000.
const CodePage *CodePageFind(int32_t number);

// Converts the first `units` code units of `text` (then a terminator) into
// `page` as WideCharToMultiByte(number, 0, text, units, ...) does, into
// `buffer` of `bufferSize` bytes. With bufferSize 0 nothing is written.
// Otherwise the buffer ends up holding a zero-terminated text: the whole
// conversion when it fits; when it does not, the conversion of the longest
// prefix that fits and does not end between the two halves of a surrogate
// pair; an empty text when the conversion fails (code page 42 and a unit it
// lacks). Returns 1 when the whole text was converted, 0 otherwise.
int CodePageConvert(const CodePage *page, const char16_t *text, size_t units, char *buffer, size_t bufferSize);

// The unit that byte `byte` reads back as in single-byte page `page`, as
// MultiByteToWideChar reads it; U+FFFD for a page of another kind.
char16_t CodePageByteToUnit(const CodePage *page, unsigned char byte);

// The index of the first of the `units` code units of `text` that the
// conversion does not carry over (it becomes the default char, a best-fit
// substitute, or in code page 42 fails the whole text), or SIZE_MAX when
// the bytes read back as the text itself. A surrogate pair counts as one
// character at the index of its first half.
size_t CodePageFirstLoss(const CodePage *page, const char16_t *text, size_t units);

#endif  // QVRLANGW_CODEPAGES_H
