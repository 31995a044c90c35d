/*
 * Turns a CSV source or an MLG file into a TextTable and writes such a table back in either
 * format. ReadTableFile picks the reader by the first two bytes. CSV records pass one by one from
 * CsvStream into SourceReader, where the header row must settle the columns before a row is taken,
 * and the plural check waits for the last row. MLG blocks pass through MlgTableReader, which looks
 * for faults before it hands out texts. A TableScope leaves out the texts of some languages but
 * keeps their positions. Writing an MLG file takes the texts out of the table.
 */
#include "text_table.h"

#include <algorithm>
#include <map>
#include <set>

#include "csv_io.h"
#include "diag.h"
#include "fallback.h"
#include "fileio.h"
#include "mlg_file.h"
#include "mlg_text.h"

namespace mlgtool {

// Takes one to five decimal digits and nothing else, no sign and no blank. The length limit keeps
// v at 99999 or less, so it cannot overflow before the range check; "00007" is 7, while "000007"
// is refused. On failure value is left as it was.
bool ParseU16(const std::string &text, uint16_t &value) {
    if (text.empty() || text.size() > 5) return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 65535) return false;
    value = static_cast<uint16_t>(v);
    return true;
}

namespace {

// Folds ASCII letters only; the bytes of other UTF-8 characters pass through unchanged.
std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Position of each language column of the header.
std::vector<size_t> MapColumns(const std::vector<std::string> &names, const std::string &file, size_t line,
                               const IniConfig *ini, size_t &positions) {
    // With an ini file a column is looked up by language name first and only then as a position
    // number, so a language that is itself named "1" wins over position 1. Without one, a number
    // is the position and another name takes the column's own index: "en", "de" are 0 and 1, while
    // "1", "0" are swapped.
    std::vector<size_t> pos(names.size());
    for (size_t c = 0; c < names.size(); ++c) {
        uint16_t number = 0;
        bool numeric = ParseU16(names[c], number);
        if (ini) {
            size_t found = ini->languages.size();
            for (size_t p = 0; p < ini->languages.size(); ++p)
                if (ini->languages[p].name == names[c]) { found = p; break; }
            if (found == ini->languages.size() && numeric && number < ini->languages.size()) found = number;
            if (found == ini->languages.size())
                throw ToolError(file, line, "column \"" + names[c] + "\" names no language of " + ini->file);
            pos[c] = found;
        } else {
            pos[c] = numeric ? number : c;
        }
    }
    // Starting from the ini file's count makes a language without a column show up as a gap below,
    // even when it is the last one.
    positions = ini ? ini->languages.size() : 0;
    for (size_t p : pos) positions = std::max(positions, p + 1);
    // The inverse of pos: the column at each position, -1 where there is none. It finds two
    // columns at one position here and the gaps in the next loop.
    std::vector<long> column(positions, -1);
    for (size_t c = 0; c < names.size(); ++c) {
        if (column[pos[c]] >= 0)
            throw ToolError(file, line, "columns \"" + names[column[pos[c]]] + "\" and \"" + names[c] +
                                            "\" are both language position " + std::to_string(pos[c]));
        column[pos[c]] = static_cast<long>(c);
    }
    // Positions must run without gaps from 0: columns "0" and "2" give three positions, and
    // position 1 is reported as missing.
    for (size_t p = 0; p < positions; ++p) {
        if (column[p] >= 0) continue;
        std::string what = ini && p < ini->languages.size()
                               ? "language " + std::to_string(p) + " (" + ini->languages[p].name + ") of " + ini->file
                               : "language position " + std::to_string(p);
        throw ToolError(file, line, "missing column for " + what);
    }
    return pos;
}

}  // namespace

