// Conversions between UTF-16 and byte encodings inside the POSIX layer, all
// through iconv. Not part of the core's surface.
#ifndef QVRLANGW_PLATFORM_POSIX_TEXT_H
#define QVRLANGW_PLATFORM_POSIX_TEXT_H

#include <string>

#include "platform/platform.h"

// The zero-terminated UTF-16 `text` in `encoding` (an iconv name), strictly:
// false when any code unit cannot be converted (an unpaired surrogate, or a
// character the encoding lacks).
bool PosixFromUtf16(const PlatChar *text, const char *encoding, std::string &out);

// The bytes of `text` (zero-terminated UTF-8) as UTF-16 into `buffer` of
// `capacity` code units, terminated. False when the bytes are not valid UTF-8
// or the result does not fit whole.
bool PosixUtf8ToUtf16(const char *text, PlatChar *buffer, uint32_t capacity);

// The iconv name of UTF-16 in this machine's byte order.
const char *PosixUtf16Name();

#endif
