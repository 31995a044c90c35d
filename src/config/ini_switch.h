// Switching every process to another INI file: the work of
// SetInitQVRlagIniFileW on the calling thread's context.
#ifndef QVRLANGW_CONFIG_INI_SWITCH_H
#define QVRLANGW_CONFIG_INI_SWITCH_H

#include <stdint.h>

#include "base/context.h"

namespace qvrcore {

// Makes `path` (not null) the shared override and reloads the context's
// language list from it. 1 when the list loaded; 0 when not, and then the
// override is cleared again. A path the shared block cannot hold whole
// answers 0 before anything changes.
int32_t SwitchIniFile(LanguageContext *context, const QvrWChar *path);

}  // namespace qvrcore

#endif
