#include "mlg_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diag.h"

namespace mlgtool {

namespace {

constexpr size_t kWindow = size_t{1} << 20;

std::string Errno() { return std::strerror(errno); }

}  // namespace

MlgFile::MlgFile(const std::string &path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw ToolError(path, 0, "cannot open: " + Errno());
    struct stat st;
    const bool known = ::fstat(fd_, &st) == 0;
    if (!known || S_ISDIR(st.st_mode)) {
        const std::string why = known ? "is a directory" : "cannot open: " + Errno();
        ::close(fd_);
        throw ToolError(path, 0, why);
    }
    size_ = static_cast<uint64_t>(st.st_size);
}

MlgFile::~MlgFile() {
    if (fd_ >= 0) ::close(fd_);
}

const uint8_t *MlgFile::Read(uint64_t offset, size_t length) {
    if (offset >= windowStart_ && offset - windowStart_ <= windowLength_ &&
        length <= windowLength_ - (offset - windowStart_))
        return window_.data() + (offset - windowStart_);
    // A new window from `offset` on: as much as fits, at least `length`.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(length, kWindow), size_ - offset));
    if (window_.size() < want) window_.resize(want);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd_, window_.data() + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ToolError(path_, 0, "cannot read: " + Errno());
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    windowStart_ = offset;
    windowLength_ = got;
    if (got < length) throw ToolError(path_, 0, "the file got shorter while it was read");
    return window_.data();
}

mlgw::MlgImage TooLargeImage(uint64_t size) {
    mlgw::MlgImage image;
    image.size = size;
    image.faults.push_back(mlgw::MlgFault{"file-too-large", 0, -1, -1,
                                          "file of " + std::to_string(size) + " bytes: " +
                                              kMlgRefusedSizeMessage + " (contents not examined)"});
    return image;
}

}  // namespace mlgtool
