// Zero-terminated UTF-16 texts, handled one code unit at a time: the small set
// of string functions the core needs, for a code unit type that is wchar_t on
// Windows and char16_t elsewhere.
#ifndef QVRLANGW_BASE_WIDE_H
#define QVRLANGW_BASE_WIDE_H

#include <stddef.h>
#include <stdint.h>

#include "QVRlangW.h"

namespace qvrcore {

// Number of code units before the terminator.
size_t WideLength(const QvrWChar *text);
// Like wcscmp: <0, 0 or >0, comparing code units as unsigned 16-bit values.
int WideCompare(const QvrWChar *a, const QvrWChar *b);
// Copies `source` with its terminator; the caller guarantees the room.
void WideCopy(QvrWChar *destination, const QvrWChar *source);
// First occurrence of `needle` (non-empty) in `text`, or null.
const QvrWChar *WideFind(const QvrWChar *text, const QvrWChar *needle);
// The decimal text of `value` (radix 10, a minus sign for negative values)
// into `out`, which holds at least 12 code units.
void WideFromInt(int32_t value, QvrWChar *out);
// Decimal conversion in the manner of the C runtime's _wtol: white space
// (U+0009 to U+000D and U+0020) skipped, one optional sign, decimal digits up
// to the first other code unit; no digits give 0. A value outside the signed
// 32-bit range saturates at INT32_MAX or INT32_MIN.
int32_t WideToInt(const QvrWChar *text);

// A zero-terminated UTF-16 literal of ASCII characters, at compile time.
template <size_t N>
struct WideLiteral {
    QvrWChar text[N];
    constexpr WideLiteral(const char (&ascii)[N]) : text{} {
        for (size_t i = 0; i < N; ++i) text[i] = static_cast<QvrWChar>(ascii[i]);
    }
};

}  // namespace qvrcore

#endif
