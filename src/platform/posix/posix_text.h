// Conversion of UTF-16 into the byte encodings of the system (the locale's
// character set) inside the POSIX layer, through iconv. Not part of the
// core's surface.
#ifndef QVRLANGW_PLATFORM_POSIX_TEXT_H
#define QVRLANGW_PLATFORM_POSIX_TEXT_H

#include <string>

#include "platform/platform.h"

// The zero-terminated UTF-16 `text` in `encoding` (an iconv name), strictly:
// false when any code unit cannot be converted (an unpaired surrogate, or a
// character the encoding lacks).
bool PosixFromUtf16(const QvrWChar *text, const char *encoding, std::string &out);

// The iconv name of UTF-16 in this machine's byte order.
const char *PosixUtf16Name();

#endif
