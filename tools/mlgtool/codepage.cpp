/*
 * Judges a text by the library's own code page tables: CodePageFind gives the page, or null for an
 * unknown one, and CodePageFirstLoss searches the text.
 */
#include "codepage.h"

#include "codepages/codepages.h"

namespace mlgtool {

bool IsKnownCodePage(int32_t codePage) { return CodePageFind(codePage) != nullptr; }

CodePageResult CheckCodePage(int32_t codePage, std::u16string_view text, size_t *badIndex) {
    const CodePage *page = CodePageFind(codePage);
    if (page == nullptr) return CodePageResult::Unknown;
    const size_t lost = CodePageFirstLoss(page, text.data(), text.size());
    // SIZE_MAX means nothing is lost; *badIndex then stays untouched.
    if (lost == SIZE_MAX) return CodePageResult::Ok;
    if (badIndex != nullptr) *badIndex = lost;
    return CodePageResult::Unrepresentable;
}

}  // namespace mlgtool
