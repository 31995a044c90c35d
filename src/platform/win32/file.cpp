// Files for reading bytes, through the C runtime: _wfopen for the wide path,
// fopen for a path in the system ANSI code page. Sizes use the 64-bit
// position calls, so that a file of 4 GiB or more is not taken for a small one.
#include <windows.h>

#include <new>
#include <stdio.h>
#include <string.h>

#include "platform/layer.h"
#include "platform/platform.h"

struct PlatFile {
    FILE *stream;
};

namespace {

PlatFile *Wrap(FILE *stream) {
    if (stream == nullptr) return nullptr;
    auto *file = new (std::nothrow) PlatFile{stream};
    if (file == nullptr) fclose(stream);
    return file;
}

}  // namespace

PlatFile *PlatFileOpenWide(const QvrWChar *path) { return Wrap(_wfopen(path, L"rb")); }

int PlatPathToAnsi(const QvrWChar *path, char *out, uint32_t outSize) {
    if (outSize == 0) return 0;
    int n = WideCharToMultiByte(CP_ACP, 0, path, -1, out, static_cast<int>(outSize), nullptr, nullptr);
    if (n <= 0) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

PlatFile *PlatFileOpenAnsi(const char *path) { return Wrap(fopen(path, "rb")); }

int64_t PlatFileSize(PlatFile *file) {
    if (_fseeki64(file->stream, 0, SEEK_END) != 0) return -1;
    int64_t size = _ftelli64(file->stream);
    if (size < 0 || _fseeki64(file->stream, 0, SEEK_SET) != 0) return -1;
    return size;
}

size_t LayerFileReadAt(PlatFile *file, uint64_t offset, void *buffer, size_t bytes) {
    if (offset > uint64_t(INT64_MAX) || _fseeki64(file->stream, static_cast<int64_t>(offset), SEEK_SET) != 0) return 0;
    size_t total = 0;
    while (total < bytes) {
        size_t n = fread(static_cast<char *>(buffer) + total, 1, bytes - total, file->stream);
        if (n == 0) break;
        total += n;
    }
    return total;
}

void PlatFileClose(PlatFile *file) {
    if (file == nullptr) return;
    fclose(file->stream);
    delete file;
}
