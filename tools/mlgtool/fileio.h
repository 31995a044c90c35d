// Whole-file input and all-or-nothing output.
#ifndef MLGTOOL_FILEIO_H
#define MLGTOOL_FILEIO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mlgtool {

// The bytes of `path` ("-" reads standard input). Throws ToolError.
std::string ReadWholeFile(const std::string &path);

// Writes `bytes` to `path` ("-" is standard output): into a temporary file
// in the same directory, flushed to disk, then renamed over `path`, so that
// readers see the old file or the new one and a failure leaves no output
// behind. The new file gets the permissions 0666 less the umask, or those of
// the file it replaces.
void WriteFileAtomically(const std::string &path, std::string_view bytes);

// Writes `bytes` to standard output. Throws ToolError.
void WriteStandardOutput(std::string_view bytes);

// A file opened for reading at any offset, without reading it whole.
class InputFile {
  public:
    // ToolError naming `path` when it cannot be opened or is a directory.
    explicit InputFile(const std::string &path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Its size when it was opened.
    uint64_t Size() const { return size_; }
    // Reads up to `length` bytes from `offset` into `buffer`; fewer only at
    // the end of the file. ToolError when a read fails.
    size_t ReadAt(uint64_t offset, uint8_t *buffer, size_t length);

  private:
    std::string path_;
    intptr_t handle_ = -1;  // the descriptor, or the Windows file handle
    uint64_t size_ = 0;
};

// A temporary file that belongs to the object: removed when the object goes,
// however its scope is left, unless it was renamed into place.
class TempFile {
  public:
    // Creates a new empty file from `pattern`, which ends in "XXXXXX" (as
    // mkstemp takes it). ToolError naming `owner` when it cannot.
    TempFile(std::string pattern, const std::string &owner);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const std::string &Path() const { return path_; }
    // The open descriptor, -1 once closed.
    int Descriptor() const { return fd_; }
    // Closes the descriptor; false (errno set) when the close fails.
    bool Close();
    // Renames the file to `target`; afterwards it is no longer removed.
    // False (errno set) when the rename fails.
    bool MoveTo(const std::string &target);

  private:
    std::string path_;
    int fd_ = -1;
    bool moved_ = false;
};

}  // namespace mlgtool

#endif
