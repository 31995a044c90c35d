// The target's files on disk (target_files.h), through the helpers the
// replays read their corpora with.
#include "target_files.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "fuzz_support.h"

namespace qvrfuzz {

std::string TargetDirectory(const char *tag) { return MakeWorkDirectory(tag); }

void DropTargetDirectory(const std::string &dir) { RemoveDir(dir); }

bool PutFile(const std::string &path, const void *bytes, size_t size) {
#if !defined(_WIN32)
    chmod(path.c_str(), 0644);  // a file left read-only is written again
#endif
    return WriteBytes(path, bytes, size);
}

bool GetFile(const std::string &path, std::string &out) { return ReadBytes(path, out); }

bool SetWritable(const std::string &path, bool writable) {
#if defined(_WIN32)
    return SetFileAttributesW(Native(path).c_str(), writable ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY) != 0;
#else
    return chmod(path.c_str(), writable ? 0644 : 0444) == 0;
#endif
}

void DropFile(const std::string &path) { RemovePath(path); }

}  // namespace qvrfuzz
