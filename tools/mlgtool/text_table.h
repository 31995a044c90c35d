// The string table between its forms: the CSV source, the MLG file and PO.
//
// CSV source: a header row "id,aux,..." then one row per text number. After
// "id" and "aux" the columns may come in any order:
//  - a language column, named by the language's NAME in the INI file or by
//    its position ("0", "1", ...). An empty cell means no text in that
//    language; a quoted empty cell ("") is an empty text.
//  - "key": a stable string key of the text ("menu.file.open",
//    "IDS_MONTH_MAY"). Unique, not a bare number, no control characters.
//    Exports use it as the PO msgctxt of a text without a context.
//  - "context": the gettext context (msgctxt) of the text: what sets its
//    English apart from the same English elsewhere ("abbrev. month"). Many
//    texts may share one; no zero byte. Imports match an entry by its
//    context and its English together.
//  - "note": a note for translators (what the text is for, where it shows);
//    no zero byte.
//  - "format": the placeholder format of the text (placeholders.h: printf,
//    python, brace, strftime, numbered, none); empty: detected.
//  - "accelerator": the character that marks the text's accelerator ("&",
//    "_", "~", or "none"; text_marks.h); empty: the catalog's default ("&"
//    unless check is told otherwise).
//  - "plural": the category of a row of a text with plural forms ("one",
//    "other", "zero", "two", "few", "many"); empty for an ordinary text. A
//    plural text takes the six numbers F ... F+5, one per category at its
//    slot (plural_texts.h); it begins at its "one" row F, which carries its
//    key; a category's row must be at F + its slot, and no other text may
//    have a number in F ... F+5.
//  - "<language>:from", named after a language column other than position
//    0: for each translation in that column, the reference text (position
//    0) it was made from. A translation whose record differs from today's
//    reference text is stale; a quoted empty record ("") says it was made
//    from an earlier reference text that is not known. An empty cell: no
//    record (the translation counts as current). po-import keeps these.
// "key", "context", "note", "format", "accelerator" and "plural" are matched without
// regard to case; a
// language whose NAME is one of them is named by its position. `aux` may be
// empty (0). Numbers are decimal, 0 to 65535.
#ifndef MLGTOOL_TEXT_TABLE_H
#define MLGTOOL_TEXT_TABLE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "diag.h"
#include "ini_file.h"
#include "mlg_reader.h"
#include "mlg_writer.h"
#include "QVRlangW_plural.h"
#include "placeholders.h"
#include "text_column.h"
#include "text_marks.h"

