// mlgtool scan: a host's C and C++ files against its catalog. It reports
//  - names the code uses that the catalog lacks (error "unknown-name"): a
//    constant of the header whose text the source no longer has under that
//    key; a name in the header's namespace (texts::X) that the header does
//    not define; an argument of a lookup that has the form of the header's
//    names (their common prefix, as "IDS_") but is none of them. Where the
//    source has such a key but the header not, the error is "stale-header";
//  - bare numbers passed to the lookups (warning "bare-number"): the text
//    argument of GetLanguageStringW and GetLanguageStringA, and the first
//    argument of the C++ layer's calls .text(), .ansi() and .plural() (also
//    through ->);
//  - texts that no scanned code uses (note "unused-text"): by a constant of
//    the header or by a bare number in a lookup.
//
// The files are read as the compiler's first phases read them: line splices,
// comments (// and /* */), string and character literals with their
// prefixes, raw strings (R"x(...)x"), numbers with digit separators; nothing
// inside a comment or a literal counts. Preprocessor lines are followed
// within each file (#include is not followed): #if, #ifdef, #ifndef, #elif,
// #elifdef, #elifndef, #else, #endif, #define and #undef. A group that is
// not taken is not read. #if evaluates integer expressions of numbers,
// defined X, object-like macros defined in the file or with -D (an
// identifier that is no macro is 0, true and false are 1 and 0) and the C
// operators. What it cannot know, it reads both ways (the group and its
// alternatives are all read): a function-like macro, __has_include and the
// like, a macro defined only in a group it reads both ways, and the names
// that the compiler or the system defines: __cplusplus (defined in C++
// files, .cc .cpp .cxx .c++ .C .hpp .hh .hxx .h++ .ipp .inl .tpp, with an
// unknown value; undefined in .c files; unknown in .h files), _WIN32,
// _WIN64, __linux__, __APPLE__, __unix__, _MSC_VER, __GNUC__, __clang__,
// __MINGW32__, __MINGW64__. -D NAME[=VALUE] defines a name, -U NAME
// undefines one (a known or system name alike). Any other name is not
// defined: #ifdef of it is not taken.
#ifndef MLGTOOL_COMMANDS_SCAN_H
#define MLGTOOL_COMMANDS_SCAN_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "command_line.h"
#include "diag.h"

namespace mlgtool {

struct ScanOptions {
    std::string source;              // CSV source
    std::string header;              // the header of mlgtool header that the code includes
    std::vector<std::string> paths;  // files, and directories searched for C and C++ files
    std::vector<std::string> defines;    // -D NAME[=VALUE]
    std::vector<std::string> undefines;  // -U NAME
    std::string format = "text";     // text or json
};

// 2 when it found errors, 1 warnings only, 0 else (notes do not count), with
// the findings on standard output; ToolError when a file cannot be read.
int RunScan(const ScanOptions &options, Diagnostics &diagnostics);

// ---- The parts, for tests ----------------------------------------------------

// What the preprocessor knows of a name: defined with a value (the tokens of
// its body, as text), defined with a value it cannot know, or perhaps
// defined. Absent from the map: not defined.
struct MacroState {
    enum Kind { Defined, DefinedUnknownValue, Unknown } kind = Defined;
    std::string body;  // Defined: the replacement text
};
using MacroTable = std::map<std::string, MacroState>;

// The macros a file starts with: the system's names (above) by the file's
// name, then -D and -U in that order.
MacroTable InitialMacros(const std::string &fileName, const std::vector<std::string> &defines,
                         const std::vector<std::string> &undefines);

enum class TokenKind { Identifier, Number, String, Char, Punct };

struct CodeToken {
    TokenKind kind = TokenKind::Punct;
    std::string text;
    size_t line = 0;
};

// The tokens of `text` that the compiler reads (comments and the groups that
// are not taken left out; directive lines too, except the bodies of the
// #defines read), and in `defines` the object-like macros the file defines
// whose body is one number (name -> value, line), for reading a header.
std::vector<CodeToken> ReadCode(const std::string &text, MacroTable macros,
                                std::map<std::string, std::pair<uint64_t, size_t>> *defines = nullptr);

// The value of an integer literal (decimal, 0x, 0b, octal; digit separators
// and suffixes), or nothing.
std::optional<uint64_t> IntegerValue(const std::string &literal);

void WireScan(CommandLine &line);

}  // namespace mlgtool

#endif
