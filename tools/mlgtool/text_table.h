// The string table between its forms: the CSV source, the MLG file and PO.
//
// CSV source: a header row "id,aux,<language>..." then one row per text
// number. A language column is named by the language's NAME in the INI file
// or by its position ("0", "1", ...). An empty cell means no text in that
// language; a quoted empty cell ("") is an empty text. `aux` may be empty
// (0). Numbers are decimal, 0 to 65535.
#ifndef MLGTOOL_TEXT_TABLE_H
#define MLGTOOL_TEXT_TABLE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diag.h"
#include "ini_file.h"
#include "mlg_reader.h"
#include "mlg_writer.h"

namespace mlgtool {

struct TableText {
    uint16_t aux = 0;
    std::u16string text;
    size_t line = 0;      // source line (CSV), 0 when unknown
    uint32_t offset = 0;  // record offset (MLG), 0 when unknown
};

struct TableLanguage {
    std::string name;  // the CSV column header
    std::map<uint16_t, TableText> texts;
};

struct TextTable {
    std::string file;                      // where it was read from
    std::vector<TableLanguage> languages;  // by position
};

// Parses a CSV source and maps its columns to positions (by `ini` when
// given). Every error the source can hold is a ToolError naming its line:
// bad numbers, bad UTF-8, a text longer than 65535 code units, a text
// number twice in one language, missing or unknown columns, and rows that
// would make the MLG file 512 MiB or more.
TextTable ReadCsvSource(const std::string &bytes, const std::string &file, const IniConfig *ini);

// The CSV source of a table (canonical form: rows by number, columns by
// position). Warns in `diagnostics` of numbers whose aux differs between
// languages (the aux of the lowest position is kept) and of unpaired
// surrogates (written as U+FFFD).
std::string WriteCsvSource(const TextTable &table, Diagnostics &diagnostics);

// The table of a faultless MLG file, read a block at a time (every block
// first without its texts, for the faults). Duplicate numbers in a block:
// the first record is kept, with a warning in `diagnostics`. Column names:
// the INI's NAME when given, else the position. ToolError naming the first
// fault otherwise.
TextTable ReadMlgTable(mlgw::MlgBytes &bytes, const std::string &file, const IniConfig *ini,
                       Diagnostics &diagnostics);

// The MLG blocks of a table, records sorted by number; the texts move out of
// the table.
std::vector<mlgw::MlgBlock> TableToBlocks(TextTable &&table);

// Reads a CSV source or an MLG file (told apart by the MLG magic).
TextTable ReadTableFile(const std::string &path, const IniConfig *ini, Diagnostics &diagnostics,
                        bool *isMlg = nullptr);

// Writes a table as CSV or MLG to `path`, atomically; the table is used up.
void WriteTableFile(TextTable &&table, const std::string &path, bool asMlg, Diagnostics &diagnostics);

// Reads an MLG file into an image (a window at a time: the file is never
// held whole); a file of 512 MiB or more gets only its file-too-large fault
// (its contents are never read).
mlgw::MlgImage ReadMlgImage(const std::string &path);

// Parses a decimal 0..65535; false otherwise.
bool ParseU16(const std::string &text, uint16_t &value);

}  // namespace mlgtool

#endif
