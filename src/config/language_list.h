// The language list of the INI file and the persisted default language.
#ifndef QVRLANGW_CONFIG_LANGUAGE_LIST_H
#define QVRLANGW_CONFIG_LANGUAGE_LIST_H

#include <stdint.h>

#include "base/context.h"

namespace qvrcore {

// Code units given to every INI read, terminator included.
constexpr uint32_t kIniValueCapacity = 256;

// Where a language list load stopped.
enum LanguageListStop : int32_t {
    kListComplete = 0,   // every entry loaded
    kListNoCount,        // "NumberLangs" absent
    kListCountBelowOne,  // "NumberLangs" reads as 0 or less
    kListNoDefault,      // "DefaultLanguage" absent
    kListNoMemory,       // the array (failedPosition -1) or a name block could not be had
    kListNoName,         // a key of entry failedPosition absent
    kListNoId,
    kListNoCodePage,
};

// A language list as an INI file gives it, held by no handle.
struct LanguageList {
    int32_t count;             // entries in `entries`; 0 while none are held
    LanguageEntry *entries;    // from the global heap; null exactly when count is 0
    int32_t defaultRead;       // 1: "DefaultLanguage" was read into defaultPosition
    int32_t defaultPosition;
    LanguageListStop stop;     // where the load stopped
    int32_t numberLangs;       // "NumberLangs" as read; 0 when absent
    int32_t failedPosition;    // the entry the load stopped at; -1 when none
};

// Reads the entries from a file that has no "DefaultLanguage" all the same.
constexpr uint32_t kListReadWithoutDefault = 1;

// Loads the list of the INI file `path` into `list` (whatever it held is
// overwritten, not freed): "NumberLangs", then "DefaultLanguage", then "NAME",
// "ID" and "ACP" of each section "Lang000", "Lang001", ... up to
// NumberLangs - 1, all from one reading of the file. The first key absent
// ends the load; so does a missing default, unless `flags` holds
// kListReadWithoutDefault. Names are cleaned with StripComment, numbers read
// with ParseNumberText. 1 when every entry loaded; 0 otherwise, and then the
// list holds no entries and `stop` says why.
int ReadLanguageList(const QvrWChar *path, uint32_t flags, LanguageList *list);

// Frees the entries of `list`: entries null, count 0.
void FreeListEntries(LanguageList *list);

// Loads the list for `context` from the INI file in force (ResolveIniPath)
// and leaves the context in its post-load state (see the notes in the
// source). 1 when the list is loaded; 0 when not, and then the context holds
// no list.
int LoadLanguageList(LanguageContext *context);

// Replaces the value of an existing "DefaultLanguage" of the INI file in
// force by `position` in decimal, reading and writing the file once; writes
// nothing when it holds that already. 0 when the key is absent or the write
// is refused.
int WriteDefaultLanguage(int32_t position);

// "Lang%03d" of `position` into `out`, which holds at least 16 code units.
void FormatSectionName(int32_t position, QvrWChar *out);

}  // namespace qvrcore

#endif
