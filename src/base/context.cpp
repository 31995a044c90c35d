#include "base/context.h"

#include "platform/platform.h"

namespace qvrcore {

void FreeStringTable(StringEntry *strings, uint32_t count) {
    if (strings == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        if (strings[i].text != nullptr) {
            PlatGlobalFree(strings[i].text);
            strings[i].text = nullptr;
        }
    }
    PlatGlobalFree(strings);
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
    FreeStringTable(context->strings, context->stringCount);
    context->stringCount = 0;
    context->strings = nullptr;
    context->languagesLoaded = 0;
}

void DetectWideFileOpen(LanguageContext *context) {
    if (PlatWideFileOpen() == 1) context->useWideFileOpen = 1;
}

}  // namespace qvrcore
