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
// The room of the table's first read (fewer bytes for a smaller file): the
// file's start, and then the active block's start, are read into the table's
// own memory. What does not fit goes into further text chunks, each sized by
// what the block's records so far promise for the rest, at least one record.
constexpr uint32_t kMlgReadWindow = 64 * 1024;

// Loads the block of the context's activeIndex into its string table (see
// StringTable), each entry's `length` the code units before its text's first
// zero; of several records with one number, the first in the file is found.
// 1 on success, and stringsStale becomes 0.
//
// The block is read straight into the table's memory and indexed as it
// arrives: one pass, with no copy of the texts beyond the read, and one
// allocation per text chunk and per page of numbers, not per text.
//
// Opening failures leave the table and stringsStale as they were: no path,
// the file cannot be opened, its size cannot be told or is kMlgMaxFileSize or
// more, no memory for the first read, or any read that delivers fewer bytes
// than the file's size promised (the file shrank, or could not be read).
// Content failures leave an empty table and stringsStale as it was: wrong
// magic, a position above the language bound, a block language other than
// the position, any field or text beyond the end of the file, a text count
// that the file cannot hold, no memory for a text chunk or a page.
int LoadStringTable(LanguageContext *context);

}  // namespace qvrcore

#endif
