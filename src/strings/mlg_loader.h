// The MLG file reader. The format is drawn in strings/mlg_format.h.
//
// A load reads the file's header, the one offset table entry of the active
// position and that position's block, nothing else: its cost follows the
// block, not the file.
#ifndef QVRLANGW_STRINGS_MLG_LOADER_H
#define QVRLANGW_STRINGS_MLG_LOADER_H

#include <stdint.h>

#include "base/context.h"

namespace qvrcore {

// Bytes of the converted path on the ANSI route, terminator included.
constexpr uint32_t kAnsiPathCapacity = 2048;
// The loader reads the file through one window of at most this many bytes
// (fewer for a smaller file); a text longer than the window is read straight
// into its own block.
constexpr uint32_t kMlgReadWindow = 32 * 1024;

// Loads the block of the context's activeIndex into its string table, sorted
// by text number, each entry's `length` the code units before its text's
// first zero. 1 on success, and stringsStale becomes 0.
//
// Opening failures leave the table and stringsStale as they were: no path,
// the file cannot be opened, its size cannot be told or is kMlgMaxFileSize or
// more, no memory for the read window, or any read that delivers fewer bytes
// than the file's size promised (the file shrank, or could not be read).
// Content failures leave an empty table and stringsStale as it was: wrong
// magic, a position above the language bound, a block language other than
// the position, any field or text beyond the end of the file, a text count
// that the file cannot hold, no memory for the array or a text.
int LoadStringTable(LanguageContext *context);

}  // namespace qvrcore

#endif
