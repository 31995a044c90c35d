// Choosing the active language by its ID.
#include "strings/active_language.h"

#include "config/language_list.h"
#include "base/context.h"

namespace qvrcore {

int32_t ChooseLanguage(LanguageContext *context, int32_t languageId) {
    if (context->languageCount <= 0 || context->languages == nullptr) return 0;
    int32_t position = 0;
    while (position < context->languageCount && context->languages[position].id != languageId) ++position;
    if (position == context->languageCount) return 0;

    context->previousIndex = context->activeIndex;
    context->activeIndex = position;
    // Recorded also when the position was already active; a file that cannot
    // take it does not undo the choice.
    WriteDefaultLanguage(position);
    if (context->activeIndex != context->previousIndex) context->stringsStale = 1;
    return 1;
}

int32_t ReportActiveLanguage(const LanguageContext *context, int32_t *languageId) {
    if (languageId == nullptr) return 0;
    if (context->languages != nullptr && context->activeIndex >= 0 && context->activeIndex < context->languageCount)
        *languageId = context->languages[context->activeIndex].id;
    return 1;
}

}  // namespace qvrcore
