// Naming the MLG file and looking texts up.
#include "strings/lookup.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "base/context.h"
#include "platform/platform.h"
#include "strings/mlg_loader.h"

namespace qvrcore {

namespace {

// Reloads a stale table, then finds the number in whatever the load left:
// the new block, an empty table, or the table of an earlier load.
const StringEntry *FindEntry(LanguageContext *context, uint32_t number) {
    if (context->stringsStale == 1) LoadStringTable(context);
    return FindStringEntry(context->strings, number);
}

// The wide copy of `entry` (null: none, 0): its text up to the first zero,
// cut to `capacity` units (none for 0 or less), then a zero. 1.
int32_t CopyEntry(const StringEntry *entry, QvrWChar *buffer, int32_t capacity) {
    if (entry == nullptr) return 0;
    size_t units = entry->length;
    const size_t room = capacity > 0 ? size_t(capacity) : 0;
    if (room < units) units = room;
    buffer[units] = 0;
    memcpy(buffer, entry->text, units * sizeof(QvrWChar));
    return 1;
}

// The wide lookup on a stale table: a function of its own, so that the
// lookup of a loaded table keeps no state across a call.
[[gnu::noinline]] int32_t ReloadAndCopy(LanguageContext *context, uint32_t number, QvrWChar *buffer, int32_t capacity) {
    LoadStringTable(context);
    return CopyEntry(FindStringEntry(context->strings, number), buffer, capacity);
}

}  // namespace

int32_t RecordMlgPath(LanguageContext *context, const QvrWChar *path) {
    if (path == nullptr) return 0;
    const size_t length = WideLength(path);
    if (length == 0) return 0;
    // The recorded length is a signed 32-bit count.
    if (length > size_t(INT32_MAX) - 1) return 0;
    if (int32_t(length) == context->mlgPathLength && context->mlgPath != nullptr &&
        WideCompare(path, context->mlgPath) == 0)
        return 1;

    context->stringsStale = 1;
    if (context->mlgPath != nullptr) {
        PlatGlobalFree(context->mlgPath);
        context->mlgPath = nullptr;
    }
    context->mlgPathLength = 0;
    auto *copy = static_cast<QvrWChar *>(PlatGlobalAlloc((length + 1) * sizeof(QvrWChar)));
    if (copy == nullptr) return 0;
    WideCopy(copy, path);
    context->mlgPath = copy;
    context->mlgPathLength = int32_t(length);
    return 1;
}

int32_t LookupTextW(LanguageContext *context, uint32_t number, QvrWChar *buffer, int32_t capacity) {
    if (buffer == nullptr) return 0;
    if (context->stringsStale == 1) return ReloadAndCopy(context, number, buffer, capacity);
    return CopyEntry(FindStringEntry(context->strings, number), buffer, capacity);
}

int32_t LookupTextA(LanguageContext *context, uint32_t number, char *buffer, int32_t bufferSize) {
    if (context->languages == nullptr) return 0;
    if (context->activeIndex < 0 || context->activeIndex >= context->languageCount) return 0;
    const int32_t codePage = context->languages[context->activeIndex].codePage;
    // A null buffer is no room: only a size of 0, which writes nothing, goes on.
    if (bufferSize < 0 || (buffer == nullptr && bufferSize != 0)) return 0;

    const StringEntry *entry = FindEntry(context, number);
    if (entry == nullptr) return 0;
    // What the wide lookup with capacity bufferSize would give, converted
    // straight from the table: at most bufferSize code units of the text.
    const size_t units = entry->length < uint32_t(bufferSize) ? entry->length : uint32_t(bufferSize);
    PlatWideToCodePage(codePage, entry->text, units, buffer, bufferSize);
    return 1;
}

}  // namespace qvrcore
