#include "fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diag.h"

namespace mlgtool {

namespace {

std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string ReadWholeFile(const std::string &path) {
    const bool isStdin = path == "-";
    int fd = isStdin ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ToolError(path, 0, "cannot open: " + Errno());
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw ToolError(path, 0, "is a directory");
    }
    std::string out;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = Errno();
            if (!isStdin) ::close(fd);
            throw ToolError(path, 0, "cannot read: " + why);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    if (!isStdin) ::close(fd);
    return out;
}

unsigned long long FileSize(const std::string &path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw ToolError(path, 0, "cannot open: " + Errno());
    if (S_ISDIR(st.st_mode)) throw ToolError(path, 0, "is a directory");
    return static_cast<unsigned long long>(st.st_size);
}

void WriteFileAtomically(const std::string &path, const std::string &bytes) {
    if (path == "-") {
        if (!WriteAll(1, bytes.data(), bytes.size())) throw ToolError("", 0, "cannot write standard output: " + Errno());
        return;
    }
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(&tmp[0]);
    if (fd < 0) throw ToolError(path, 0, "cannot create a temporary file beside it: " + Errno());
    mode_t mode;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    std::string why = ok ? "" : Errno();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = Errno();
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        throw ToolError(path, 0, "cannot write: " + why);
    }
}

}  // namespace mlgtool
