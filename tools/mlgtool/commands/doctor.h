// mlgtool doctor: what a given copy of the library reads, for a host that
// gets 0 from it: which INI file, the language list it makes of it, the
// active language, and whether the MLG file opens and has that language's
// block.
//
// It loads that copy as a host does (dlopen, LoadLibraryW) and asks its own
// exports what they can tell: whether a handle is made, the active
// language's ID (GetActiveLanguage), and, with --mlg, which texts of the
// file the copy finds (SetMLGFile, GetLanguageStringW). What the exports do
// not tell (the INI file's path, the list) comes from the library's own
// rules and readers, linked into the tool from the same sources: the INI
// file is QVRLANG.INI beside the copy's resolved file name
// (ComposeModuleRelativePath), unless an override is in force for that copy,
// which the copy itself shows (on Linux ShowQVRlagIniFile writes it to
// standard error; the DLL shows it only in a message box, so it is read from
// the DLL's shared section, laid out as config/ini_override.h describes);
// the list is read with the library's reader (ReadIniConfig over
// ReadLanguageList). Nothing is written: no language is chosen, no file
// changed.
#ifndef MLGTOOL_COMMANDS_DOCTOR_H
#define MLGTOOL_COMMANDS_DOCTOR_H

#include <string>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct DoctorOptions {
    std::string library;  // the copy of the library: libqvrlangw.so.1, QVRlangW.dll
    std::string mlg;      // the MLG file the host names (optional)
};

// Writes the report to standard output. 0 when a host of that copy gets its
// texts; 1 when the report names why it would get 0; 2 when the copy cannot
// be loaded (ToolError).
int RunDoctor(const DoctorOptions &options, Diagnostics &diagnostics);

void WireDoctor(CommandLine &line);

}  // namespace mlgtool

#endif
