// The target's files in the in-memory file layer (target_files.h). The
// directory is only a name: it lies nowhere on disk, so no file beside the
// program or in /dev/shm can stand in for the target's.
#include "target_files.h"

#include "platform/memory/memory_files.h"

namespace qvrfuzz {

std::string TargetDirectory(const char *tag) { return std::string("/qvrfuzz-memory/") + tag; }

void DropTargetDirectory(const std::string &) {}

bool PutFile(const std::string &path, const void *bytes, size_t size) {
    MemoryFilePut(path, bytes, size);
    return true;
}

bool GetFile(const std::string &path, std::string &out) { return MemoryFileGet(path, out); }

bool SetWritable(const std::string &path, bool writable) { return MemoryFileSetWritable(path, writable); }

void DropFile(const std::string &path) { MemoryFileRemove(path); }

}  // namespace qvrfuzz
