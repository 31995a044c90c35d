/*
 * Reads an input file whole into a string, keeping to the size limit: a named file is measured
 * before it is read, standard input after.
 */
#include "fileio.h"

#include "diag.h"

namespace mlgtool {

const char kMaxInputFileSizeText[] = "1 GiB";

void RefuseLargeInput(const std::string &path, uint64_t size, const char *what) {
    if (size < kMaxInputFileSize) return;
    throw ToolError(path, 0, std::string(what) + " of " + std::to_string(size) + " bytes: files of " +
                                 kMaxInputFileSizeText + " or more are refused unread (mlgtool holds what it reads "
                                 "in memory)");
}

std::string ReadInputFile(const std::string &path, const char *what) {
    if (path == "-") {
        std::string bytes = ReadWholeFile(path);
        RefuseLargeInput(path, bytes.size(), what);
        return bytes;
    }
    InputFile file(path);
    RefuseLargeInput(path, file.Size(), what);
    std::string bytes(static_cast<size_t>(file.Size()), '\0');
    // Cut to what was read: a file that shrank since it was opened gives a shorter string, not one
    // padded with zeros.
    bytes.resize(file.ReadAt(0, reinterpret_cast<uint8_t *>(&bytes[0]), bytes.size()));
    return bytes;
}

}  // namespace mlgtool
