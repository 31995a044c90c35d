// What mlgtool needs of the operating system besides reading and writing
// files (fileio.h): its arguments, paths, its standard streams, with every
// text and path in UTF-8. One implementation of both headers per platform:
// os_posix.cpp, os_win32.cpp; the build picks one.
#ifndef MLGTOOL_OS_H
#define MLGTOOL_OS_H

#include <string>
#include <string_view>
#include <vector>

namespace mlgtool {

// Called first thing in main(): sets the standard streams up (on Windows:
// binary, so that a line end is "\n" as on Linux) and returns the program's
// arguments in UTF-8, argv[0] first. On Windows they come from the wide
// command line, so that any file name reaches the tool; elsewhere they are
// argv as it is.
std::vector<std::string> StartProgram(int argc, char **argv);

// Where the file name starts in `path`: after its last directory separator
// ('/'; on Windows also '\\' and a drive's ':'), 0 when it has none.
size_t FileNameStart(const std::string &path);

// `path` as the library's own file reading takes it (the tool reads INI files
// through the library's code): on Windows made absolute, since the profile
// API looks for a name without a directory in the Windows directory; on POSIX
// as it is.
std::string LibraryFilePath(const std::string &path);

// The directory for temporary files, with its final separator: $TMPDIR (else
// /tmp) on POSIX, GetTempPath on Windows.
std::string TemporaryDirectory();

enum class StandardStream { Output, Error };

// Writes all of `bytes` (UTF-8 text, or a file's bytes) to standard output or
// error. Redirected to a file or a pipe, the bytes go as they are. A Windows
// console gets the text as UTF-16 (WriteConsoleW), so that it shows every
// character its font has whatever its code page. False when the write fails.
bool WriteStandard(StandardStream stream, std::string_view bytes);

}  // namespace mlgtool

#endif
