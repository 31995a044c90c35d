// Windows code pages through glibc's iconv.
#ifndef MLGTOOL_CODEPAGE_H
#define MLGTOOL_CODEPAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mlgtool {

// iconv's name for a Windows code page number, or nullptr for one the table
// does not know: the ANSI code pages 874, 932, 936, 949, 950 and 1250-1258,
// the OEM pages 437, 850 and 866, UTF-8 (65001), US-ASCII (20127), KOI8-R
// (20866), KOI8-U (21866), EUC-JP (20932), EUC-KR (51949), GB18030 (54936)
// and ISO 8859-1 to -16 (28591-28606, no -12).
const char *IconvCodePageName(int32_t codePage);

enum class CodePageResult { Ok, Unrepresentable, Unknown };

// Whether `text` converts to `codePage` without loss. For Unrepresentable,
// *badIndex is the index of the first code unit that does not convert.
CodePageResult CheckCodePage(int32_t codePage, std::u16string_view text, size_t *badIndex);

}  // namespace mlgtool

#endif
