/*
 * Turns CSV bytes into records through libcsv's callbacks, and writes records back. Feed holds
 * back the first three bytes to drop a byte order mark, then Parse gives libcsv one line at a
 * time; OnField and OnRecord gather fields and finished records in the State, and Hand passes
 * those on once libcsv has returned. Finish has to follow the last piece: it ends a last record
 * without a line end and finds an unclosed quote. The stream does not look for wide encodings
 * itself; ReadCsv does so before feeding it.
 */
#include "csv_io.h"

#include <algorithm>
#include <csv.h>

#include "diag.h"

namespace mlgtool {

namespace {

// Tells libcsv that no byte is a blank. Its default would strip spaces and tabs around unquoted
// fields and let them stand after a closing quote.
int NoSpace(unsigned char) { return 0; }

}  // namespace

struct CsvStream::State {
    std::vector<CsvRecord> done;  // records complete, not yet handed out
    CsvRecord current;
    size_t line = 1;            // line of the segment being fed
    size_t nextRecordLine = 1;  // first line after the last record's end
};

namespace {

void OnField(void *data, size_t size, void *user) {
    CsvStream::State &st = *static_cast<CsvStream::State *>(user);
    if (st.current.fields.empty()) {
        // The field ended on st.line; it started as many lines earlier as it
        // holds LF characters.
        size_t breaks = data ? static_cast<size_t>(std::count(static_cast<const char *>(data),
                                                              static_cast<const char *>(data) + size, '\n'))
                             : 0;
        st.current.line = st.line - breaks;
    }
    if (data)
        st.current.fields.emplace_back(std::string(static_cast<const char *>(data), size));
    else
        st.current.fields.emplace_back(std::nullopt);
}

void OnRecord(int, void *user) {
    CsvStream::State &st = *static_cast<CsvStream::State *>(user);
    st.done.push_back(std::move(st.current));
    st.current = CsvRecord{};
    st.nextRecordLine = st.line + 1;
}

// The encoding of a file that is not UTF-8 by its first bytes, or nullptr.
const char *WideEncodingOf(const std::string &b) {
    // The four-byte marks are tested first, because FF FE 00 00 also begins with the UTF-16LE
    // mark. The length 4 keeps the zero bytes, at which a plain literal would end.
    if (b.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0) return "UTF-32LE (it starts with the byte order mark FF FE 00 00)";
    if (b.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0) return "UTF-32BE (it starts with the byte order mark 00 00 FE FF)";
    if (b.compare(0, 2, "\xFF\xFE") == 0) return "UTF-16LE (it starts with the byte order mark FF FE)";
    if (b.compare(0, 2, "\xFE\xFF") == 0) return "UTF-16BE (it starts with the byte order mark FE FF)";
    if (b.size() >= 4 && b[0] != 0 && b[1] == 0 && b[3] == 0) return "UTF-16LE (every other byte is zero)";
    if (b.size() >= 4 && b[0] == 0 && b[2] == 0 && b[1] != 0) return "UTF-16BE (every other byte is zero)";
    return nullptr;
}

}  // namespace

void RefuseWideEncodings(const std::string &bytes, const std::string &file) {
    if (const char *wide = WideEncodingOf(bytes))
        throw ToolError(file, 0, std::string("the file is ") + wide + "; mlgtool reads UTF-8: save it as \"CSV UTF-8\"");
}

CsvStream::CsvStream(const std::string &file) : file_(file), state_(new State), parser_(new ::csv_parser) {
    if (csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL) != 0)
        throw ToolError(file, 0, "cannot start the CSV parser");
    csv_set_space_func(parser_.get(), NoSpace);
}

CsvStream::~CsvStream() { csv_free(parser_.get()); }

void CsvStream::Hand(const Take &take) {
    // Outside libcsv's frames, which a thrown error must not cross.
    std::vector<CsvRecord> done;
    done.swap(state_->done);
    for (CsvRecord &r : done) take(std::move(r));
}

void CsvStream::Feed(std::string_view bytes, const Take &take) {
    // The first three bytes together, to tell a byte order mark however the
    // pieces are cut.
    if (fed_ < 3) {
        // For the pieces EF and BB BF 61, the first call keeps one byte and returns; the second
        // has four, drops three and parses "a".
        head_.append(bytes.data(), bytes.size());
        fed_ += bytes.size();
        if (!bytes.empty()) last_ = bytes.back();
        if (head_.size() < 3) return;
        std::string head;
        head.swap(head_);
        Parse(std::string_view(head).substr(head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0), take);
        return;
    }
    fed_ += bytes.size();
    if (!bytes.empty()) last_ = bytes.back();
    Parse(bytes, take);
}

void CsvStream::Parse(std::string_view bytes, const Take &take) {
    State &st = *state_;
    size_t pos = 0;
    // Fed one line at a time, so that st.line is the line of every byte the
    // callbacks see.
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        size_t fed = csv_parse(parser_.get(), bytes.data() + pos, end - pos, OnField, OnRecord, &st);
        if (fed != end - pos) {
            int err = csv_error(parser_.get());
            if (err != CSV_EPARSE) throw ToolError(file_, st.line, csv_strerror(err));
            // libcsv returns how many bytes it took before the one it refuses, so this is that
            // byte. A quote right after a closing quote would be read as a doubled one, so a
            // refused quote stands in an unquoted field.
            const char c = bytes[pos + fed];
            throw ToolError(file_, st.line,
                            c == '"' ? "double quote inside an unquoted field (quote the whole field and "
                                       "double the quote)"
                                     : "text after the closing quote of a field");
        }
        if (end > 0 && bytes[end - 1] == '\n') ++st.line;
        pos = end;
        Hand(take);
    }
}

void CsvStream::Finish(const Take &take) {
    State &st = *state_;
    if (!head_.empty()) {
        std::string head;
        head.swap(head_);
        Parse(head, take);  // shorter than a byte order mark
    }
    // The count has moved past a final LF: after "a\nb\n" it is 3, and goes back to 2, the line of
    // the last byte.
    if (fed_ == 0 || last_ == '\n') --st.line;
    if (csv_fini(parser_.get(), OnField, OnRecord, &st) != 0) {
        // The open field never reached OnField. If it is the first of its record, the record has
        // no line yet, and the line after the last finished record is named.
        size_t start = st.current.fields.empty() ? st.nextRecordLine : st.current.line;
        throw ToolError(file_, start, "quoted field not closed before the end of the file");
    }
    Hand(take);
}

std::vector<CsvRecord> ReadCsv(const std::string &bytes, const std::string &file) {
    RefuseWideEncodings(bytes, file);
    std::vector<CsvRecord> records;
    auto take = [&](CsvRecord &&r) { records.push_back(std::move(r)); };
    CsvStream stream(file);
    stream.Feed(bytes, take);
    stream.Finish(take);
    return records;
}

void AppendCsvRecord(std::string &out, const std::vector<CsvField> &fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        if (!fields[i]) continue;
        const std::string &f = *fields[i];
        // The values a, nullopt, an empty string and x"y come out as a,,"","x""y" so that reading
        // them back gives the same four fields.
        if (!f.empty() && f.find_first_of(",\"\r\n") == std::string::npos) {
            out += f;
            continue;
        }
        out += '"';
        for (char c : f) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

}  // namespace mlgtool
