// MLG files on disk for the reader: read a window at a time, so that a
// command holds only the blocks it keeps, never the whole file.
#ifndef MLGTOOL_MLG_FILE_H
#define MLGTOOL_MLG_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "fileio.h"
#include "mlg_reader.h"

namespace mlgtool {

// The bytes of an MLG file, read with positioned reads into a window that
// follows the reader. ToolError when the file cannot be opened or read, or
// when it is shorter than it was at opening.
class MlgFile : public mlgw::MlgBytes {
  public:
    explicit MlgFile(const std::string &path);
    ~MlgFile() override;
    MlgFile(const MlgFile &) = delete;
    MlgFile &operator=(const MlgFile &) = delete;

    uint64_t Size() const override { return file_.Size(); }
    const uint8_t *Read(uint64_t offset, size_t length) override;
    // The library refuses the file for its size: read nothing of it.
    bool TooLarge() const { return file_.Size() >= mlgw::kMaxFileSize; }

  private:
    std::string path_;
    InputFile file_;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
    size_t windowLength_ = 0;
};

// The image of a file refused for its size: that one fault, no contents.
mlgw::MlgImage TooLargeImage(uint64_t size);

}  // namespace mlgtool

#endif
