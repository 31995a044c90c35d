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

// The largest CSV source, PO or XLIFF file mlgtool reads: 1 GiB. The tool
// holds what it reads in memory, up to about twice a file's size.
constexpr uint64_t kMaxInputFileSize = uint64_t{1} << 30;
extern const char kMaxInputFileSizeText[];  // "1 GiB"

// ReadWholeFile of a file that is refused, by its size and before a byte of
// it is read, when it is kMaxInputFileSize or larger (standard input, whose
// size is not known before, when it has been read). `what` names the kind
// of file in the message ("CSV source").
std::string ReadInputFile(const std::string &path, const char *what);
// The ToolError of that refusal, for readers of their own.
void RefuseLargeInput(const std::string &path, uint64_t size, const char *what);

// Writes `bytes` to `path` ("-" is standard output): into a temporary file
// in the same directory, flushed to disk, then renamed over `path`, so that
// readers see the old file or the new one and a failure leaves no output
// behind. The new file gets the permissions 0666 less the umask, or those of
// the file it replaces.
void WriteFileAtomically(const std::string &path, std::string_view bytes);

// Writes `bytes` to standard output. Throws ToolError.
void WriteStandardOutput(std::string_view bytes);

class TempFile;

// WriteFileAtomically a piece at a time, for output too large to build in
// memory first: the pieces go into the temporary file as they come, and
// Commit puts it in place ("-": they go to standard output at once). A file
// not committed is removed when the object goes.
class AtomicFile {
  public:
    explicit AtomicFile(const std::string &path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void Write(std::string_view bytes);
    void Commit();

  private:
    std::string path_;
    TempFile *tmp_ = nullptr;  // owned; nullptr for standard output
};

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
