// What a load leaves in the context (stringsStale is 1, no MLG path, no string
// table, useWideFileOpen as DetectWideFileOpen finds it, in every case):
//   ended before the default was read   list 0/null, activeIndex 0, previousIndex untouched
//   ended after the default was read    list 0/null, activeIndex = previousIndex = default
//   loaded                              n entries,   activeIndex = previousIndex = default
// languagesLoaded is 1 exactly when the list is loaded. AdoptLanguageList is
// the one place that sets this state.
#include "config/language_list.h"

#include <stddef.h>

#include "config/ini_location.h"
#include "config/value_parse.h"
#include "platform/platform.h"

namespace qvrcore {

namespace {

const WideLiteral kError("ERROR");
const WideLiteral kMain("main");
const WideLiteral kNumberLangs("NumberLangs");
const WideLiteral kDefaultLanguage("DefaultLanguage");
const WideLiteral kName("NAME");
const WideLiteral kId("ID");
const WideLiteral kAcp("ACP");

// A batch of reads of one INI file for as long as it lives (PlatIniBatchBegin).
struct IniBatch {
    explicit IniBatch(const QvrWChar *path) { PlatIniBatchBegin(path); }
    ~IniBatch() { PlatIniBatchEnd(); }
    IniBatch(const IniBatch &) = delete;
    IniBatch &operator=(const IniBatch &) = delete;
};

// Reads `key` of `section` into `value` (kIniValueCapacity code units used of
// it). False when the key is absent: the file, section or key missing, or the
// value exactly "ERROR".
bool ReadKey(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key, QvrWChar *value) {
    PlatIniRead(path, section, key, kError.text, value, kIniValueCapacity);
    return WideCompare(value, kError.text) != 0;
}

// Fills entry `position` from its section. kListComplete, or where it
// stopped: a key absent, or the name block not to be had.
LanguageListStop LoadLanguageEntry(const QvrWChar *path, int32_t position, LanguageEntry *entry) {
    QvrWChar section[kIniPathCapacity];
    QvrWChar value[kIniPathCapacity];
    FormatSectionName(position, section);

    if (!ReadKey(path, section, kName.text, value)) return kListNoName;
    StripComment(value);
    size_t length = WideLength(value);
    entry->name = static_cast<QvrWChar *>(PlatGlobalAlloc((length + 2) * sizeof(QvrWChar)));
    if (entry->name == nullptr) return kListNoMemory;
    WideCopy(entry->name, value);

    if (!ReadKey(path, section, kId.text, value)) return kListNoId;
    entry->id = ParseNumberText(value);
    if (!ReadKey(path, section, kAcp.text, value)) return kListNoCodePage;
    entry->codePage = ParseNumberText(value);
    return kListComplete;
}

// Sets the post-load state of `context` (above) from `list`, whose entries
// the context takes over; releases what the context held before.
void AdoptLanguageList(LanguageContext *context, LanguageList *list) {
    ReleaseContext(context);
    context->languageCount = list->count;
    context->languages = list->entries;
    context->languagesLoaded = list->count > 0 ? 1 : 0;
    list->count = 0;
    list->entries = nullptr;
    if (list->defaultRead == 1) {
        context->activeIndex = list->defaultPosition;
        context->previousIndex = list->defaultPosition;
    } else {
        context->activeIndex = 0;
    }
    context->stringsStale = 1;
    context->useWideFileOpen = 0;
    DetectWideFileOpen(context);
}

}  // namespace

void FormatSectionName(int32_t position, QvrWChar *out) {
    const WideLiteral prefix("Lang");
    WideCopy(out, prefix.text);
    QvrWChar digits[12];
    WideFromInt(position, digits);
    QvrWChar *p = out + 4;
    // Zeros after the sign up to a width of three, the sign included, as
    // "%03d" pads.
    const QvrWChar *d = digits;
    size_t width = 3;
    if (*d == '-') {
        *p++ = *d++;
        --width;
    }
    for (size_t n = WideLength(d); n < width; ++n) *p++ = '0';
    WideCopy(p, d);
}

int ReadLanguageList(const QvrWChar *path, uint32_t flags, LanguageList *list) {
    *list = LanguageList{0, nullptr, 0, 0, kListComplete, 0, -1};
    // One reading of the file serves every read of the list.
    IniBatch batch(path);
    QvrWChar value[kIniPathCapacity];
    if (!ReadKey(path, kMain.text, kNumberLangs.text, value)) {
        list->stop = kListNoCount;
        return 0;
    }
    const int32_t count = ParseNumberText(value);
    list->numberLangs = count;
    if (count <= 0) {
        list->stop = kListCountBelowOne;
        return 0;
    }

    if (ReadKey(path, kMain.text, kDefaultLanguage.text, value)) {
        list->defaultRead = 1;
        list->defaultPosition = ParseNumberText(value);
    } else {
        list->stop = kListNoDefault;
        if ((flags & kListReadWithoutDefault) == 0) return 0;
    }

    // The array is obtained for exactly `count` entries; a size that cannot be
    // represented fails like memory that cannot be had.
    if (static_cast<uint64_t>(count) > SIZE_MAX / sizeof(LanguageEntry)) {
        list->stop = kListNoMemory;
        return 0;
    }
    list->entries = static_cast<LanguageEntry *>(PlatGlobalAlloc(static_cast<size_t>(count) * sizeof(LanguageEntry)));
    if (list->entries == nullptr) {
        list->stop = kListNoMemory;
        return 0;
    }
    list->count = count;

    for (int32_t i = 0; i < count; ++i) {
        const LanguageListStop stop = LoadLanguageEntry(path, i, &list->entries[i]);
        if (stop != kListComplete) {
            // Entries past i own nothing yet: free only what was reached, so
            // that a huge count whose array could be had costs no long walk.
            list->count = i + 1;
            FreeListEntries(list);
            list->stop = stop;
            list->failedPosition = i;
            return 0;
        }
    }
    if (list->defaultRead == 1) list->stop = kListComplete;
    return 1;
}

void FreeListEntries(LanguageList *list) {
    if (list->entries != nullptr) {
        for (int32_t i = 0; i < list->count; ++i) PlatGlobalFree(list->entries[i].name);
        PlatGlobalFree(list->entries);
        list->entries = nullptr;
    }
    list->count = 0;
}

int WriteDefaultLanguage(int32_t position) {
    QvrWChar path[kIniPathCapacity];
    if (ResolveIniPath(path, kLanguageListIniName) != 1) return 0;
    QvrWChar number[12];
    WideFromInt(position, number);
    // The key is only ever replaced, never created; a value of exactly
    // "ERROR" reads as a missing key, so it is not replaced either. One access
    // of the file reads and writes it.
    return PlatIniReplace(path, kMain.text, kDefaultLanguage.text, kError.text, number) == 1 ? 1 : 0;
}

int LoadLanguageList(LanguageContext *context) {
    QvrWChar path[kIniPathCapacity];
    LanguageList list{0, nullptr, 0, 0, kListNoCount, 0, -1};
    if (ResolveIniPath(path, kLanguageListIniName) == 1) ReadLanguageList(path, 0, &list);
    AdoptLanguageList(context, &list);
    return context->languagesLoaded;
}

}  // namespace qvrcore
