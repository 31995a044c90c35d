#include "text_table.h"

#include <map>
#include <set>

#include "csv_io.h"
#include "diag.h"
#include "fileio.h"
#include "mlg_file.h"
#include "mlg_text.h"

namespace mlgtool {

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

std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Position of each language column of the header.
std::vector<size_t> MapColumns(const std::vector<std::string> &names, const std::string &file, size_t line,
                               const IniConfig *ini, size_t &positions) {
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
    positions = ini ? ini->languages.size() : 0;
    for (size_t p : pos) positions = std::max(positions, p + 1);
    std::vector<long> column(positions, -1);
    for (size_t c = 0; c < names.size(); ++c) {
        if (column[pos[c]] >= 0)
            throw ToolError(file, line, "columns \"" + names[column[pos[c]]] + "\" and \"" + names[c] +
                                            "\" are both language position " + std::to_string(pos[c]));
        column[pos[c]] = static_cast<long>(c);
    }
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
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t end = bytes.find_first_of("\r\n", start);
    const std::string header = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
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

enum class ColumnKind { Language, Key, Note, Format, From };

struct Column {
    ColumnKind kind = ColumnKind::Language;
    std::string name;
    size_t position = 0;  // Language and From: the language position
};

bool Digits(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

const TextInfo *InfoOf(const TextTable &table, uint16_t number) {
    auto it = table.info.find(number);
    return it == table.info.end() ? nullptr : &it->second;
}

TextTable ReadCsvSource(const std::string &bytes, const std::string &file, const IniConfig *ini) {
    RefuseWideEncodings(bytes, file);
    CheckSeparator(bytes, file);
    std::vector<CsvRecord> records = ReadCsv(bytes, file);
    if (records.empty()) throw ToolError(file, 0, "empty source: expected a header row \"id,aux,<language>...\"");
    const CsvRecord &header = records.front();
    auto cell = [](const CsvRecord &r, size_t i) { return r.fields[i] ? *r.fields[i] : std::string(); };
    for (size_t i = 0; i < header.fields.size(); ++i) {
        std::u16string ignored;
        size_t bad = 0;
        if (!mlgw::Utf8ToUtf16(cell(header, i), ignored, &bad))
            throw ToolError(file, header.line, "the header row: " + NotUtf8(bad));
    }
    if (header.fields.size() >= 1 && cell(header, 0).compare(0, 3, "\xEF\xBB\xBF") == 0)
        throw ToolError(file, header.line, "the file starts with two byte order marks");
    if (header.fields.size() < 2 || Lower(cell(header, 0)) != "id" || Lower(cell(header, 1)) != "aux")
        throw ToolError(file, header.line, "the header row must start with the columns \"id\" and \"aux\"");

    TextTable table;
    table.file = file;
    std::vector<Column> columns(header.fields.size());
    std::vector<std::string> names;  // language columns
    std::vector<size_t> languageColumn;
    for (size_t i = 2; i < header.fields.size(); ++i) {
        Column &c = columns[i];
        c.name = cell(header, i);
        const std::string lower = Lower(c.name);
        bool *has = nullptr;
        if (lower == "key") c.kind = ColumnKind::Key, has = &table.hasKeys;
        else if (lower == "note") c.kind = ColumnKind::Note, has = &table.hasNotes;
        else if (lower == "format") c.kind = ColumnKind::Format, has = &table.hasFormats;
        else if (c.name.size() > kFromSuffixSize &&
                 c.name.compare(c.name.size() - kFromSuffixSize, kFromSuffixSize, kFromSuffix) == 0)
            c.kind = ColumnKind::From;
        if (has) {
            if (*has) throw ToolError(file, header.line, "two \"" + lower + "\" columns");
            *has = true;
        }
        if (c.kind == ColumnKind::Language) {
            names.push_back(c.name);
            languageColumn.push_back(i);
        }
    }
    size_t positions = 0;
    std::vector<size_t> pos = MapColumns(names, file, header.line, ini, positions);
    table.languages.resize(positions);
    for (size_t c = 0; c < names.size(); ++c) {
        table.languages[pos[c]].name = names[c];
        columns[languageColumn[c]].position = pos[c];
    }
    if (ini)
        for (size_t p = 0; p < ini->languages.size(); ++p) table.languages[p].name = ini->languages[p].name;
    for (Column &c : columns) {
        if (c.kind != ColumnKind::From) continue;
        const std::string target = c.name.substr(0, c.name.size() - kFromSuffixSize);
        size_t found = names.size();
        for (size_t n = 0; n < names.size(); ++n)
            if (names[n] == target) found = n;
        if (found == names.size())
            throw ToolError(file, header.line, "column \"" + c.name + "\" names no language column \"" + target + "\"");
        c.position = pos[found];
        if (c.position == 0)
            throw ToolError(file, header.line, "column \"" + c.name + "\": position 0 is the reference, whose "
                                               "texts are made from nothing");
        if (table.languages[c.position].tracked)
            throw ToolError(file, header.line, "two columns \"" + c.name + "\"");
        table.languages[c.position].tracked = true;
    }

    // Running size of the MLG file, to name the row that takes it to 512 MiB.
    uint64_t size = 8 + 10 * uint64_t{positions};
    std::map<std::string, std::pair<uint16_t, size_t>> keys;  // key -> number, line
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord &row = records[r];
        if (row.fields.size() != header.fields.size())
            throw ToolError(file, row.line, "row has " + std::to_string(row.fields.size()) + " fields, the header " +
                                                std::to_string(header.fields.size()));
        uint16_t id, aux = 0;
        if (!ParseU16(cell(row, 0), id))
            throw ToolError(file, row.line, "text number \"" + cell(row, 0) + "\" is not a number from 0 to 65535");
        if (row.fields[1] && !ParseU16(*row.fields[1], aux))
            throw ToolError(file, row.line, "aux \"" + *row.fields[1] + "\" is not a number from 0 to 65535");
        const std::string number = std::to_string(id);
        auto text = [&](const std::string &utf8, const std::string &column) {
            std::u16string out;
            size_t bad = 0;
            if (!mlgw::Utf8ToUtf16(utf8, out, &bad))
                throw ToolError(file, row.line, "text " + number + " in column \"" + column + "\": " + NotUtf8(bad));
            if (out.size() > mlgw::kMaxTextUnits)
                throw ToolError(file, row.line, "text " + number + " in column \"" + column + "\" has " +
                                                    std::to_string(out.size()) + " UTF-16 code units (at most " +
                                                    std::to_string(mlgw::kMaxTextUnits) + ")");
            return out;
        };
        for (size_t i = 2; i < columns.size(); ++i) {
            const CsvField &f = row.fields[i];
            if (!f) continue;
            const Column &c = columns[i];
            if (c.kind == ColumnKind::Language) {
                TableText t;
                t.aux = aux;
                t.line = row.line;
                t.text = text(*f, c.name);
                size += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{t.text.size()};
                if (size >= mlgw::kMaxFileSize)
                    throw ToolError(file, row.line, std::string("the MLG file reaches ") + kMlgMaxFileSizeText +
                                                        " with this row: " + kMlgRefusedSizeMessage);
                auto inserted = table.languages[c.position].texts.emplace(id, std::move(t));
                if (!inserted.second)
                    throw ToolError(file, row.line, "text number " + number + " appears twice in column \"" + c.name +
                                                        "\" (first on line " +
                                                        std::to_string(inserted.first->second.line) + ")");
                continue;
            }
            if (c.kind == ColumnKind::From) {
                if (!table.languages[c.position].madeFrom.emplace(id, text(*f, c.name)).second)
                    throw ToolError(file, row.line, "text number " + number + " appears twice in column \"" + c.name +
                                                        "\"");
                continue;
            }
            text(*f, c.name);  // valid UTF-8
            TextInfo &info = table.info[id];
            if (info.line && info.line != row.line &&
                ((c.kind == ColumnKind::Key && info.key) || (c.kind == ColumnKind::Note && info.note) ||
                 (c.kind == ColumnKind::Format && info.format)))
                throw ToolError(file, row.line, "text " + number + " has a " + Lower(c.name) + " on line " +
                                                    std::to_string(info.line) + " already");
            info.line = row.line;
            if (c.kind == ColumnKind::Note) {
                if (f->find('\0') != std::string::npos)
                    throw ToolError(file, row.line, "text " + number + ": the note holds a zero byte");
                info.note = *f;
            } else if (c.kind == ColumnKind::Format) {
                std::optional<TextFormat> format = ParseFormatName(*f);
                if (!format)
                    throw ToolError(file, row.line, "text " + number + ": format \"" + *f + "\" is none of printf, "
                                                        "python, brace, strftime, numbered, none");
                info.format = format;
            } else {
                const std::string &key = *f;
                bool control = false;
                for (unsigned char ch : key) control = control || ch < 0x20 || ch == 0x7F;
                if (key.empty() || Digits(key) || control)
                    throw ToolError(file, row.line, "text " + number + ": key \"" + key + "\" is " +
                                                        (key.empty() ? "empty"
                                                         : control   ? "not on one line (control characters)"
                                                                     : "a bare number, which would be taken for a "
                                                                       "text number"));
                auto seen = keys.emplace(key, std::make_pair(id, row.line));
                if (!seen.second && seen.first->second.first != id)
                    throw ToolError(file, row.line, "key \"" + key + "\" of text " + number + " is also that of text " +
                                                        std::to_string(seen.first->second.first) + " (line " +
                                                        std::to_string(seen.first->second.second) + ")");
                info.key = key;
            }
        }
    }
    return table;
}

std::string WriteCsvSource(const TextTable &table, Diagnostics &diagnostics) {
    std::string out;
    std::vector<CsvField> fields{std::string("id"), std::string("aux")};
    if (table.hasKeys) fields.emplace_back(std::string("key"));
    if (table.hasNotes) fields.emplace_back(std::string("note"));
    if (table.hasFormats) fields.emplace_back(std::string("format"));
    auto tracked = [](const TableLanguage &l) { return l.tracked || !l.madeFrom.empty(); };
    for (const TableLanguage &l : table.languages) {
        fields.emplace_back(l.name);
        if (tracked(l)) fields.emplace_back(l.name + kFromSuffix);
    }
    AppendCsvRecord(out, fields);
    std::set<uint16_t> numbers;
    for (const TableLanguage &l : table.languages) {
        for (const auto &t : l.texts) numbers.insert(t.first);
        for (const auto &t : l.madeFrom) numbers.insert(t.first);
    }
    for (const auto &i : table.info) numbers.insert(i.first);
    for (uint16_t n : numbers) {
        fields.assign(2, std::nullopt);
        fields[0] = std::to_string(n);
        const TextInfo *info = InfoOf(table, n);
        if (table.hasKeys) fields.push_back(info ? info->key : std::nullopt);
        if (table.hasNotes) fields.push_back(info ? info->note : std::nullopt);
        if (table.hasFormats)
            fields.push_back(info && info->format ? CsvField(FormatName(*info->format)) : std::nullopt);
        const TableText *first = nullptr;
        auto utf8 = [&](const std::u16string &text, size_t p) {
            size_t replaced = 0;
            std::string s = mlgw::Utf16ToUtf8(text, &replaced);
            if (replaced)
                diagnostics.Warn(table.file, 0, "text " + std::to_string(n) + " in position " + std::to_string(p) +
                                                    " has unpaired surrogates, written as U+FFFD");
            return s;
        };
        for (size_t p = 0; p < table.languages.size(); ++p) {
            const TableLanguage &l = table.languages[p];
            auto it = l.texts.find(n);
            if (it == l.texts.end()) {
                fields.emplace_back(std::nullopt);
            } else {
                if (!first) {
                    first = &it->second;
                } else if (first->aux != it->second.aux) {
                    diagnostics.Warn(table.file, 0, "text " + std::to_string(n) + ": aux " +
                                                        std::to_string(it->second.aux) + " in position " +
                                                        std::to_string(p) + " differs from " +
                                                        std::to_string(first->aux) + "; the CSV keeps " +
                                                        std::to_string(first->aux));
                }
                fields.emplace_back(utf8(it->second.text, p));
            }
            if (!tracked(l)) continue;
            auto from = l.madeFrom.find(n);
            fields.push_back(from == l.madeFrom.end() ? std::nullopt : CsvField(utf8(from->second, p)));
        }
        fields[1] = std::to_string(first ? first->aux : 0);
        AppendCsvRecord(out, fields);
    }
    return out;
}

bool LooksLikeCsvSource(const std::string &b) {
    if (b.compare(0, 2, "\xFF\xFE") == 0 || b.compare(0, 2, "\xFE\xFF") == 0) return true;
    size_t s = b.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (s < b.size() && (b[s] == '\r' || b[s] == '\n')) ++s;  // blank lines, which the reader skips
    const size_t q = s < b.size() && b[s] == '"' ? 1 : 0;
    if (b.size() < s + q + 3 || Lower(b.substr(s + q, 2)) != "id") return false;
    const char next = b[s + q + 2];
    return next == ',' || next == ';' || next == '\t' || next == '"';
}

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
    blocks_ = header.hasBound ? size_t{header.bound} + 1 : 0;
    for (size_t p = 0; p < blocks_ && faults.empty(); ++p) scanner_.Block(static_cast<uint16_t>(p), false, faults);
    if (!faults.empty()) {
        const mlgw::MlgFault &f = faults.front();
        throw ToolError(file, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code +
                                     "] (run \"mlgtool check\" for every fault)");
    }
}

TableLanguage MlgTableReader::Read(size_t p, bool texts, Diagnostics &diagnostics) {
    TableLanguage lang;
    lang.name = ini_ && p < ini_->languages.size() ? ini_->languages[p].name : std::to_string(p);
    std::vector<mlgw::MlgFault> faults;
    mlgw::MlgReadBlock block = scanner_.Block(static_cast<uint16_t>(p), texts, faults);
    for (mlgw::MlgReadRecord &r : block.records) {
        auto inserted = lang.texts.emplace(r.number, TableText{r.aux, std::move(r.text), 0, r.offset});
        if (!inserted.second)
            diagnostics.Warn(file_, 0, "offset " + std::to_string(r.offset) + ": text " + std::to_string(r.number) +
                                           " appears again in position " + std::to_string(p) +
                                           "; the first one is kept");
    }
    return lang;
}

TextTable ReadMlgTable(mlgw::MlgBytes &bytes, const std::string &file, const IniConfig *ini,
                       Diagnostics &diagnostics) {
    MlgTableReader reader(bytes, file, ini);
    TextTable table;
    table.file = file;
    table.languages.resize(reader.Languages());
    for (size_t p = 0; p < table.languages.size(); ++p) table.languages[p] = reader.Read(p, true, diagnostics);
    return table;
}

std::vector<mlgw::MlgBlock> TableToBlocks(TextTable &&table) {
    std::vector<mlgw::MlgBlock> blocks(table.languages.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        std::map<uint16_t, TableText> &texts = table.languages[p].texts;
        blocks[p].records.reserve(texts.size());
        for (auto &t : texts)
            blocks[p].records.push_back(mlgw::MlgRecord{t.second.aux, t.first, std::move(t.second.text), std::nullopt});
        texts.clear();
    }
    return blocks;
}

mlgw::MlgImage ReadMlgImage(const std::string &path) {
    MlgFile file(path);
    if (file.TooLarge()) return TooLargeImage(file.Size());
    return mlgw::ParseMlg(file);
}

TextTable ReadTableFile(const std::string &path, const IniConfig *ini, Diagnostics &diagnostics, bool *isMlg) {
    auto isMagic = [](const uint8_t *b) { return b[0] == kMlgMagic0 && b[1] == kMlgMagic1; };
    if (path != "-") {
        // An MLG file is read a block at a time, not whole.
        MlgFile file(path);
        if (file.Size() >= 2 && isMagic(file.Read(0, 2))) {
            if (isMlg) *isMlg = true;
            if (file.TooLarge()) throw ToolError(path, 0, std::string("file of ") + kMlgMaxFileSizeText + " or more: " + kMlgRefusedSizeMessage);
            return ReadMlgTable(file, path, ini, diagnostics);
        }
    }
    const std::string bytes = ReadWholeFile(path);
    const bool mlg = bytes.size() >= 2 && isMagic(reinterpret_cast<const uint8_t *>(bytes.data()));
    if (isMlg) *isMlg = mlg;
    if (!mlg) return ReadCsvSource(bytes, path, ini);
    if (bytes.size() >= mlgw::kMaxFileSize) throw ToolError(path, 0, std::string("file of ") + kMlgMaxFileSizeText + " or more: " + kMlgRefusedSizeMessage);
    mlgw::MlgMemoryBytes memory(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return ReadMlgTable(memory, path, ini, diagnostics);
}

void WriteTableFile(TextTable &&table, const std::string &path, bool asMlg, Diagnostics &diagnostics) {
    if (!asMlg) {
        WriteFileAtomically(path, WriteCsvSource(table, diagnostics));
        return;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = mlgw::WriteMlg(TableToBlocks(std::move(table)));
    } catch (const mlgw::MlgWriteError &e) {
        throw ToolError(path, 0, e.what());
    }
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

}  // namespace mlgtool
