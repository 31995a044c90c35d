// Files for reading bytes. The wide route converts the UTF-16 path to the
// file system's bytes (UTF-8, see PosixPathBytes); the ANSI route converts it
// to the current locale's character set. Only regular files open, as on Windows, where a directory
// cannot be opened as a file.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include "platform/layer.h"
#include "platform/platform.h"
#include "platform/posix/posix_layer.h"
#include "platform/posix/posix_text.h"

struct PlatFile {
    FILE *stream;
};

namespace {

PlatFile *OpenBytes(const char *path) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it is
    // refused right after as not a regular file.
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        close(fd);
        return nullptr;
    }
    auto *file = new (std::nothrow) PlatFile{stream};
    if (file == nullptr) fclose(stream);
    return file;
}

}  // namespace

PlatFile *PlatFileOpenWide(const QvrWChar *path) {
    try {
        std::string bytes;
        if (!PosixPathBytes(path, bytes)) return nullptr;
        return OpenBytes(bytes.c_str());
    } catch (...) {
        return nullptr;  // out of memory
    }
}

int PlatPathToAnsi(const QvrWChar *path, char *out, uint32_t outSize) {
    if (outSize == 0) return 0;
    out[0] = 0;
    std::string bytes;
    if (!PosixFromUtf16(path, nl_langinfo(CODESET), bytes)) return 0;
    // A zero byte inside would name another file.
    if (bytes.size() >= outSize || memchr(bytes.data(), 0, bytes.size()) != nullptr) return 0;
    memcpy(out, bytes.c_str(), bytes.size() + 1);
    return 1;
}

PlatFile *PlatFileOpenAnsi(const char *path) { return OpenBytes(path); }

int64_t PlatFileSize(PlatFile *file) {
    if (fseeko(file->stream, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file->stream);
    if (size < 0 || fseeko(file->stream, 0, SEEK_SET) != 0) return -1;
    return static_cast<int64_t>(size);
}

// pread on the stream's descriptor: the stream's own position and buffer are
// never used for reading.
size_t LayerFileReadAt(PlatFile *file, uint64_t offset, void *buffer, size_t bytes) {
    const int fd = fileno(file->stream);
    size_t total = 0;
    while (total < bytes) {
        const uint64_t at = offset + total;
        if (at > uint64_t(INT64_MAX)) break;
        ssize_t n = pread(fd, static_cast<char *>(buffer) + total, bytes - total, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += size_t(n);
    }
    return total;
}

void PlatFileClose(PlatFile *file) {
    if (file == nullptr) return;
    fclose(file->stream);
    delete file;
}
