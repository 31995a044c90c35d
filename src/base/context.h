// The per-thread record behind a handle, and the records it owns.
//
// A context is reached only from the thread that created its handle. It comes
// zero-filled from the local heap; every block it owns comes zero-filled from
// the global heap. Whoever frees a block sets its pointer to null and the
// matching count to 0 at once, so that releasing twice is harmless. A flag
// counts as set only when it holds 1.
#ifndef QVRLANGW_BASE_CONTEXT_H
#define QVRLANGW_BASE_CONTEXT_H

#include <stdint.h>

#include "base/wide.h"
#include "platform/platform.h"

namespace qvrcore {

// The string table: the texts of the active block, found by text number in
// two steps. The number's high byte picks one of 256 pages, its low byte one
// of the page's 256 entries; an entry with a null text is a number without
// one. Pages that hold no text are all the one shared empty page, so that a
// lookup never tests for a missing page; a table has pages of its own only
// for the numbers it holds (for 65,536 texts 256 of them, one entry per
// number; for the numbers 0 and 65,535 two). An entry carries the text's
// length beside its address, so that a lookup knows how much it copies
// before it reaches the text.
//
// The texts lie where the loader read them: the active block's records,
// back to back, in the table's own memory and in further text chunks, each
// text ended by a zero written over the first bytes of the record behind
// it. Where a block holds a number more than once, the first of its records
// in the file is the one its entry names; the later ones stay unreached.

// One text of the table.
struct StringEntry {
    const QvrWChar *text;  // the code units and one zero, in the table's memory; null: no text
    uint16_t aux;       // carried with the text; never consulted
    uint16_t length;    // code units before the text's first zero: what a lookup copies
};

constexpr uint32_t kStringPageBits = 8;
constexpr uint32_t kStringPageSlots = uint32_t(1) << kStringPageBits;
constexpr uint32_t kStringPages = uint32_t(1) << (16 - kStringPageBits);
constexpr uint32_t kMaxTextNumber = 0xFFFF;

// Every entry without a text: the page of every page number that has none.
extern const StringEntry kEmptyStringPage[kStringPageSlots];

struct StringTable {
    // kStringPageSlots entries each: a page of the table's own (global heap)
    // or kEmptyStringPage.
    const StringEntry *pages[kStringPages];
    // Further text chunks (global heap), each starting with the address of
    // the next; or null. The first of the table's texts follow the table, in
    // the same block.
    void *chunks;
};

// The entry of text `number` in `table` (null: no table), or null when the
// table has none: any number above 65535 included.
inline const StringEntry *FindStringEntry(const StringTable *table, uint32_t number) {
    if (table == nullptr || number > kMaxTextNumber) return nullptr;
    const StringEntry *entry = &table->pages[number >> kStringPageBits][number & (kStringPageSlots - 1)];
    return entry->text != nullptr ? entry : nullptr;
}

// One configured language.
struct LanguageEntry {
    QvrWChar *name;       // cleaned "NAME", in a block of its length + 2 code units
    int32_t id;        // "ID": how the host names the language
    int32_t codePage;  // "ACP": the code page of narrow lookups
};

struct LanguageContext {
    int32_t languageCount;     // entries in `languages`; 0 while no list is held
    LanguageEntry *languages;  // null exactly when languageCount is 0
    int32_t activeIndex;       // active position; may lie outside the list
    int32_t previousIndex;     // activeIndex before its last change
    int32_t stringsStale;      // 1: reload the string table before the next lookup
    int32_t mlgPathLength;     // code units of mlgPath; 0 while none is named
    QvrWChar *mlgPath;            // null exactly when mlgPathLength is 0
    uint32_t stringCount;      // text numbers that `strings` finds
    StringTable *strings;      // the loaded table; null when stringCount is 0
    int32_t useWideFileOpen;   // 1: open the MLG file by its wide path
    int32_t languagesLoaded;   // 1: `languages` holds a completely loaded list
};

// Frees everything `context` owns (null: nothing happens). Leaves activeIndex,
// previousIndex, stringsStale and useWideFileOpen as they are.
void ReleaseContext(LanguageContext *context);

// Frees every name and the language array; languages null, languageCount 0.
void FreeLanguageList(LanguageContext *context);

// Frees the table's own pages, its text chunks and the table (null: nothing
// happens). A table whose load stopped half way is freed the same way: its
// pages start as the empty page and its chunk list as null. The caller clears
// its own pointer and count.
void FreeStringTable(StringTable *table);

// Sets useWideFileOpen to 1 when the platform opens files by their wide path
// (PlatWideFileOpen); leaves it unchanged otherwise.
void DetectWideFileOpen(LanguageContext *context);

}  // namespace qvrcore

#endif
