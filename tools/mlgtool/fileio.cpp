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

TempFile::TempFile(std::string pattern, const std::string &owner) : path_(std::move(pattern)) {
    fd_ = ::mkstemp(&path_[0]);
    if (fd_ < 0) throw ToolError(owner, 0, "cannot create a temporary file beside it: " + Errno());
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!moved_) ::unlink(path_.c_str());
}

bool TempFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool TempFile::MoveTo(const std::string &target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    moved_ = true;
    return true;
}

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

void WriteStandardOutput(std::string_view bytes) {
    if (!WriteAll(1, bytes.data(), bytes.size())) throw ToolError("", 0, "cannot write standard output: " + Errno());
}

void WriteFileAtomically(const std::string &path, std::string_view bytes) {
    if (path == "-") {
        WriteStandardOutput(bytes);
        return;
    }
    TempFile tmp(path + ".XXXXXX", path);
    mode_t mode;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const int fd = tmp.Descriptor();
    if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 || !tmp.Close() ||
        !tmp.MoveTo(path))
        throw ToolError(path, 0, "cannot write: " + Errno());
}

}  // namespace mlgtool