namespace {

const char kFromSuffix[] = ":from";
constexpr size_t kFromSuffixSize = sizeof kFromSuffix - 1;

// The first line of a source as a spreadsheet may have saved it: a header
// without commas but with another separator is named as such.
void CheckSeparator(const std::string &bytes, const std::string &file) {
    // A UTF-8 byte order mark is stepped over, so that it does not count as part of the header.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t end = bytes.find_first_of("\r\n", start);
    const std::string header = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // One comma anywhere in the line is enough to pass; a header with neither comma, semicolon nor
    // tab passes too and is left to CheckHeaderStart.
    if (header.find(',') != std::string::npos) return;
    const char *separator = header.find(';') != std::string::npos    ? "semicolons"
                            : header.find('\t') != std::string::npos ? "tabs"
                                                                     : nullptr;
    if (separator)
        throw ToolError(file, 1, std::string("the header row is separated by ") + separator +
                                     ", not commas: mlgtool reads comma-separated CSV (save it as \"CSV UTF-8\" "
                                     "with the comma as field separator)");
}

std::string NotUtf8(size_t bad) {
    return "invalid UTF-8 at byte " + std::to_string(bad) +
           " (the file seems to be in a Windows code page: save it as \"CSV UTF-8\")";
}

// Language is what remains when a header matches no other kind, so a misspelt "notes" column is
// taken for a language.
enum class ColumnKind { Language, Key, Context, Note, Format, Accelerator, Plural, From };

struct Column {
    ColumnKind kind = ColumnKind::Language;
    std::string name;
    size_t position = 0;  // Language and From: the language position
};

// Unlike ParseU16 this has no limit on length or value, so CheckKey also turns down a key such as
// "123456".
bool Digits(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Returns null for a number without a key, context, note or other optional cell. The pointer leads
// into table.info and lasts only as long as that entry.
const TextInfo *InfoOf(const TextTable &table, uint16_t number) {
    auto it = table.info.find(number);
    return it == table.info.end() ? nullptr : &it->second;
}

namespace {

// Makes a field without a value and an empty string look the same. Where the difference matters,
// as for texts, the field itself must be tested. The caller also has to make sure that i is within
// the record.
std::string Cell(const CsvRecord &r, size_t i) { return r.fields[i] ? *r.fields[i] : std::string(); }

// A CSV source read in three steps: the header row (which column is what),
// each row into the table, and the checks of the optional columns' cells.
class SourceReader {
  public:
    // file_ and scope_ are references, so the caller's string and scope have to outlive the
    // reader.
    SourceReader(const std::string &file, const IniConfig *ini, const TableScope &scope)
        : file_(file), ini_(ini), scope_(scope) {
        table_.file = file;
    }
    // Each record of the file: the header first.
    void Take(CsvRecord &&record) {
        if (header_) Row(record);
        else Header(record), header_ = true;
    }

    void Header(const CsvRecord &header);
    void Row(const CsvRecord &row);
    // Call it once, after the last record: it moves the table out. The plural check has to wait
    // until here because the rows of a plural text may come in any order.
    TextTable Table() {
        if (!header_) throw ToolError(file_, 0, "empty source: expected a header row \"id,aux,<language>...\"");
        if (table_.hasPlurals) CheckPluralRows();
        return std::move(table_);
    }

  private:
    void CheckHeaderStart(const CsvRecord &header) const;
    void MapLanguages(size_t line);
    void MapFromColumns(size_t line);
    // The text of a cell, as UTF-16 within the MLG limit.
    std::u16string Text(const std::string &utf8, const std::string &column, size_t line,
                        const std::string &number) const;
    void TakeLanguageText(const Column &c, uint16_t id, uint16_t aux, const std::string &cell, size_t line);
    void TakeInfo(const Column &c, uint16_t id, const std::string &cell, size_t line);
    void CheckKey(const std::string &key, uint16_t id, size_t line);
    void CheckPluralRows() const;

    const std::string &file_;
    const IniConfig *ini_;
    const TableScope &scope_;
    bool header_ = false;
    TextTable table_;
    // The numbers of the columns out of scope, a bit each.
    std::vector<std::vector<uint64_t>> outOfScopeTexts_, outOfScopeFrom_;
    // Marks `n` in the set of `position`; false when it was marked already.
    static bool Seen(std::vector<std::vector<uint64_t>> &sets, size_t position, uint16_t n) {
        // Each position gets 1024 words of 64 bits, 8 KiB, once its first number arrives. Number
        // 130 is bit 2 of word 2.
        if (sets.size() <= position) sets.resize(position + 1);
        std::vector<uint64_t> &set = sets[position];
        if (set.empty()) set.assign(65536 / 64, 0);
        const uint64_t bit = uint64_t{1} << (n & 63);
        if (set[n >> 6] & bit) return false;
        set[n >> 6] |= bit;
        return true;
    }
    // The header's field count, which each row has to match.
    size_t fields_ = 0;
    // Runs parallel to a row's fields. Entries 0 and 1, id and aux, keep the default kind
    // Language, so loops that act on the kind of a row's cells start at 2.
    std::vector<Column> columns_;
    std::vector<std::string> names_;  // language columns
    // Parallel to names_ and pos_: for the nth language column, its index in columns_, its name
    // and its language position.
    std::vector<size_t> languageColumn_;
    std::vector<size_t> pos_;
    // Running size of the MLG file, to name the row that takes it to 512 MiB.
    uint64_t size_ = 0;
    std::map<std::string, std::pair<uint16_t, size_t>> keys_;  // key -> number, line
    // With a plural column: the first row of each number (0: none).
    std::vector<uint32_t> rowLines_;
};

// The encoding of the whole header is checked before the names in it are compared or quoted in
// other messages.
void SourceReader::CheckHeaderStart(const CsvRecord &header) const {
    for (size_t i = 0; i < header.fields.size(); ++i) {
        std::u16string ignored;
        size_t bad = 0;
        if (!mlgw::Utf8ToUtf16(Cell(header, i), ignored, &bad))
            throw ToolError(file_, header.line, "the header row: " + NotUtf8(bad));
    }
    if (header.fields.size() >= 1 && Cell(header, 0).compare(0, 3, "\xEF\xBB\xBF") == 0)
        throw ToolError(file_, header.line, "the file starts with two byte order marks");
    if (header.fields.size() < 2 || Lower(Cell(header, 0)) != "id" || Lower(Cell(header, 1)) != "aux")
        throw ToolError(file_, header.line, "the header row must start with the columns \"id\" and \"aux\"");
}

void SourceReader::Header(const CsvRecord &header) {
    CheckHeaderStart(header);
    fields_ = header.fields.size();
    columns_.resize(fields_);
    for (size_t i = 2; i < fields_; ++i) {
        Column &c = columns_[i];
        c.name = Cell(header, i);
        // Only the fixed names are matched without regard to case. Language names keep theirs, and
        // the ":from" suffix must be in lower case.
        const std::string lower = Lower(c.name);
        // Points to the table's flag for an optional column. The flag tells the writer to give the
        // column out again and doubles here as the mark that the column was seen, so "Key" and
        // "key" together are refused.
        bool *has = nullptr;
        if (lower == "key") c.kind = ColumnKind::Key, has = &table_.hasKeys;
        else if (lower == "context") c.kind = ColumnKind::Context, has = &table_.hasContexts;
        else if (lower == "note") c.kind = ColumnKind::Note, has = &table_.hasNotes;
        else if (lower == "format") c.kind = ColumnKind::Format, has = &table_.hasFormats;
        else if (lower == "accelerator") c.kind = ColumnKind::Accelerator, has = &table_.hasAccelerators;
        else if (lower == "plural") c.kind = ColumnKind::Plural, has = &table_.hasPlurals;
        else if (c.name.size() > kFromSuffixSize &&
                 c.name.compare(c.name.size() - kFromSuffixSize, kFromSuffixSize, kFromSuffix) == 0)
            c.kind = ColumnKind::From;
        if (has) {
            if (*has) throw ToolError(file_, header.line, "two \"" + lower + "\" columns");
            *has = true;
        }
        if (c.kind == ColumnKind::Language) {
            names_.push_back(c.name);
            languageColumn_.push_back(i);
        }
    }
    // The order matters: MapFromColumns looks up positions in pos_, which MapLanguages fills. As
    // both run after the whole header is read, a ":from" column may stand before its language
    // column.
    MapLanguages(header.line);
    MapFromColumns(header.line);
    // The part of the size that does not depend on the rows: with three languages 8 + 30 = 38
    // bytes. TakeLanguageText adds each text to it.
    size_ = 8 + 10 * uint64_t{table_.languages.size()};
}

void SourceReader::MapLanguages(size_t line) {
    size_t positions = 0;
    pos_ = MapColumns(names_, file_, line, ini_, positions);
    table_.languages.resize(positions);
    for (size_t c = 0; c < names_.size(); ++c) {
        table_.languages[pos_[c]].name = names_[c];
        columns_[languageColumn_[c]].position = pos_[c];
    }
    // The ini file's names replace those of the header, since a column may be headed by its
    // position number alone.
    if (ini_)
        for (size_t p = 0; p < ini_->languages.size(); ++p) table_.languages[p].name = ini_->languages[p].name;
}

// Ties each ":from" column to the language column whose name is the part before the suffix,
// compared exactly: "de:from" needs a column "de", not "DE".
void SourceReader::MapFromColumns(size_t line) {
    for (Column &c : columns_) {
        if (c.kind != ColumnKind::From) continue;
        const std::string target = c.name.substr(0, c.name.size() - kFromSuffixSize);
        size_t found = names_.size();
        for (size_t n = 0; n < names_.size(); ++n)
            if (names_[n] == target) found = n;
        if (found == names_.size())
            throw ToolError(file_, line, "column \"" + c.name + "\" names no language column \"" + target + "\"");
        c.position = pos_[found];
        if (c.position == 0)
            throw ToolError(file_, line, "column \"" + c.name + "\": position 0 is the reference, whose texts are "
                                         "made from nothing");
        // tracked serves as the mark for a repeated column and also stays in the table, so that
        // WriteCsvSourceTo writes the column even when none of its cells is filled.
        if (table_.languages[c.position].tracked) throw ToolError(file_, line, "two columns \"" + c.name + "\"");
        table_.languages[c.position].tracked = true;
    }
}

// The limit counts UTF-16 code units, not characters or bytes: a character beyond U+FFFF counts as
// two.
std::u16string SourceReader::Text(const std::string &utf8, const std::string &column, size_t line,
                                  const std::string &number) const {
    std::u16string out;
    size_t bad = 0;
    if (!mlgw::Utf8ToUtf16(utf8, out, &bad))
        throw ToolError(file_, line, "text " + number + " in column \"" + column + "\": " + NotUtf8(bad));
    if (out.size() > mlgw::kMaxTextUnits)
        throw ToolError(file_, line, "text " + number + " in column \"" + column + "\" has " +
                                         std::to_string(out.size()) + " UTF-16 code units (at most " +
                                         std::to_string(mlgw::kMaxTextUnits) + ")");
    return out;
}

void SourceReader::Row(const CsvRecord &row) {
    if (row.fields.size() != fields_)
        throw ToolError(file_, row.line, "row has " + std::to_string(row.fields.size()) + " fields, the header " +
                                             std::to_string(fields_));
    uint16_t id, aux = 0;
    if (!ParseU16(Cell(row, 0), id))
        throw ToolError(file_, row.line, "text number \"" + Cell(row, 0) + "\" is not a number from 0 to 65535");
    // A field without a value leaves aux at 0, but one that holds an empty string is refused, as
    // ParseU16 takes no empty text.
    if (row.fields[1] && !ParseU16(*row.fields[1], aux))
        throw ToolError(file_, row.line, "aux \"" + *row.fields[1] + "\" is not a number from 0 to 65535");
    if (table_.hasPlurals) {
        if (rowLines_.empty()) rowLines_.assign(65536, 0);
        // Keeps the line of the first row of a number. 0 means that there is no row, and
        // CheckPluralRows relies on that to tell which numbers occur; the cap keeps huge line
        // numbers from wrapping round to it.
        if (!rowLines_[id]) rowLines_[id] = static_cast<uint32_t>(std::min<size_t>(row.line, UINT32_MAX));
    }
    for (size_t i = 2; i < columns_.size(); ++i) {
        const CsvField &f = row.fields[i];
        // A field without a value is no text at all, while an empty string is a text of length
        // zero and goes on.
        if (!f) continue;
        const Column &c = columns_[i];
        if (c.kind == ColumnKind::Language) {
            TakeLanguageText(c, id, aux, *f, row.line);
        } else if (c.kind == ColumnKind::From) {
            // The conversion is made for its checks; what gets stored is the UTF-8 of the cell.
            const std::u16string text = Text(*f, c.name, row.line, std::to_string(id));
            // Both branches answer the same question, whether the number was there before: AddUtf8
            // fails for one that the column holds already, and Seen does so for a language whose
            // texts are not kept.
            const bool twice = scope_.Keeps(c.position)
                                   ? !table_.languages[c.position].madeFrom.Store().AddUtf8(id, 0, row.line, 0, *f)
                                   : !Seen(outOfScopeFrom_, c.position, id);
            if (twice)
                throw ToolError(file_, row.line, "text number " + std::to_string(id) + " appears twice in column \"" +
                                                     c.name + "\"");
        } else {
            TakeInfo(c, id, *f, row.line);
        }
    }
}

void SourceReader::TakeLanguageText(const Column &c, uint16_t id, uint16_t aux, const std::string &cell,
                                    size_t line) {
    const std::string number = std::to_string(id);
    const size_t units = Text(cell, c.name, line, number).size();
    // Languages out of scope count as well, so whether a source is refused for its size does not
    // depend on the scope.
    size_ += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{units};
    if (size_ >= mlgw::kMaxFileSize)
        throw ToolError(file_, line, std::string("the MLG file reaches ") + kMlgMaxFileSizeText +
                                         " with this row: " + kMlgRefusedSizeMessage);
    ColumnStore &texts = table_.languages[c.position].texts.Store();
    // Finds repeats only in languages in scope, where the store also knows the first line for the
    // message. The store of any other language stays empty, and Seen catches the repeat below.
    if (texts.Has(id)) {
        throw ToolError(file_, line, "text number " + number + " appears twice in column \"" + c.name +
                                         "\" (first on line " + std::to_string(texts.LineOf(*texts.Find(id))) + ")");
    }
    // Of a language out of scope only the number is kept, to find it twice.
    if (scope_.Keeps(c.position)) texts.AddUtf8(id, aux, line, 0, cell);
    else if (!Seen(outOfScopeTexts_, c.position, id))
        throw ToolError(file_, line, "text number " + number + " appears twice in column \"" + c.name + "\"");
}

// A cell of the key, context, note, format or accelerator column.
void SourceReader::TakeInfo(const Column &c, uint16_t id, const std::string &cell, size_t line) {
    const std::string number = std::to_string(id);
    Text(cell, c.name, line, number);  // valid UTF-8
    // Creates the entry on the first optional cell of a number. Rows with the same number add to
    // it, so one row may give the key and another the note.
    TextInfo &info = table_.info[id];
    // Whether this column has already given a value for the number; a value from another column
    // does not count.
    const bool given = (c.kind == ColumnKind::Key && info.key) || (c.kind == ColumnKind::Context && info.context) ||
                       (c.kind == ColumnKind::Note && info.note) || (c.kind == ColumnKind::Format && info.format) ||
                       (c.kind == ColumnKind::Accelerator && info.accelerator) ||
                       (c.kind == ColumnKind::Plural && info.plural);
    if (info.line && info.line != line && given)
        throw ToolError(file_, line, "text " + number + " has a " + Lower(c.name) + " on line " +
                                         std::to_string(info.line) + " already");
    info.line = line;
    if (c.kind == ColumnKind::Note || c.kind == ColumnKind::Context) {
        // Neither a PO comment nor a msgctxt can hold one.
        if (cell.find('\0') != std::string::npos)
            throw ToolError(file_, line, "text " + number + ": the " + Lower(c.name) + " holds a zero byte");
        (c.kind == ColumnKind::Note ? info.note : info.context) = cell;
    } else if (c.kind == ColumnKind::Accelerator) {
        // An empty string matches no marker and is refused; "none" is the way to say that a text
        // has no accelerator.
        const std::optional<char16_t> marker = ParseAcceleratorName(cell);
        if (!marker)
            throw ToolError(file_, line, "text " + number + ": accelerator \"" + cell + "\" is none of &, _, ~, "
                                         "none");
        info.accelerator = marker;
    } else if (c.kind == ColumnKind::Plural) {
        qvr::PluralCategory category;
        if (cell.empty()) return;  // "" as an empty cell: an ordinary text
        if (!qvr::ParsePluralCategory(cell.data(), cell.size(), &category))
            throw ToolError(file_, line, "text " + number + ": plural category \"" + cell + "\" is none of one, "
                                         "other, zero, two, few, many");
        info.plural = category;
    } else if (c.kind == ColumnKind::Format) {
        std::optional<TextFormat> format = ParseFormatName(cell);
        if (!format)
            throw ToolError(file_, line, "text " + number + ": format \"" + cell + "\" is none of printf, python, "
                                         "brace, strftime, numbered, none");
        info.format = format;
    } else {
        // The checks come first, so a refused key never gets into the table.
        CheckKey(cell, id, line);
        info.key = cell;
    }
}

// The rows of the plural texts (plural_texts.h): each category's row at its
// slot after a "one" row, and no other text within a plural text's numbers.
void SourceReader::CheckPluralRows() const {
    // The category given to a number, or nothing for an ordinary text and for a number without an
    // entry.
    auto categoryOf = [&](size_t n) -> std::optional<qvr::PluralCategory> {
        auto i = table_.info.find(static_cast<uint16_t>(n));
        return i == table_.info.end() ? std::nullopt : i->second.plural;
    };
    auto isOne = [&](size_t n) { return categoryOf(n) == qvr::PluralCategory::one; };
    // The plural text whose numbers hold n, other than one beginning at n.
    auto enclosing = [&](size_t n) -> long {
        // A plural text owns six numbers, its "one" row and the five after it. With "one" at 100,
        // numbers 101 to 105 lie inside and 106 does not. The test against n keeps the subtraction
        // from going below 0.
        for (size_t back = 1; back <= 5 && back <= n; ++back)
            if (isOne(n - back)) return static_cast<long>(n - back);
        return -1;
    };
    auto lineOf = [&](size_t n) { return rowLines_.empty() ? size_t{0} : size_t{rowLines_[n]}; };
    // Goes by number, not by line, so the fault reported is the one with the lowest number. A
    // "one" row inside another plural text throws when it is reached, so for later numbers at most
    // one "one" row can lie within the five before.
    for (size_t n = 0; n < 65536; ++n) {
        if (!lineOf(n)) continue;
        const std::optional<qvr::PluralCategory> c = categoryOf(n);
        const std::string number = std::to_string(n);
        const long outer = enclosing(n);
        const std::string in = outer < 0 ? std::string()
                                         : "plural text " + std::to_string(outer) + " (line " +
                                               std::to_string(lineOf(static_cast<size_t>(outer))) + ")";
        // A text without a category may not use a number inside a plural text, even when that form
        // is not given.
        if (!c) {
            if (outer >= 0)
                throw ToolError(file_, lineOf(n), "text " + number + " lies inside " + in + ", whose numbers " +
                                                      std::to_string(outer) + " to " + std::to_string(outer + 5) +
                                                      " are its forms: give it another number");
            continue;
        }
        // The distance of this form from its "one" row. With "one" at 100, the form of slot 2 has
        // to be text 102.
        const unsigned slot = qvr::PluralSlot(*c);
        const std::string name = std::string("\"") + qvr::PluralCategoryName(*c) + "\"";
        if (*c == qvr::PluralCategory::one) {
            if (outer >= 0)
                throw ToolError(file_, lineOf(n), "plural text " + number + " begins inside " + in + ", whose numbers " +
                                                      std::to_string(outer) + " to " + std::to_string(outer + 5) +
                                                      " are its forms");
            continue;
        }
        // The form is in its place when the number slot before it is a "one" row. Testing slot <=
        // n first keeps the unsigned subtraction from wrapping for small numbers.
        if (slot <= n && isOne(n - slot)) {
            const TextInfo &info = table_.info.at(static_cast<uint16_t>(n));
            if (info.key)
                throw ToolError(file_, lineOf(n), "text " + number + ": the key of a plural text belongs on its "
                                                  "\"one\" row (text " + std::to_string(n - slot) + ")");
            continue;
        }
        // The form lies inside a plural text but at the wrong number: with "one" at 100 and a slot
        // 2 form at 103, the message names text 102 as its place. Without an enclosing text the
        // "one" row itself is what is missing, as reported below.
        if (outer >= 0)
            throw ToolError(file_, lineOf(n), "text " + number + " is the " + name + " form, but the " + name +
                                                  " form of " + in + " is text " + std::to_string(outer + slot) +
                                                  " (its first number + " + std::to_string(slot) + ")");
        throw ToolError(file_, lineOf(n), "text " + number + ": the " + name + " form of a plural text whose \"one\" "
                                              "row (" + (slot <= n ? "text " + std::to_string(n - slot) + ", " : std::string()) +
                                              std::to_string(slot) + " before it) is missing");
    }
}

void SourceReader::CheckKey(const std::string &key, uint16_t id, size_t line) {
    const std::string number = std::to_string(id);
    bool control = false;
    // Looks at bytes, as unsigned values: otherwise the bytes of characters beyond ASCII could be
    // negative and pass for control characters.
    for (unsigned char ch : key) control = control || ch < 0x20 || ch == 0x7F;
    if (key.empty() || Digits(key) || control)
        throw ToolError(file_, line, "text " + number + ": key \"" + key + "\" is " +
                                         (key.empty() ? "empty"
                                          : control   ? "not on one line (control characters)"
                                                      : "a bare number, which would be taken for a text number"));
    // emplace leaves an existing entry alone, so on a clash the message can still name the text
    // and line that had the key first.
    auto seen = keys_.emplace(key, std::make_pair(id, line));
    if (!seen.second && seen.first->second.first != id)
        throw ToolError(file_, line, "key \"" + key + "\" of text " + number + " is also that of text " +
                                         std::to_string(seen.first->second.first) + " (line " +
                                         std::to_string(seen.first->second.second) + ")");
}

}  // namespace

// The encoding and separator checks run on the raw bytes before any parsing, so that their
// specific messages come ahead of the general one about a bad header row.
TextTable ReadCsvSource(const std::string &bytes, const std::string &file, const IniConfig *ini,
                        const TableScope &scope) {
    RefuseWideEncodings(bytes, file);
    CheckSeparator(bytes, file);
    SourceReader reader(file, ini, scope);
    auto take = [&](CsvRecord &&r) { reader.Take(std::move(r)); };
    CsvStream stream(file);
    stream.Feed(bytes, take);
    stream.Finish(take);
    return reader.Table();
}

// Does the same as ReadCsvSource with at most 1 MiB of the file in the buffer at a time. The path
// "-" is read whole instead and handed to that function.
TextTable ReadCsvSourceFile(const std::string &path, const IniConfig *ini, const TableScope &scope) {
    if (path == "-") return ReadCsvSource(ReadInputFile(path, "CSV source"), path, ini, scope);
    InputFile file(path);
    RefuseLargeInput(path, file.Size(), "CSV source");
    // A piece at a time; the first holds what tells a spreadsheet's save.
    constexpr size_t kPiece = size_t{1} << 20;
    // No larger than the file. For an empty file the buffer is empty too and the loop is never
    // entered; Table() then refuses the source because no header came.
    std::string piece(static_cast<size_t>(std::min<uint64_t>(file.Size(), kPiece)), '\0');
    SourceReader reader(path, ini, scope);
    auto take = [&](CsvRecord &&r) { reader.Take(std::move(r)); };
    CsvStream stream(path);
    for (uint64_t at = 0; at < file.Size();) {
        const size_t got = file.ReadAt(at, reinterpret_cast<uint8_t *>(&piece[0]), piece.size());
        // Ends the loop if the file yields fewer bytes than its size promised, where it would
        // otherwise never finish.
        if (got == 0) break;
        const std::string_view bytes(piece.data(), got);
        // The checks look at the start of the file only, so they run on the first piece alone and
        // before it is parsed.
        if (at == 0) {
            RefuseWideEncodings(std::string(bytes), path);
            CheckSeparator(std::string(bytes), path);
        }
        stream.Feed(bytes, take);
        at += got;
    }
    stream.Finish(take);
    return reader.Table();
}

// Hands the CSV to sink piece by piece. The fields of a row are pushed in the very order of the
// header built first: id, aux, the optional columns, then each language with its ":from" column
// right behind it. A change to one order needs the same change to the other, or cells end up under
// the wrong heading.
void WriteCsvSourceTo(const TextTable &table, Diagnostics &diagnostics, const CsvSink &sink) {
    std::string out;
    std::vector<CsvField> fields{std::string("id"), std::string("aux")};
    if (table.hasKeys) fields.emplace_back(std::string("key"));
    if (table.hasContexts) fields.emplace_back(std::string("context"));
    if (table.hasNotes) fields.emplace_back(std::string("note"));
    if (table.hasFormats) fields.emplace_back(std::string("format"));
    if (table.hasAccelerators) fields.emplace_back(std::string("accelerator"));
    if (table.hasPlurals) fields.emplace_back(std::string("plural"));
    // Also true for a table whose flag was never set but which has such texts; otherwise they
    // would be lost in the CSV.
    auto tracked = [](const TableLanguage &l) { return l.tracked || !l.madeFrom.empty(); };
    for (const TableLanguage &l : table.languages) {
        fields.emplace_back(l.name);
        if (tracked(l)) fields.emplace_back(l.name + kFromSuffix);
    }
    AppendCsvRecord(out, fields);
    // The rows' numbers, ascending: as many as the table has texts, not the
    // 65536 there could be.
    std::vector<uint16_t> numbers;
    for (const TableLanguage &l : table.languages) {
        for (const ColumnStore::Entry &e : l.texts.Store().Sorted()) numbers.push_back(e.number);
        for (const ColumnStore::Entry &e : l.madeFrom.Store().Sorted()) numbers.push_back(e.number);
    }
    // A number with nothing but a key or a note gets its row as well. The list has repeats until
    // it is sorted and made unique.
    for (const auto &i : table.info) numbers.push_back(i.first);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (const uint16_t n : numbers) {
        fields.assign(2, std::nullopt);
        fields[0] = std::to_string(n);
        const TextInfo *info = InfoOf(table, n);
        if (table.hasKeys) fields.push_back(info ? info->key : std::nullopt);
        if (table.hasContexts) fields.push_back(info ? info->context : std::nullopt);
        if (table.hasNotes) fields.push_back(info ? info->note : std::nullopt);
        if (table.hasFormats)
            fields.push_back(info && info->format ? CsvField(FormatName(*info->format)) : std::nullopt);
        if (table.hasAccelerators)
            fields.push_back(info && info->accelerator ? CsvField(AcceleratorName(*info->accelerator))
                                                       : std::nullopt);
        if (table.hasPlurals)
            fields.push_back(info && info->plural ? CsvField(std::string(qvr::PluralCategoryName(*info->plural)))
                                                  : std::nullopt);
        // The first language with a text for this number. The CSV has a single aux cell per row
        // while each language's entry has its own aux, so this one decides and later ones that
        // differ only cause a warning.
        const ColumnStore::Entry *first = nullptr;
        // A text as UTF-8: its bytes as the column holds them, or, for one
        // with unpaired surrogates, with U+FFFD in their place.
        auto utf8 = [&](const ColumnStore &column, const ColumnStore::Entry &e, size_t p) {
            std::string_view view;
            // The usual case: the column can give the text's UTF-8 directly, without a conversion.
            if (column.Utf8(e, view)) return std::string(view);
            diagnostics.Warn(table.file, 0, "text " + std::to_string(n) + " in position " + std::to_string(p) +
                                                " has unpaired surrogates, written as U+FFFD");
            return mlgw::Utf16ToUtf8(column.Text(e));
        };
        for (size_t p = 0; p < table.languages.size(); ++p) {
            const TableLanguage &l = table.languages[p];
            const ColumnStore &texts = l.texts.Store();
            const ColumnStore::Entry *e = texts.Find(n);
            if (!e) {
                // A missing text is written as a field without a value, not as an empty string,
                // since Row() would take the latter for a text of length zero.
                fields.emplace_back(std::nullopt);
            } else {
                if (!first) {
                    first = e;
                } else if (first->aux != e->aux) {
                    diagnostics.Warn(table.file, 0, "text " + std::to_string(n) + ": aux " + std::to_string(e->aux) +
                                                        " in position " + std::to_string(p) + " differs from " +
                                                        std::to_string(first->aux) + "; the CSV keeps " +
                                                        std::to_string(first->aux));
                }
                fields.emplace_back(utf8(texts, *e, p));
            }
            if (!tracked(l)) continue;
            const ColumnStore &from = l.madeFrom.Store();
            const ColumnStore::Entry *f = from.Find(n);
            fields.push_back(f ? CsvField(utf8(from, *f, p)) : std::nullopt);
        }
        // Filled in last because it is known only once the languages have been searched; a row
        // without any text gets 0.
        fields[1] = std::to_string(first ? first->aux : 0);
        AppendCsvRecord(out, fields);
        // The buffer is tested between rows, so a piece passes 1 MiB by up to one row and always
        // ends with a whole record.
        if (out.size() >= (size_t{1} << 20)) {
            sink(out);
            out.clear();
        }
    }
    // The remainder; sink must accept an empty piece, which it gets when the last row has just
    // emptied the buffer.
    sink(out);
}

// Collects the pieces in one string, so the whole CSV is held in memory, unlike with WriteCsvFile.
std::string WriteCsvSource(const TextTable &table, Diagnostics &diagnostics) {
    std::string all;
    WriteCsvSourceTo(table, diagnostics, [&](std::string_view piece) { all += piece; });
    return all;
}

void WriteCsvFile(const TextTable &table, const std::string &path, Diagnostics &diagnostics) {
    AtomicFile file(path);
    WriteCsvSourceTo(table, diagnostics, [&](std::string_view piece) { file.Write(piece); });
    // Reached only when every piece has been written; an exception on the way leaves the file
    // uncommitted.
    file.Commit();
}

bool LooksLikeCsvSource(const std::string &b) {
    // UTF-16 byte order marks count as a CSV source, although ReadCsvSource passes such bytes to
    // RefuseWideEncodings first.
    if (b.compare(0, 2, "\xFF\xFE") == 0 || b.compare(0, 2, "\xFE\xFF") == 0) return true;
    size_t s = b.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (s < b.size() && (b[s] == '\r' || b[s] == '\n')) ++s;  // blank lines, which the reader skips
    // 1 when the first name is in quotes, which moves the expected "id" along by one character.
    const size_t q = s < b.size() && b[s] == '"' ? 1 : 0;
    if (b.size() < s + q + 3 || Lower(b.substr(s + q, 2)) != "id") return false;
    const char next = b[s + q + 2];
    // The character after "id" has to end the name, so "idx" does not match. Semicolon and tab are
    // accepted although the reader wants commas, because CheckSeparator then explains what is
    // wrong.
    return next == ',' || next == ';' || next == '\t' || next == '"';
}

// Gives, for example, "en" is position 0, "de" is position 1, with the names in quotes. The result
// is empty when every name is just its own position number, since the list would then say nothing
// new.
std::string DescribeColumnPlaces(const TextTable &table) {
    bool named = false;
    for (size_t p = 0; p < table.languages.size(); ++p) named = named || table.languages[p].name != std::to_string(p);
    if (!named) return "";
    std::string out;
    for (size_t p = 0; p < table.languages.size(); ++p)
        out += std::string(p ? ", " : "") + "\"" + table.languages[p].name + "\" is position " + std::to_string(p);
    return out;
}

MlgTableReader::MlgTableReader(mlgw::MlgBytes &bytes, const std::string &file, const IniConfig *ini)
    : scanner_(bytes), file_(file), ini_(ini) {
    const mlgw::MlgImage &header = scanner_.Header();
    // First every block without its texts, for the faults.
    std::vector<mlgw::MlgFault> faults = header.faults;
    // The bound is the last position, so the count is one more; widening it first keeps the
    // addition from wrapping at the largest bound. Without a bound there are no blocks.
    blocks_ = header.hasBound ? size_t{header.bound} + 1 : 0;
    // Stops at the first block with a fault, as only one fault is reported. A fault of the header
    // means that no block is read at all.
    for (size_t p = 0; p < blocks_ && faults.empty(); ++p) scanner_.Block(static_cast<uint16_t>(p), false, faults);
    if (!faults.empty()) {
        const mlgw::MlgFault &f = faults.front();
        throw ToolError(file, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code +
                                     "] (run \"mlgtool check\" for every fault)");
    }
    // Read only after the header and the blocks have turned out to be without faults.
    marks_ = ReadFillMarks(bytes, header.reserved);
}

// Falls back to the position number, without an ini file or past the end of its languages.
// MapColumns reads such a name back as the same position.
std::string MlgTableReader::Name(size_t p) const {
    return ini_ && p < ini_->languages.size() ? ini_->languages[p].name : std::to_string(p);
}

TableLanguage MlgTableReader::Read(size_t p, bool texts, Diagnostics &diagnostics) {
    TableLanguage lang;
    lang.name = Name(p);
    // There may be marks for fewer positions than there are languages; the rest keep an empty set.
    if (p < marks_.size()) lang.filled = marks_[p];
    // Not looked at afterwards: the constructor has been through every block and would have
    // thrown.
    std::vector<mlgw::MlgFault> faults;
    mlgw::MlgReadBlock block = scanner_.Block(static_cast<uint16_t>(p), texts, faults);
    for (mlgw::MlgReadRecord &r : block.records) {
        // emplace does not replace, so the first text of a number wins. A repeat is only a warning
        // here, while a CSV source with one is refused.
        auto inserted = lang.texts.emplace(r.number, TableText{r.aux, std::move(r.text), 0, r.offset});
        if (!inserted.second)
            diagnostics.Warn(file_, 0, "offset " + std::to_string(r.offset) + ": text " + std::to_string(r.number) +
                                           " appears again in position " + std::to_string(p) +
                                           "; the first one is kept");
    }
    return lang;
}

// The reader's constructor examines all blocks, so a fault in a language out of scope still stops
// the reading.
TextTable ReadMlgTable(mlgw::MlgBytes &bytes, const std::string &file, const IniConfig *ini,
                       Diagnostics &diagnostics, const TableScope &scope) {
    MlgTableReader reader(bytes, file, ini);
    TextTable table;
    table.file = file;
    table.languages.resize(reader.Languages());
    for (size_t p = 0; p < table.languages.size(); ++p) {
        // A language out of scope keeps its place and name but has no texts, so the positions of
        // the others do not shift.
        if (scope.Keeps(p))
            table.languages[p] = reader.Read(p, true, diagnostics);
        else
            table.languages[p].name = reader.Name(p);
    }
    return table;
}

// Block p holds the texts of language p; names and optional columns have no place in the result
// and are dropped.
std::vector<mlgw::MlgBlock> TableToBlocks(TextTable &&table) {
    std::vector<mlgw::MlgBlock> blocks(table.languages.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        TextColumn &texts = table.languages[p].texts;
        blocks[p].records.reserve(texts.size());
        for (auto t : texts)
            blocks[p].records.push_back(mlgw::MlgRecord{t.second.aux, t.first, std::move(t.second.text), std::nullopt});
        // Emptied language by language, so that at most one language is held both in the table and
        // in the blocks.
        texts.clear();
    }
    return blocks;
}

// A file that is too large is not parsed at all; the caller gets an image made for that case
// instead of an exception.
mlgw::MlgImage ReadMlgImage(const std::string &path) {
    MlgFile file(path);
    if (file.TooLarge()) return TooLargeImage(file.Size());
    return mlgw::ParseMlg(file);
}

// The first two bytes decide the format, not the file name. isMlg may be null; otherwise it is set
// before the contents are read, so the caller has it even when the reading throws.
TextTable ReadTableFile(const std::string &path, const IniConfig *ini, Diagnostics &diagnostics, bool *isMlg,
                        const TableScope &scope) {
    auto isMagic = [](const uint8_t *b) { return b[0] == kMlgMagic0 && b[1] == kMlgMagic1; };
    auto tooLarge = [&] {
        return ToolError(path, 0, std::string("file of ") + kMlgMaxFileSizeText + " or more: " + kMlgRefusedSizeMessage);
    };
    if (path != "-") {
        // An MLG file is read a block at a time, a CSV source a piece at a
        // time: neither is held whole.
        MlgFile file(path);
        // The size is tested first, so a file of fewer than two bytes is not asked for its magic
        // bytes and counts as CSV.
        const bool mlg = file.Size() >= 2 && isMagic(file.Read(0, 2));
        if (isMlg) *isMlg = mlg;
        if (!mlg) return ReadCsvSourceFile(path, ini, scope);
        if (file.TooLarge()) throw tooLarge();
        return ReadMlgTable(file, path, ini, diagnostics, scope);
    }
    // For "-" the bytes are read once and kept, since both the test of the format and the reader
    // need them.
    const std::string bytes = ReadInputFile(path, "CSV source");
    const bool mlg = bytes.size() >= 2 && isMagic(reinterpret_cast<const uint8_t *>(bytes.data()));
    if (isMlg) *isMlg = mlg;
    if (!mlg) return ReadCsvSource(bytes, path, ini, scope);
    if (bytes.size() >= mlgw::kMaxFileSize) throw tooLarge();
    mlgw::MlgMemoryBytes memory(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return ReadMlgTable(memory, path, ini, diagnostics, scope);
}

void WriteTableFile(TextTable &&table, const std::string &path, bool asMlg, Diagnostics &diagnostics) {
    if (!asMlg) {
        // The marks in filled are left out of a CSV; the writer gives out only the texts and what
        // they were made from.
        WriteCsvFile(table, path, diagnostics);
        return;
    }
    // The marks of filled texts (fallback.h) go with the texts they mark,
    // while a text is still the one it was filled with (an import may have
    // put a translation in its place); they follow the last block.
    FillPlan filled(table.languages.size());
    // Counts the marks that are kept; at 0 the file gets neither mark bytes nor an offset to them.
    size_t marked = 0;
    for (size_t p = 0; p < table.languages.size(); ++p)
        for (const auto &f : table.languages[p].filled) {
            auto own = table.languages[p].texts.find(f.first);
            // A mark is dropped when its text is gone or when it names a position that the table
            // does not have.
            if (own == table.languages[p].texts.end() || f.second >= table.languages.size()) continue;
            const auto &from = table.languages[f.second].texts;
            auto copied = from.find(f.first);
            // If text 7 of position 2 was filled from position 0 and both are still "Open", the
            // mark stays; once position 2 has another text, it goes. Where the source has no such
            // text there is nothing to compare, and the mark stays as well. All this must happen
            // before the texts are taken out below.
            if (copied == from.end() || copied->second.text == own->second.text) {
                filled[p][f.first].from = f.second;
                ++marked;
            }
        }
    const std::vector<uint8_t> marks = marked ? FillMarkBytes(filled) : std::vector<uint8_t>();
    // A block at a time, from the table's compact texts into the file: the
    // file is never built in memory.
    std::vector<uint64_t> sizes(table.languages.size(), kMlgBlockHeaderSize);
    // The sizes are needed before the first block is written, so they are computed from the texts
    // while the table still has them. They have to agree with the records that the callback below
    // builds from the same columns.
    for (size_t p = 0; p < sizes.size(); ++p) {
        const ColumnStore &column = table.languages[p].texts.Store();
        for (const ColumnStore::Entry &e : column.Sorted())
            sizes[p] += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{column.Text(e).size()};
    }
    // The offset just past the last block: the header, one table entry per language and all the
    // blocks. It is where the marks begin.
    uint64_t blocksEnd = kMlgHeaderSize + kMlgTableEntrySize * uint64_t{sizes.size()};
    for (uint64_t size : sizes) blocksEnd += size;
    AtomicFile file(path);
    std::string buffer;
    auto flush = [&] {
        file.Write(buffer);
        buffer.clear();
    };
    try {
        mlgw::WriteMlgStreamed(
            sizes,
            [&](size_t p) {
                mlgw::MlgBlock block;
                TextColumn &texts = table.languages[p].texts;
                block.records.reserve(texts.size());
                for (auto t : texts)
                    block.records.push_back(mlgw::MlgRecord{t.second.aux, t.first, std::move(t.second.text)});
                // Frees each language as soon as its block is built. The callback can therefore
                // serve a position only once; a second call would get an empty block.
                texts.clear();
                return block;
            },
            [&](const uint8_t *bytes, size_t size) {
                buffer.append(reinterpret_cast<const char *>(bytes), size);
                // Small writes are gathered until the buffer holds 1 MiB.
                if (buffer.size() >= (size_t{1} << 20)) flush();
            },
            marked ? static_cast<uint32_t>(blocksEnd) : 0, marks);
    } catch (const mlgw::MlgWriteError &e) {
        // Gives the writer's error the path of the file. The exception also skips Commit.
        throw ToolError(path, 0, e.what());
    }
    // What is left below 1 MiB has to go out before Commit, or the end of the file would be
    // missing.
    flush();
    file.Commit();
}

}  // namespace mlgtool
