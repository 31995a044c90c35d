// CSV in the RFC 4180 form, read through libcsv in strict mode.
//
// Reading: fields are separated by commas, records end with CRLF, LF or CR;
// a field with a comma, a double quote or a line break is enclosed in double
// quotes, and a double quote inside it is doubled. Blanks are part of a field
// (nothing is trimmed). A quote inside an unquoted field, anything but a
// comma or a line end after a closing quote, and a quoted field that is
// still open at the end of the file are errors naming the line. Blank lines
// are skipped. A UTF-8 byte order mark at the start is skipped; a file in
// UTF-16 or UTF-32 (with or without a byte order mark) is an error that
// names its encoding.
//
// An empty field stays apart from a quoted empty one: the first is read as
// nullopt (no value), the second as an empty string.
//
// Writing (the canonical form): a field is quoted only when it must be (a
// comma, a quote, CR or LF inside) and when it is an empty string; a missing
// value is written as nothing; every record ends with CRLF.
#ifndef MLGTOOL_CSV_IO_H
#define MLGTOOL_CSV_IO_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;  // libcsv's

namespace mlgtool {

using CsvField = std::optional<std::string>;

struct CsvRecord {
    size_t line = 0;  // line on which the record starts, from 1
    std::vector<CsvField> fields;
};

// ToolError naming the encoding when `bytes` are UTF-16 or UTF-32.
void RefuseWideEncodings(const std::string &bytes, const std::string &file);

// Parses `bytes`; `file` names the source in errors (ToolError).
std::vector<CsvRecord> ReadCsv(const std::string &bytes, const std::string &file);

// The same parse, fed piece by piece, so that a file need not be held whole:
// each record goes to `take` as soon as it is complete (a ToolError that
// `take` throws ends the parse). Pieces may split lines and fields anywhere.
class CsvStream {
  public:
    using Take = std::function<void(CsvRecord &&record)>;
    struct State;

    explicit CsvStream(const std::string &file);
    ~CsvStream();
    CsvStream(const CsvStream &) = delete;
    CsvStream &operator=(const CsvStream &) = delete;

    void Feed(std::string_view bytes, const Take &take);
    // After the last piece: the record the file ends in without a line end.
    void Finish(const Take &take);

  private:
    void Parse(std::string_view bytes, const Take &take);
    void Hand(const Take &take);

    std::string file_;
    std::string head_;  // the first bytes, until there are three
    std::unique_ptr<State> state_;
    std::unique_ptr<::csv_parser> parser_;
    uint64_t fed_ = 0;
    char last_ = 0;
};

// Appends one record in the canonical form.
void AppendCsvRecord(std::string &out, const std::vector<CsvField> &fields);

}  // namespace mlgtool

#endif
