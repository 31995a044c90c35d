// Code page conversion: WideCharToMultiByte straight from the caller's text,
// with a text that does not fit cut after its longest prefix of whole
// characters that does.
#include <windows.h>

#include "platform/platform.h"
#include "text/utf8_char.h"

namespace {

// Bytes needed for the first `units` code units, or -1 when they cannot be
// converted.
int BytesFor(UINT codePage, const wchar_t *text, int units) {
    if (units == 0) return 0;
    int n = WideCharToMultiByte(codePage, 0, text, units, nullptr, 0, nullptr, nullptr);
    return n > 0 ? n : -1;
}

}  // namespace

int PlatWideToCodePage(int32_t codePage, const QvrWChar *text, size_t units, char *buffer, int32_t bufferSize) {
    if (bufferSize <= 0) return 0;
    const UINT cp = static_cast<UINT>(codePage);
    if (units == 0) {
        // A length of 0 is no text to the call: convert the terminator alone,
        // which tells an unknown code page too.
        if (WideCharToMultiByte(cp, 0, L"", -1, buffer, bufferSize, nullptr, nullptr) > 0) return 1;
        buffer[0] = 0;
        return 0;
    }
    // Every character takes a byte at least, so with room for the terminator
    // alone nothing fits.
    const int room = bufferSize - 1;
    const int length = units < size_t(INT32_MAX) ? static_cast<int>(units) : INT32_MAX;
    if (room > 0) {
        const int n = WideCharToMultiByte(cp, 0, text, length, buffer, room, nullptr, nullptr);
        if (n > 0) {
            buffer[n] = 0;
            return 1;
        }
    }
    buffer[0] = 0;
    if (room == 0 || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;

    // Find the most code units whose conversion fits before the terminator,
    // never ending between the two halves of a surrogate pair. The bytes
    // needed only grow with the units taken, so a binary search finds it.
    auto boundary = [&](int k) { return TextSplitsPair(text, size_t(length), size_t(k)) ? k - 1 : k; };
    int low = 0, high = length;
    while (low < high) {
        int mid = low + (high - low + 1) / 2;
        int bytes = BytesFor(cp, text, boundary(mid));
        if (bytes >= 0 && bytes <= room) low = mid;
        else high = mid - 1;
    }
    low = boundary(low);
    int written = low > 0 ? WideCharToMultiByte(cp, 0, text, low, buffer, room, nullptr, nullptr) : 0;
    buffer[written > 0 ? written : 0] = 0;
    return 0;
}
