// The language list of a QVRLANG.INI file, as mlgtool takes it: read by the
// library's own code (ReadLanguageList in src/config/language_list.h, over
// the platform's INI reader and the library's value rules), so that the tool
// sees every file exactly as the library does. A light scan of the file's
// lines of its own only finds where sections and keys stand, for messages.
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
    size_t line = 0;    // line of the section header (0: not found)
};

struct IniConfig {
    std::string file;
    bool hasDefault = false;     // [main] DefaultLanguage present
    int32_t defaultLanguage = 0;
    size_t defaultLine = 0;
    std::vector<IniLanguage> languages;
};

// Reads the language list; ToolError (with the file and, where the scan
// finds one, the line) when the file cannot be read or the library would not
// load the list: NumberLangs absent or not above 0, a section or a key of a
// language absent; also when NumberLangs exceeds the 65536 positions an MLG
// file can hold. A missing DefaultLanguage is reported through hasDefault,
// for `check` to judge.
IniConfig ReadIniConfig(const std::string &path);
// ReadIniConfig of `path`, or nothing for an empty path (no --ini given).
std::optional<IniConfig> ReadOptionalIni(const std::string &path);

// Where sections and keys stand in an INI file, for messages only: lines end
// with CRLF, LF or CR; "[name]" opens a section, "key=..." is a key; names
// match without regard to ASCII case; the first of a name counts. The file
// may be UTF-16 with a byte order mark (either order), or 8-bit.
class IniLineIndex {
  public:
    explicit IniLineIndex(const std::string &bytes);
    // Line of the first header of `section`; 0 when there is none.
    size_t Section(const std::string &section) const;
    // Line of the first `key` under a header of `section`; 0 when none.
    size_t Key(const std::string &section, const std::string &key) const;
    // The text after its '=', blanks trimmed (UTF-8 for a UTF-16 file).
    std::string Value(const std::string &section, const std::string &key) const;

  private:
    struct Entry {
        std::string section, key;  // lower case; key empty for a header
        size_t line;
        std::string value;
    };
    const Entry *Find(const std::string &section, const std::string &key) const;
    std::vector<Entry> entries_;
};

}  // namespace mlgtool

#endif
