// Naming the MLG file and looking texts up: the work of SetMLGFile,
// GetLanguageStringW and GetLanguageStringA on the calling thread's context.
#ifndef QVRLANGW_STRINGS_LOOKUP_H
#define QVRLANGW_STRINGS_LOOKUP_H

#include <stdint.h>

#include "base/context.h"

namespace qvrcore {

// Records a copy of `path` as the MLG file and marks the table stale, unless
// it is the recorded path already (1 either way). 0 for a null or empty path,
// which changes nothing, and when the copy cannot be had: then no path is
// recorded and the table is stale.
int32_t RecordMlgPath(LanguageContext *context, const QvrWChar *path);

// Loads a stale table, then copies text `number` up to its first zero, cut to
// `capacity` units, and a zero into `buffer` (capacity + 1 units, at least
// one). 1 when the number has a text; 0 when not, and for a null buffer
// (nothing loaded then); `buffer` is untouched on 0.
int32_t LookupTextW(LanguageContext *context, uint32_t number, QvrWChar *buffer, int32_t capacity);

// Text `number` converted to the active language's code page into `buffer`
// of `bufferSize` bytes. 0 without loading when there is no list, the active
// position lies outside it, bufferSize is negative, or the buffer is null
// with a size above 0; otherwise loads a stale table and answers as the wide
// lookup would, converting at most bufferSize units of the text.
int32_t LookupTextA(LanguageContext *context, uint32_t number, char *buffer, int32_t bufferSize);

}  // namespace qvrcore

#endif
