// The MLG file reader. The file holds one block of numbered UTF-16 texts per
// language position; integers are big-endian, text code units little-endian:
//
//   header   0: "QV"   2: 4 bytes never read   6: u16 language bound
//            8: u32 block offset of position a at 8 + 4a
//   block    0: u16 block language (= a)   2: u32 text count   6: records
//   record   0: u16 aux   2: u16 text number   4: u16 length L   6: 2L bytes
#ifndef QVRLANGW_STRINGS_MLG_LOADER_H
#define QVRLANGW_STRINGS_MLG_LOADER_H

#include <stdint.h>

#include "frame/context.h"

// Files this large or larger are refused before any memory is obtained.
constexpr int64_t kMaxMlgFileSize = int64_t(1) << 29;
// Bytes of the converted path on the ANSI route, terminator included.
constexpr uint32_t kAnsiPathCapacity = 2048;

// Loads the block of the context's activeIndex into its string table, sorted
// by text number. 1 on success, and stringsStale becomes 0. A failure before
// the contents are examined leaves the table and stringsStale as they were; a
// failure on the contents leaves an empty table and stringsStale as it was.
int LoadStringTable(LanguageContext *context);

#endif
