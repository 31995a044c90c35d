// The language list of the INI file and the persisted default language.
#ifndef QVRLANGW_CONFIG_LANGUAGE_LIST_H
#define QVRLANGW_CONFIG_LANGUAGE_LIST_H

#include <stdint.h>

#include "frame/context.h"

// Code units given to every INI read, terminator included.
constexpr uint32_t kIniValueCapacity = 256;

// Releases and resets `context`, then loads the whole list and the default
// position from the INI file. 1 when the list is loaded; 0 when not, and then
// the context holds no list (see the state notes in the source).
int LoadLanguageList(LanguageContext *context);

// Stores the number of "DefaultLanguage" at *position. 0 when the key is
// absent (nothing stored).
int ReadDefaultLanguage(int32_t *position);

// Replaces the value of an existing "DefaultLanguage" by `position` in
// decimal. 0 when the key is absent or the write is refused.
int WriteDefaultLanguage(int32_t position);

// "Lang%03d" of `position` into `out`, which holds at least 16 code units.
void FormatSectionName(int32_t position, WChar *out);

#endif
