// What the files of the in-memory layer share (memory_files.h): the store of
// files by name. Not part of the core's surface.
#ifndef QVRLANGW_PLATFORM_MEMORY_STORE_H
#define QVRLANGW_PLATFORM_MEMORY_STORE_H

#include <functional>
#include <memory>
#include <string>

// The bytes of one file, shared with the opens that read them; never changed
// once stored (a write stores new bytes).
using MemoryBytes = std::shared_ptr<const std::string>;

// The bytes of the file `path`, or null when there is none. With
// `otherCase`, a missing name is looked for without regard to ASCII case in
// the same directory, the smallest such name first, as the INI files on disk
// are found.
MemoryBytes MemoryStoreRead(const std::string &path, bool otherCase);

// Calls `change` with the file found as MemoryStoreRead(path, true) finds it,
// while no other change runs, and stores what it puts into `out` when it
// returns true. False, with nothing changed, when there is no file, it may
// not be written, or `change` returns false.
bool MemoryStoreChange(const std::string &path,
                       const std::function<bool(const std::string &bytes, std::string &out, bool &write)> &change);

#endif
