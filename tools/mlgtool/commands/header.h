// mlgtool header: a C or C++ header with one constant per keyed text of a
// CSV source (the key's name -> the text number), so that a host names its
// texts instead of writing bare numbers.
//
// A key becomes a name by one rule (KeyName): every run of characters that
// are not ASCII letters, digits or '_' becomes one '_', and the prefix goes
// in front. The name must then start with a letter, hold no "__" and be no
// keyword of C or C++ (names with "__" or a leading '_' belong to the
// compiler); a key that gives no such name is refused with its line, and so
// are two keys that give one name. A plural text has its key on its first
// row, so it gets one constant, its first number.
#ifndef MLGTOOL_COMMANDS_HEADER_H
#define MLGTOOL_COMMANDS_HEADER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "diag.h"
#include "text_table.h"

namespace mlgtool {

enum class HeaderForm { Define, Enum, Constexpr };

struct HeaderOptions {
    std::string source;                  // CSV source
    std::string output;                  // header to write ("-": standard output)
    std::string form = "define";         // define, enum or constexpr
    std::string prefix;                  // put before every name
    std::string nameSpace = "texts";     // constexpr: the namespace ("a::b" nests)
    std::string guard;                   // include guard ("": from the output's file name)
    std::string ini;                     // column names of the source ("": by place)
};

// 0, or ToolError (nothing written): a source that cannot be read, a key that
// gives no name, two keys that give one name, a bad prefix, namespace or guard.
int RunHeader(const HeaderOptions &options, Diagnostics &diagnostics);

// The name of `key` after `prefix` by the rule above, or nothing when the
// result is no name a host can use; `why` then says what is wrong with it.
std::optional<std::string> KeyName(const std::string &key, const std::string &prefix, std::string *why = nullptr);

// `key` with every run of characters that cannot stand in a name as one '_'.
std::string MapKey(const std::string &key);

// Whether `name` is an identifier of C and C++ that a header may define: an
// ASCII letter, then letters, digits and '_', no "__", no keyword.
bool IsUsableIdentifier(const std::string &name, std::string *why = nullptr);

// One constant of a header: a keyed text's name and number.
struct TextName {
    std::string name;
    std::string key;
    uint16_t number = 0;
    size_t line = 0;  // the key's row in the source
};

// Two keys of one table that give one name.
struct KeyCollision {
    std::string name;
    TextName first, second;
};

// The constants of every keyed text that gives a name, by number; the keys
// that give none go to `unnamed` (when given) and collisions to
// `collisions` (when given; of each colliding pair only the first text is
// in the result).
std::vector<TextName> TextNames(const TextTable &table, const std::string &prefix,
                                std::vector<TextName> *unnamed = nullptr,
                                std::vector<KeyCollision> *collisions = nullptr);

// The header's bytes for `names` (the same names always give the same
// bytes): a comment naming `sourceName`, the include guard, the constants.
std::string FormatHeader(const std::vector<TextName> &names, HeaderForm form, const std::string &sourceName,
                         const std::string &guard, const std::string &nameSpace);

// The guard a header written to `path` gets without --guard:
// "QVRTEXTS_" and the file name, upper case, by the rule of KeyName (on
// standard output: the source's file name and ".h").
std::string DefaultGuard(const std::string &path);

void WireHeader(CommandLine &line);

}  // namespace mlgtool

#endif
