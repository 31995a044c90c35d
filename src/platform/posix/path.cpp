// File names: a UTF-16 path as the file system's bytes. A file of its own,
// so that every layer that opens files by name on POSIX systems (the files
// on disk here, the files in memory of platform/memory/) names them alike.
#include <string>

#include "platform/posix/posix_layer.h"
#include "text/utf8.h"

bool PosixPathBytes(const QvrWChar *path, std::string &out) {
    size_t n = 0;
    while (n <= kPosixMaxPathUnits && path[n] != 0) ++n;
    if (n == 0 || n > kPosixMaxPathUnits) return false;
    out.clear();
    return TextUtf16ToUtf8(path, n, TextInvalid::kBytes, out);
}
