// The language list of a QVRLANG.INI file, as mlgtool reads it.
//
// This is a small reader of the tool's own, made to agree with how the
// library takes the same file:
//  - Encoding: UTF-16LE with a byte order mark, UTF-8 with or without one;
//    a file without a mark that is not valid UTF-8 is read as Windows-1252.
//  - Lines end with CRLF, LF or CR. Each line is trimmed. "[name]" opens a
//    section (the name runs to the last ']' and is trimmed); "key=value"
//    sets a key (key and value trimmed, one pair of matching quotes around
//    the value removed); lines starting with ';' and all others are ignored.
//    Section and key names match without regard to ASCII case; the first
//    section of a name and the first key of a name in it count.
//  - A value of exactly "ERROR" counts as absent, and a value is cut to 255
//    UTF-16 code units before it is cleaned, as the library reads it.
//  - NAME: cut at the first "//", runs of blanks (space, tab, double quote)
//    collapsed into one space, one space dropped at each end.
//  - Numbers (NumberLangs, DefaultLanguage, ID, ACP): cleaned the same way;
//    with "0x" or "0X" in the text the digits after it are hexadecimal (the
//    last eight count; any other character makes it 0; both prefixes make 0);
//    otherwise a decimal number with an optional sign, read up to the first
//    non-digit.
// The list is [main] NumberLangs and sections Lang000, Lang001, ...
// ("Lang%03d"), each with NAME, ID and ACP.
#ifndef MLGTOOL_INI_FILE_H
#define MLGTOOL_INI_FILE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mlgtool {

struct IniLanguage {
    std::string name;   // UTF-8
    int32_t id = 0;
    int32_t codePage = 0;
    size_t line = 0;    // line of the section header
};

struct IniConfig {
    std::string file;
    bool hasDefault = false;     // [main] DefaultLanguage present
    int32_t defaultLanguage = 0;
    size_t defaultLine = 0;
    std::vector<IniLanguage> languages;
};

// Reads the language list; ToolError (with the file and, where there is
// one, the line) when the library would not load it: NumberLangs absent or
// not above 0, a section or a key of a language absent. A missing
// DefaultLanguage is reported through hasDefault, for `check` to judge.
IniConfig ReadIniConfig(const std::string &path);
// ReadIniConfig of `path`, or nothing for an empty path (no --ini given).
std::optional<IniConfig> ReadOptionalIni(const std::string &path);
IniConfig ParseIniConfig(const std::string &bytes, const std::string &file);

// The value cleaning and number reading described above, on UTF-8 text.
std::string CleanIniName(const std::string &value);
int32_t ParseIniNumber(const std::string &value);

}  // namespace mlgtool

#endif
