// The POSIX side of mlgtool's system calls (os.h, fileio.h).
#include "fileio.h"
#include "os.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diag.h"

namespace mlgtool {

namespace {

// Reads errno as it stands, so call it before anything else, such as close(), can change it.
std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        // write() may take fewer bytes than asked, as a pipe does, so the loop goes on with the
        // rest. A signal that comes before any byte is written gives EINTR, and the same write is
        // tried again.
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

std::vector<std::string> StartProgram(int argc, char **argv) { return std::vector<std::string>(argv, argv + argc); }

size_t FileNameStart(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

InputFile::InputFile(const std::string &path) : path_(path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ToolError(path, 0, "cannot open: " + Errno());
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || S_ISDIR(st.st_mode)) {
        // The text is made before the close, which could change errno.
        const std::string why = known ? "is a directory" : "cannot open: " + Errno();
        ::close(fd);
        throw ToolError(path, 0, why);
    }
    handle_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
}

InputFile::~InputFile() { ::close(static_cast<int>(handle_)); }

size_t InputFile::ReadAt(uint64_t offset, uint8_t *buffer, size_t length) {
    size_t got = 0;
    while (got < length) {
        // pread() takes its own offset and leaves the descriptor's position alone, so reads may
        // come in any order. A short count is not the end: the loop goes on until the buffer is
        // full or n is 0, so a result below `length` means the file ended there.
        const ssize_t n = ::pread(static_cast<int>(handle_), buffer + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ToolError(path_, 0, "cannot read: " + Errno());
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

std::string LibraryFilePath(const std::string &path) { return path; }

std::string TemporaryDirectory() {
    const char *t = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset, which also keeps back() below from meeting
    // an empty string.
    std::string dir = t && *t ? t : "/tmp";
    return dir.back() == '/' ? dir : dir + "/";
}

bool WriteStandard(StandardStream stream, std::string_view bytes) {
    return WriteAll(stream == StandardStream::Output ? 1 : 2, bytes.data(), bytes.size());
}

TempFile::TempFile(std::string pattern, const std::string &owner) : path_(std::move(pattern)) {
    // mkstemp() writes the name it chose over the final XXXXXX in place, so from here path_ is the
    // real file's name.
    fd_ = ::mkstemp(&path_[0]);
    if (fd_ < 0) throw ToolError(owner, 0, "cannot create a temporary file beside it: " + Errno());
}

TempFile::~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!moved_) ::unlink(path_.c_str());
}

bool TempFile::Close() {
    const int fd = fd_;
    // Forgotten before the close, so that the destructor does not close the same number again,
    // even when close() reports an error. A second call finds -1 and returns true.
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool TempFile::MoveTo(const std::string &target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    // The temporary name no longer exists; this keeps the destructor from unlinking it.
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
            // Taken before close() below can overwrite errno.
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
    if (!WriteStandard(StandardStream::Output, bytes)) throw ToolError("", 0, "cannot write standard output: " + Errno());
}

AtomicFile::AtomicFile(const std::string &path) : path_(path) {
    // The temporary file is made in the target's own directory because rename() cannot cross file
    // systems. For "-" tmp_ stays null, and Write sends the bytes straight to standard output.
    if (path != "-") tmp_ = new TempFile(path + ".XXXXXX", path);
}

AtomicFile::~AtomicFile() { delete tmp_; }

void AtomicFile::Write(std::string_view bytes) {
    if (!tmp_) return WriteStandardOutput(bytes);
    if (!WriteAll(tmp_->Descriptor(), bytes.data(), bytes.size())) throw ToolError(path_, 0, "cannot write: " + Errno());
}

void AtomicFile::Commit() {
    if (!tmp_) return;
    mode_t mode;
    struct stat old;
    if (::stat(path_.c_str(), &old) == 0) {
        // A file that is replaced hands its permission bits to the new one; mkstemp() alone would
        // leave it readable by its owner only.
        mode = old.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const int fd = tmp_->Descriptor();
    // The order matters: mode and contents are settled and on disk before the rename makes them
    // visible under the target's name. The first step that fails ends the chain, the target keeps
    // its old contents, and the destructor removes the temporary file.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0 || !tmp_->Close() || !tmp_->MoveTo(path_))
        throw ToolError(path_, 0, "cannot write: " + Errno());
}

void WriteFileAtomically(const std::string &path, std::string_view bytes) {
    AtomicFile file(path);
    // A throw here or in Commit leaves the target as it was, since `file` goes out of scope with
    // its temporary file not moved.
    file.Write(bytes);
    file.Commit();
}

}  // namespace mlgtool
