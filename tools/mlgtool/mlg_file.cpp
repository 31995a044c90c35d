/*
 * Serves byte ranges of a file from one in-memory window and refills it with a positioned read
 * when a request falls outside. The returned pointer points into that window, so the next Read may
 * overwrite or move it.
 */
#include "mlg_file.h"

#include <algorithm>

#include "diag.h"

namespace mlgtool {

namespace {

constexpr size_t kWindow = size_t{1} << 20;

}  // namespace

MlgFile::MlgFile(const std::string &path) : path_(path), file_(path) {}

MlgFile::~MlgFile() = default;

const uint8_t *MlgFile::Read(uint64_t offset, size_t length) {
    // Subtracting before comparing keeps a large length from overflowing: with 1000 bytes held
    // from offset 0, offset 100 leaves 900.
    if (offset >= windowStart_ && offset - windowStart_ <= windowLength_ &&
        length <= windowLength_ - (offset - windowStart_))
        return window_.data() + (offset - windowStart_);
    // A new window from `offset` on: as much as fits, at least `length`.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(length, kWindow), Size() - offset));
    if (window_.size() < want) window_.resize(want);
    // The window's bounds change only after ReadAt returns, with the count actually read.
    const size_t got = file_.ReadAt(offset, window_.data(), want);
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
