// What the files of the POSIX layer give each other. Not part of the core's
// surface.
#ifndef QVRLANGW_PLATFORM_POSIX_LAYER_H
#define QVRLANGW_PLATFORM_POSIX_LAYER_H

#include <stddef.h>

#include <string>
#include <type_traits>

#include "platform/platform.h"

// The code unit of the text rules (src/text, src/codepages) is the core's
// here, so texts pass between them and the layer without conversion.
static_assert(std::is_same<QvrWChar, char16_t>::value, "QvrWChar is char16_t on POSIX");

// ---- Module entry ---------------------------------------------------------------
// Notes this module's resolved file name and its base address, the handle
// that PlatModuleHandle answers, when the library loads, while the working
// directory is the one a relative name of it was given against.
void PosixModuleNote();
// Attach to the process-shared block when the library loads, detach when it
// unloads.
void PosixSharedAttach();
void PosixSharedDetach();
// Frees what the slots took from the heap. Only the unload calls it.
void PosixSlotsDetach();

// ---- File names -----------------------------------------------------------------
// Longest path accepted, in UTF-16 code units.
constexpr size_t kPosixMaxPathUnits = 32768;
// The file system's bytes for the zero-terminated UTF-16 `path`: its UTF-8,
// where the unpaired surrogates U+DC80-U+DCFF stand for the bytes 0x80-0xFF
// that a name read from the system held outside UTF-8 (TextInvalid::kBytes
// of src/text/utf8.h), so that such a name reaches its file. False for an
// empty path, one of more than kPosixMaxPathUnits units, and one that holds
// another unpaired surrogate.
bool PosixPathBytes(const QvrWChar *path, std::string &out);

// ---- Module file ----------------------------------------------------------------
// The file name of the module that holds `address` (the program itself when
// the code is linked into it), resolved to an absolute path without symbolic
// links where the file system allows, as the file system's bytes; for this
// module the name resolved when it was loaded (PosixModuleNote). False when
// it cannot be had.
bool PosixModulePath(const void *address, std::string &out);

#endif
