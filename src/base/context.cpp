#include "base/context.h"

#include <string.h>

#include "platform/platform.h"

namespace qvrcore {

const StringEntry kEmptyStringPage[kStringPageSlots] = {};

void FreeStringTable(StringTable *table) {
    if (table == nullptr) return;
    for (const StringEntry *&page : table->pages) {
        if (page != kEmptyStringPage) PlatGlobalFree(const_cast<StringEntry *>(page));
        page = kEmptyStringPage;
    }
    void *chunk = table->chunks;
    while (chunk != nullptr) {
        void *next;
        memcpy(&next, chunk, sizeof next);
        PlatGlobalFree(chunk);
        chunk = next;
    }
    table->chunks = nullptr;
    PlatGlobalFree(table);
}

void FreeLanguageList(LanguageContext *context) {
    if (context->languages != nullptr) {
        for (int32_t i = 0; i < context->languageCount; ++i) {
            if (context->languages[i].name != nullptr) {
                PlatGlobalFree(context->languages[i].name);
                context->languages[i].name = nullptr;
            }
        }
        PlatGlobalFree(context->languages);
        context->languages = nullptr;
    }
    context->languageCount = 0;
}

void ReleaseContext(LanguageContext *context) {
    if (context == nullptr) return;
    FreeLanguageList(context);
    if (context->mlgPath != nullptr) {
        PlatGlobalFree(context->mlgPath);
        context->mlgPath = nullptr;
    }
    context->mlgPathLength = 0;
    FreeStringTable(context->strings);
    context->stringCount = 0;
    context->strings = nullptr;
    context->languagesLoaded = 0;
}

void DetectWideFileOpen(LanguageContext *context) {
    if (PlatWideFileOpen() == 1) context->useWideFileOpen = 1;
}

}  // namespace qvrcore
