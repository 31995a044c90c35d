// Code pages through the tables of src/codepages, which reproduce the
// bytes of the Windows call; iconv only for file names in the locale's
// character set, the POSIX stand-in for the system's ANSI code page.
#include <errno.h>
#include <iconv.h>

#include <string>

#include "codepages/codepages.h"
#include "platform/platform.h"
#include "platform/posix/posix_text.h"

namespace {

size_t Utf16Length(const QvrWChar *text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

const char *PosixUtf16Name() {
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";
}

bool PosixFromUtf16(const QvrWChar *text, const char *encoding, std::string &out) {
    out.clear();
    iconv_t cd = iconv_open(encoding, PosixUtf16Name());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char *in = reinterpret_cast<char *>(const_cast<QvrWChar *>(text));
    size_t inLeft = Utf16Length(text) * sizeof(QvrWChar);
    bool ok = true;
    char chunk[1024];
    while (inLeft > 0) {
        char *outPtr = chunk;
        size_t outLeft = sizeof chunk;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(chunk, static_cast<size_t>(outPtr - chunk));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // Return a stateful encoding to its initial state.
        char *outPtr = chunk;
        size_t outLeft = sizeof chunk;
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) ok = false;
        out.append(chunk, static_cast<size_t>(outPtr - chunk));
    }
    iconv_close(cd);
    return ok;
}

int PlatWideToCodePage(int32_t codePage, const QvrWChar *text, size_t units, char *buffer, int32_t bufferSize) {
    if (bufferSize <= 0) return 0;
    return CodePageConvert(CodePageFind(codePage), text, units, buffer, size_t(bufferSize));
}
