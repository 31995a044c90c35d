// Texts between mlgtool (UTF-8) and the library's own code, which the tool
// calls for INI files and paths and which takes QvrWChar code units: the
// conversions the commands that call it share.
#ifndef MLGTOOL_LIBRARY_TEXT_H
#define MLGTOOL_LIBRARY_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "QVRlangW.h"
#include "text/utf8.h"

namespace mlgtool {

using LibraryText = std::basic_string<QvrWChar>;

// UTF-8 as the library takes it. kBytes (for paths and keys): bytes that are
// not UTF-8 travel as the codec's byte units, which the POSIX layer turns
// back into the same bytes; kReplace: each becomes U+FFFD.
LibraryText ToLibrary(std::string_view utf8, TextInvalid invalid = TextInvalid::kBytes);

// The library's code units as UTF-8. kReplace (for texts shown in messages):
// an unpaired surrogate becomes U+FFFD; kBytes (for a path the library hands
// back): a byte unit becomes its byte again, and the text stops before any
// other unpaired surrogate.
std::string FromLibrary(const QvrWChar *text, size_t length, TextInvalid invalid = TextInvalid::kReplace);
// The same of a zero-terminated text.
std::string FromLibrary(const QvrWChar *text, TextInvalid invalid = TextInvalid::kReplace);

}  // namespace mlgtool

#endif
