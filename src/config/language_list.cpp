// What a load leaves behind (stringsStale is 1, no MLG path, no string table
// in every case):
//   ended before the default was read   list 0/null, activeIndex 0, previousIndex untouched
//   ended after the default was read    list 0/null, activeIndex = previousIndex = default
//   loaded                              n entries,   activeIndex = previousIndex = default
#include "config/language_list.h"

#include <stddef.h>

#include "config/ini_location.h"
#include "config/value_parse.h"
#include "platform/platform.h"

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
    explicit IniBatch(const WChar *path) { PlatIniBatchBegin(path); }
    ~IniBatch() { PlatIniBatchEnd(); }
    IniBatch(const IniBatch &) = delete;
    IniBatch &operator=(const IniBatch &) = delete;
};

// Reads `key` of `section` into `value` (kIniValueCapacity code units used of
// it). False when the key is absent: the file, section or key missing, or the
// value exactly "ERROR".
bool ReadKey(const WChar *path, const WChar *section, const WChar *key, WChar *value) {
    PlatIniRead(path, section, key, kError.text, value, kIniValueCapacity);
    return WideCompare(value, kError.text) != 0;
}

// Fills entry `position` from its section. False when a key is absent or the
// name block cannot be had.
bool LoadLanguageEntry(const WChar *path, int32_t position, LanguageEntry *entry) {
    WChar section[kIniPathCapacity];
    WChar value[kIniPathCapacity];
    FormatSectionName(position, section);

    if (!ReadKey(path, section, kName.text, value)) return false;
    StripComment(value);
    size_t length = WideLength(value);
    entry->name = static_cast<WChar *>(PlatGlobalAlloc((length + 2) * sizeof(WChar)));
    if (entry->name == nullptr) return false;
    WideCopy(entry->name, value);

    if (!ReadKey(path, section, kId.text, value)) return false;
    entry->id = ParseNumberText(value);
    if (!ReadKey(path, section, kAcp.text, value)) return false;
    entry->codePage = ParseNumberText(value);
    return true;
}

}  // namespace

void FormatSectionName(int32_t position, WChar *out) {
    const WideLiteral prefix("Lang");
    WideCopy(out, prefix.text);
    WChar digits[12];
    WideFromInt(position, digits);
    WChar *p = out + 4;
    // Zeros after the sign up to a width of three, the sign included, as
    // "%03d" pads.
    const WChar *d = digits;
    size_t width = 3;
    if (*d == '-') {
        *p++ = *d++;
        --width;
    }
    for (size_t n = WideLength(d); n < width; ++n) *p++ = '0';
    WideCopy(p, d);
}

int ReadDefaultLanguage(int32_t *position) {
    WChar path[kIniPathCapacity];
    WChar value[kIniPathCapacity];
    if (ResolveIniPath(path, kDefaultLanguageIniName) != 1) return 0;
    if (!ReadKey(path, kMain.text, kDefaultLanguage.text, value)) return 0;
    *position = ParseNumberText(value);
    return 1;
}

int WriteDefaultLanguage(int32_t position) {
    WChar path[kIniPathCapacity];
    WChar value[kIniPathCapacity];
    if (ResolveIniPath(path, kDefaultLanguageIniName) != 1) return 0;
    // The key is only ever replaced, never created.
    if (!ReadKey(path, kMain.text, kDefaultLanguage.text, value)) return 0;
    WChar number[12];
    WideFromInt(position, number);
    return PlatIniWrite(path, kMain.text, kDefaultLanguage.text, number) == 1 ? 1 : 0;
}

int LoadLanguageList(LanguageContext *context) {
    ReleaseContext(context);
    context->useWideFileOpen = 0;
    context->languageCount = 0;
    context->activeIndex = 0;
    context->mlgPathLength = 0;
    context->stringCount = 0;
    context->languages = nullptr;
    context->mlgPath = nullptr;
    context->strings = nullptr;
    context->stringsStale = 1;
    DetectWideFileOpen(context);

    WChar path[kIniPathCapacity];
    WChar value[kIniPathCapacity];
    if (ResolveIniPath(path, kLanguageListIniName) != 1) return 0;
    // One reading of the file serves every read of the load.
    IniBatch batch(path);
    if (!ReadKey(path, kMain.text, kNumberLangs.text, value)) return 0;
    int32_t count = ParseNumberText(value);
    if (count <= 0) return 0;

    int32_t defaultPosition = 0;
    if (ReadDefaultLanguage(&defaultPosition) != 1) return 0;
    context->activeIndex = defaultPosition;
    context->previousIndex = defaultPosition;

    // The array is obtained for exactly `count` entries; a size that cannot be
    // represented fails like memory that cannot be had.
    if (static_cast<uint64_t>(count) > SIZE_MAX / sizeof(LanguageEntry)) return 0;
    context->languages =
        static_cast<LanguageEntry *>(PlatGlobalAlloc(static_cast<size_t>(count) * sizeof(LanguageEntry)));
    if (context->languages == nullptr) return 0;
    context->languageCount = count;

    for (int32_t i = 0; i < count; ++i) {
        if (!LoadLanguageEntry(path, i, &context->languages[i])) {
            // Entries past i own nothing yet: free only what was reached, so
            // that a huge count whose array could be had costs no long walk.
            context->languageCount = i + 1;
            FreeLanguageList(context);
            return 0;
        }
    }
    context->languagesLoaded = 1;
    return 1;
}
