// Windows code pages as the library converts them: the tables and rules of
// src/codepages, so that what `check` says of a text in a code page is what
// GetLanguageStringA gives, on Windows and elsewhere.
#ifndef MLGTOOL_CODEPAGE_H
#define MLGTOOL_CODEPAGE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mlgtool {

// Whether the library converts narrow lookups in `codePage`: the table code
// pages of the reference system, 42, 65000, 65001, and 0 to 3 as those of a
// Western installation.
bool IsKnownCodePage(int32_t codePage);

enum class CodePageResult { Ok, Unrepresentable, Unknown };

// Whether `text` comes out of a narrow lookup in `codePage` whole: bytes that
// read back as the text. For Unrepresentable, *badIndex is the index of the
// first code unit that does not (it became the default char or a best-fit
// substitute; in code page 42, the whole text comes out empty).
CodePageResult CheckCodePage(int32_t codePage, std::u16string_view text, size_t *badIndex);

}  // namespace mlgtool

#endif
