// The files a target hands the library (its MLG and INI files): on disk in
// a private directory (target_files_disk.cpp), or in the in-memory file
// layer (target_files_memory.cpp, src/platform/memory/), whichever the
// program is linked with. The replays and the target kept on real files use
// the disk; the libFuzzer programs of the other targets the memory, so that
// an input costs no system call of a file. Paths are UTF-8.
#ifndef QVR_FUZZ_TARGET_FILES_H
#define QVR_FUZZ_TARGET_FILES_H

#include <stddef.h>

#include <string>

namespace qvrfuzz {

// A new directory for the target's files (tag: a word naming the target),
// and its removal once its files are gone.
std::string TargetDirectory(const char *tag);
void DropTargetDirectory(const std::string &dir);

// Makes `path` a writable file of these bytes; false when that fails.
bool PutFile(const std::string &path, const void *bytes, size_t size);
// The file's bytes into `out`; false when it cannot be read.
bool GetFile(const std::string &path, std::string &out);
// Gives or takes the write permission of the file; false when that fails.
bool SetWritable(const std::string &path, bool writable);
void DropFile(const std::string &path);

}  // namespace qvrfuzz

#endif
