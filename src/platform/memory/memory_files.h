// Files in memory: a layer that the fuzz build links in place of the POSIX
// layer's files on disk (posix/file.cpp, posix/ini_file.cpp) and of its
// process-shared block (posix/shared.cpp). The rest of the POSIX layer (the
// INI reading and writing of posix/ini.cpp over the text rules, the slots,
// the heaps, the code pages) stays as it is, so a fuzz target reaches the
// same code as a host, minus the system calls of the files: an input then
// costs microseconds instead of the dozens of opens, stats and renames a
// lookup of a refused MLG file or a language choice makes on disk.
//
// A file is a name (the file system's bytes, as PosixPathBytes makes them
// from a UTF-16 path) and its bytes. Opening one takes its bytes as they are
// then, as an open descriptor keeps the file that a rename replaced; a
// rewrite puts new bytes in its place. The shared block is the process's
// own, so that nothing of a fuzz run reaches other processes.
//
// The functions below are the program's side: they put files in place and
// look at them, as a test puts files on disk. Every one may be called from
// any thread.
#ifndef QVRLANGW_PLATFORM_MEMORY_FILES_H
#define QVRLANGW_PLATFORM_MEMORY_FILES_H

#include <stddef.h>

#include <string>

// Makes `path` a file of `size` bytes, writable, in place of any file there.
void MemoryFilePut(const std::string &path, const void *bytes, size_t size);
// The bytes of the file `path` into `out`; false when there is none.
bool MemoryFileGet(const std::string &path, std::string &out);
// Whether the file may be written: a file that may not refuses every write,
// as one without write permission does. False when there is no such file.
bool MemoryFileSetWritable(const std::string &path, bool writable);
// Removes the file `path` (nothing when there is none).
void MemoryFileRemove(const std::string &path);

#endif
