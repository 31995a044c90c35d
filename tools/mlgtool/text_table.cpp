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
        uint16_t number;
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

TextTable ReadCsvSource(const std::string &bytes, const std::string &file, const IniConfig *ini) {
    std::vector<CsvRecord> records = ReadCsv(bytes, file);
    if (records.empty()) throw ToolError(file, 0, "empty source: expected a header row \"id,aux,<language>...\"");
    const CsvRecord &header = records.front();
    auto cell = [](const CsvRecord &r, size_t i) { return r.fields[i] ? *r.fields[i] : std::string(); };
    if (header.fields.size() < 2 || Lower(cell(header, 0)) != "id" || Lower(cell(header, 1)) != "aux")
        throw ToolError(file, header.line, "the header row must start with the columns \"id\" and \"aux\"");
    std::vector<std::string> names;
    for (size_t i = 2; i < header.fields.size(); ++i) names.push_back(cell(header, i));
    size_t positions = 0;
    std::vector<size_t> pos = MapColumns(names, file, header.line, ini, positions);

    TextTable table;
    table.file = file;
    table.languages.resize(positions);
    for (size_t c = 0; c < names.size(); ++c) table.languages[pos[c]].name = names[c];
    if (ini)
        for (size_t p = 0; p < ini->languages.size(); ++p) table.languages[p].name = ini->languages[p].name;

    // Running size of the MLG file, to name the row that takes it to 512 MiB.
    uint64_t size = 8 + 10 * uint64_t{positions};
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
        for (size_t c = 0; c < names.size(); ++c) {
            const CsvField &f = row.fields[c + 2];
            if (!f) continue;
            TableText t;
            t.aux = aux;
            t.line = row.line;
            size_t bad = 0;
            if (!mlgw::Utf8ToUtf16(*f, t.text, &bad))
                throw ToolError(file, row.line, "text " + std::to_string(id) + " in column \"" + names[c] +
                                                    "\": invalid UTF-8 at byte " + std::to_string(bad));
            if (t.text.size() > mlgw::kMaxTextUnits)
                throw ToolError(file, row.line, "text " + std::to_string(id) + " in column \"" + names[c] +
                                                    "\" has " + std::to_string(t.text.size()) +
                                                    " UTF-16 code units (at most " +
                                                    std::to_string(mlgw::kMaxTextUnits) + ")");
            size += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{t.text.size()};
            if (size >= mlgw::kMaxFileSize)
                throw ToolError(file, row.line, std::string("the MLG file reaches ") + kMlgMaxFileSizeText +
                                                    " with this row: " + kMlgRefusedSizeMessage);
            auto inserted = table.languages[pos[c]].texts.emplace(id, std::move(t));
            if (!inserted.second)
                throw ToolError(file, row.line, "text number " + std::to_string(id) + " appears twice in column \"" +
                                                    names[c] + "\" (first on line " +
                                                    std::to_string(inserted.first->second.line) + ")");
        }
    }
    return table;
}

std::string WriteCsvSource(const TextTable &table, Diagnostics &diagnostics) {
    std::string out;
    std::vector<CsvField> fields{std::string("id"), std::string("aux")};
    for (const TableLanguage &l : table.languages) fields.emplace_back(l.name);
    AppendCsvRecord(out, fields);
    std::set<uint16_t> numbers;
    for (const TableLanguage &l : table.languages)
        for (const auto &t : l.texts) numbers.insert(t.first);
    for (uint16_t n : numbers) {
        fields.assign(2, std::nullopt);
        fields[0] = std::to_string(n);
        const TableText *first = nullptr;
        for (size_t p = 0; p < table.languages.size(); ++p) {
            auto it = table.languages[p].texts.find(n);
            if (it == table.languages[p].texts.end()) {
                fields.emplace_back(std::nullopt);
                continue;
            }
            if (!first) {
                first = &it->second;
            } else if (first->aux != it->second.aux) {
                diagnostics.Warn(table.file, 0, "text " + std::to_string(n) + ": aux " + std::to_string(it->second.aux) +
                                        " in position " + std::to_string(p) + " differs from " +
                                        std::to_string(first->aux) + "; the CSV keeps " + std::to_string(first->aux));
            }
            size_t replaced = 0;
            fields.emplace_back(mlgw::Utf16ToUtf8(it->second.text, &replaced));
            if (replaced)
                diagnostics.Warn(table.file, 0, "text " + std::to_string(n) + " in position " + std::to_string(p) +
                                        " has unpaired surrogates, written as U+FFFD");
        }
        fields[1] = std::to_string(first ? first->aux : 0);
        AppendCsvRecord(out, fields);
    }
    return out;
}

TextTable ReadMlgTable(mlgw::MlgBytes &bytes, const std::string &file, const IniConfig *ini,
                       Diagnostics &diagnostics) {
    mlgw::MlgScanner scanner(bytes);
    const mlgw::MlgImage &header = scanner.Header();
    // First every block without its texts, for the faults; then block by
    // block into the table.
    std::vector<mlgw::MlgFault> faults = header.faults;
    const size_t blocks = header.hasBound ? size_t{header.bound} + 1 : 0;
    for (size_t p = 0; p < blocks && faults.empty(); ++p) scanner.Block(static_cast<uint16_t>(p), false, faults);
    if (!faults.empty()) {
        const mlgw::MlgFault &f = faults.front();
        throw ToolError(file, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code +
                                     "] (run \"mlgtool check\" for every fault)");
    }
    TextTable table;
    table.file = file;
    table.languages.resize(blocks);
    for (size_t p = 0; p < blocks; ++p) {
        TableLanguage &lang = table.languages[p];
        lang.name = ini && p < ini->languages.size() ? ini->languages[p].name : std::to_string(p);
        mlgw::MlgReadBlock block = scanner.Block(static_cast<uint16_t>(p), true, faults);
        for (mlgw::MlgReadRecord &r : block.records) {
            auto inserted = lang.texts.emplace(r.number, TableText{r.aux, std::move(r.text), 0, r.offset});
            if (!inserted.second)
                diagnostics.Warn(file, 0, "offset " + std::to_string(r.offset) + ": text " + std::to_string(r.number) +
                                              " appears again in position " + std::to_string(p) +
                                              "; the first one is kept");
        }
    }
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
