// The active language: the work of SetActiveLanguage and GetActiveLanguage on
// the calling thread's context.
#ifndef QVRLANGW_STRINGS_ACTIVE_LANGUAGE_H
#define QVRLANGW_STRINGS_ACTIVE_LANGUAGE_H

#include <stdint.h>

#include "base/context.h"

namespace qvrcore {

// Makes the first entry with ID `languageId` the active position, records it
// as "DefaultLanguage" (a file that cannot take it does not undo the choice)
// and marks the table stale when the position changed. 1; 0 when there is no
// list or no entry has the ID, and then nothing changes.
int32_t ChooseLanguage(LanguageContext *context, int32_t languageId);

// Stores the active entry's ID at *languageId when the active position lies
// within the list. 1 whether or not it stored; 0 for a null languageId.
int32_t ReportActiveLanguage(const LanguageContext *context, int32_t *languageId);

}  // namespace qvrcore

#endif
