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

// One loaded text. The two 16-bit fields are as wide as in the file; sharing
// 32 bits, they keep an entry at 16 bytes on 64-bit builds (12 on 32-bit
// ones), a size the search steps over in one shift.
struct StringEntry {
    QvrWChar *text;      // the code units and one zero, in a block of its own
    uint16_t aux;     // carried with the text; never consulted
    uint16_t length;  // code units before the text's first zero: what a lookup copies
    uint32_t id;      // the text number, 0 to 65535; the key of sort and search
};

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
    uint32_t stringCount;      // entries in `strings`
    StringEntry *strings;      // sorted by id (unsigned); null when stringCount is 0
    int32_t useWideFileOpen;   // 1: open the MLG file by its wide path
    int32_t languagesLoaded;   // 1: `languages` holds a completely loaded list
};

// Frees everything `context` owns (null: nothing happens). Leaves activeIndex,
// previousIndex, stringsStale and useWideFileOpen as they are.
void ReleaseContext(LanguageContext *context);

// Frees every name and the language array; languages null, languageCount 0.
void FreeLanguageList(LanguageContext *context);

// Frees the texts of `count` entries and the array (null: nothing happens).
// The caller clears its own pointer and count.
void FreeStringTable(StringEntry *strings, uint32_t count);

// Sets useWideFileOpen to 1 when the platform opens files by their wide path
// (PlatWideFileOpen); leaves it unchanged otherwise.
void DetectWideFileOpen(LanguageContext *context);

}  // namespace qvrcore

#endif
