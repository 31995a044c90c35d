// INI files on disk for the POSIX layer (see ini_file.cpp for the rules of
// names, links and locking). Paths are the file system's bytes.
#ifndef QVRLANGW_PLATFORM_POSIX_INI_FILE_H
#define QVRLANGW_PLATFORM_POSIX_INI_FILE_H

#include <functional>
#include <string>

#include "text/ini_text.h"

// Reads the whole INI file `path` (or its match of other case) into `bytes`,
// under the file's shared lock (or without it, once the wait for it ran
// out). False when there is no regular file to read, it is larger than
// kIniMaxBytes, or reading fails.
bool PosixIniLoad(const std::string &path, std::string &bytes);

// What a rewrite does with the file's contents: the change into `splice`.
using IniRewrite = std::function<IniEdit(const IniText &text, IniSplice &splice)>;

// Changes the INI file `path` as `edit` says, holding the file's exclusive
// lock from the read to the last write. True when the file holds what `edit`
// made of it (kUnchanged writes nothing); false when there is no file, it
// may not be written (no write permission bit at all counts as read-only for
// root too), its lock was not had in time, `edit` refuses or finds no key,
// or the write fails. The file is then as it was.
bool PosixIniRewrite(const std::string &path, const IniRewrite &edit);

#endif