namespace mlgtool {

struct TableLanguage {
    std::string name;  // the CSV column header
    TextColumn texts;  // by number (text_column.h: TableText)
    // The "<name>:from" column: whether the source has one, and its records
    // (number -> the reference text the translation was made from).
    bool tracked = false;
    FromColumn madeFrom;
    // Texts of an MLG file that `build --fill-missing` filled (fallback.h):
    // number -> the position the text came from. Written back with the file.
    std::map<uint16_t, size_t> filled;
};

// What the source says of a text number besides its texts, from the
// optional columns (UTF-8; nothing for an empty cell).
struct TextInfo {
    std::optional<std::string> key, context, note;
    std::optional<TextFormat> format;
    std::optional<char16_t> accelerator;  // text_marks.h; kNoAccelerator: "none"
    std::optional<qvr::PluralCategory> plural;  // the form of a plural text this row is
    size_t line = 0;  // the row that gave it
};

struct TextTable {
    std::string file;                      // where it was read from
    std::vector<TableLanguage> languages;  // by position
    std::map<uint16_t, TextInfo> info;     // only numbers with something in them
    // The source has the column.
    bool hasKeys = false, hasContexts = false, hasNotes = false, hasFormats = false, hasAccelerators = false,
         hasPlurals = false;
};

// The info of `number`, or nullptr.
const TextInfo *InfoOf(const TextTable &table, uint16_t number);

// Which languages' texts a reader keeps: all, or only some (the others keep
// their names and nothing else), so that a command that works on one
// language does not hold the others. Every cell is checked all the same.
struct TableScope {
    bool all = true;
    std::set<size_t> positions;
    bool Keeps(size_t position) const { return all || positions.count(position) != 0; }
    static TableScope Only(std::initializer_list<size_t> positions) {
        TableScope s;
        s.all = false;
        s.positions = positions;
        return s;
    }
};

// Parses a CSV source and maps its columns to positions (by `ini` when
// given). Every error the source can hold is a ToolError naming its line:
// bad numbers, bad UTF-8, a text longer than 65535 code units, a text
// number twice in one language, missing or unknown columns, a key that is
// empty, a bare number, has control characters or belongs to two numbers,
// an unknown format, an unknown plural category, a plural row without its
// "one" row or at the wrong offset, another text inside a plural text's
// numbers, and rows that would make the MLG file 512 MiB or more.
// A file as spreadsheets save it when not asked for UTF-8 CSV is refused
// with the cause: separated by semicolons or tabs, UTF-16 or UTF-32, a
// Windows code page instead of UTF-8.
TextTable ReadCsvSource(const std::string &bytes, const std::string &file, const IniConfig *ini,
                        const TableScope &scope = {});
// ReadCsvSource of the file at `path`, read a piece at a time (the file is
// never held whole); one of kMaxInputFileSize or more (fileio.h) is refused
// by its size, unread.
TextTable ReadCsvSourceFile(const std::string &path, const IniConfig *ini, const TableScope &scope = {});

// The CSV source of a table (canonical form: rows by number; columns "id",
// "aux", then "key", "context", "note", "format", "accelerator", "plural" where the
// table has them, then the
// languages by position, each followed by its ":from" column if tracked). Warns in `diagnostics` of numbers whose aux differs between
// languages (the aux of the lowest position is kept) and of unpaired
// surrogates (written as U+FFFD).
std::string WriteCsvSource(const TextTable &table, Diagnostics &diagnostics);
// The same a piece at a time, each to `sink` as it is made.
using CsvSink = std::function<void(std::string_view piece)>;
void WriteCsvSourceTo(const TextTable &table, Diagnostics &diagnostics, const CsvSink &sink);
// WriteCsvSourceTo into the file at `path`, atomically ("-": standard output).
void WriteCsvFile(const TextTable &table, const std::string &path, Diagnostics &diagnostics);

// The table of a faultless MLG file, read a block at a time (every block
// first without its texts, for the faults). Duplicate numbers in a block:
// the first record is kept, with a warning in `diagnostics`. Column names:
// the INI's NAME when given, else the position. ToolError naming the first
// fault otherwise.
TextTable ReadMlgTable(mlgw::MlgBytes &bytes, const std::string &file, const IniConfig *ini,
                       Diagnostics &diagnostics, const TableScope &scope = {});

// ReadMlgTable a language at a time, for a reader that holds one block at a
// time: the constructor reads every block without its texts and throws the
// ToolError of ReadMlgTable for the first fault; Read gives a position's
// texts (with `texts` false their numbers only, the texts empty). `bytes`
// must outlive the reader.
class MlgTableReader {
  public:
    MlgTableReader(mlgw::MlgBytes &bytes, const std::string &file, const IniConfig *ini);
    size_t Languages() const { return blocks_; }
    // The position's name: its NAME in the INI file, else its number.
    std::string Name(size_t position) const;
    TableLanguage Read(size_t position, bool texts, Diagnostics &diagnostics);

  private:
    mlgw::MlgScanner scanner_;
    std::string file_;
    const IniConfig *ini_;
    size_t blocks_ = 0;
    std::vector<std::map<uint16_t, size_t>> marks_;  // the filled texts the file lists (fallback.h)
};

// The MLG blocks of a table, records sorted by number; the texts move out of
// the table.
std::vector<mlgw::MlgBlock> TableToBlocks(TextTable &&table);

// "column "English" is position 0, ..." for a table read without an INI
// file whose language columns are named other than by position; "" else.
std::string DescribeColumnPlaces(const TextTable &table);

// Whether a file that `check` gets is a CSV source rather than an MLG file,
// even a defective one: it starts with an "id" column (after an optional
// byte order mark and the blank lines that the CSV reader skips), or with
// the byte order mark of UTF-16. `bytes` are the file's first
// kCsvSniffBytes bytes (or all of a shorter file).
constexpr size_t kCsvSniffBytes = 4096;
bool LooksLikeCsvSource(const std::string &bytes);

// Reads a CSV source or an MLG file (told apart by the MLG magic).
TextTable ReadTableFile(const std::string &path, const IniConfig *ini, Diagnostics &diagnostics,
                        bool *isMlg = nullptr, const TableScope &scope = {});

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
