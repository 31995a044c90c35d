// The language list of a QVRLANG.INI file, as mlgtool takes it: read by the
// library's own code (ReadLanguageList in src/config/language_list.h, over
// the platform's INI reader and the library's value rules), so that the tool
// sees every file exactly as the library does. Where sections and keys stand,
// for messages, comes from the library's INI reading rules too
// (src/text/ini_text.h, which the POSIX layer reads with).
#ifndef MLGTOOL_INI_FILE_H
#define MLGTOOL_INI_FILE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/ini_text.h"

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
// Where the keys and sections of one INI file stand, by the library's reading
// rules (src/text/ini_text.h): the lines of the tool's messages.
class IniPlaces {
  public:
    explicit IniPlaces(std::string bytes);
    // The line of `key` of `section` (0: absent) and its value as read.
    size_t Key(const std::string &section, const std::string &key, std::string *value = nullptr) const;
    // The line of the section's header (0: absent).
    size_t Section(const std::string &section) const;

  private:
    static std::u16string U16(const std::string &ascii);
    IniText text_;
};

// ReadIniConfig of `path`, or nothing for an empty path (no --ini given).
std::optional<IniConfig> ReadOptionalIni(const std::string &path);

}  // namespace mlgtool

#endif
