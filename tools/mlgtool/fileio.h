// Whole-file input and all-or-nothing output.
#ifndef MLGTOOL_FILEIO_H
#define MLGTOOL_FILEIO_H

#include <string>

namespace mlgtool {

// The bytes of `path` ("-" reads standard input). Throws ToolError.
std::string ReadWholeFile(const std::string &path);

// The size of `path` in bytes, without reading it. Throws ToolError.
unsigned long long FileSize(const std::string &path);

// Writes `bytes` to `path` ("-" is standard output): into a temporary file
// in the same directory, flushed to disk, then renamed over `path`, so that
// readers see the old file or the new one and a failure leaves no output
// behind. The new file gets the permissions 0666 less the umask, or those of
// the file it replaces.
void WriteFileAtomically(const std::string &path, const std::string &bytes);

}  // namespace mlgtool

#endif
