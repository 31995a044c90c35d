// Where the INI file is: beside the module, or wherever the process-shared
// override says.
#ifndef QVRLANGW_CONFIG_INI_LOCATION_H
#define QVRLANGW_CONFIG_INI_LOCATION_H

#include <stdint.h>

#include "config/ini_override.h"
#include "base/wide.h"

namespace qvrcore {

// Code units of every INI path buffer, terminator included.
constexpr uint32_t kIniPathCapacity = 2048;
static_assert(kIniPathCapacity >= kOverridePathCapacity, "an INI path buffer holds the override");

// Default file name of the INI file, from which the language list and the
// default language both come.
extern const QvrWChar kLanguageListIniName[];   // "QVRLANG.INI"

// `path` (kIniPathCapacity code units) receives the module's directory, the
// separator and `fileName`. 0, with `path` not written, when the module's file
// name cannot be had or does not fit the scratch buffer, or when the composed
// path does not fit `path`.
int BuildModuleRelativePath(QvrWChar *path, const QvrWChar *fileName);

// `path` (kIniPathCapacity code units) receives the override path when one
// is in force (ReadIniOverride), otherwise the module-relative path of
// `defaultName`. 0 as for BuildModuleRelativePath.
int ResolveIniPath(QvrWChar *path, const QvrWChar *defaultName);

// Shows the override path in force, or an empty text, as caption and text of
// the platform's message box.
void ShowIniOverride(void);

// Composes directory-of(`moduleFileName`) + `separator` + `fileName` into
// `path` of `capacity` code units; a name without a separator stays whole as
// the directory. 0, with `path` not written, when it does not fit.
int ComposeModuleRelativePath(QvrWChar *path, uint32_t capacity, const QvrWChar *moduleFileName,
                              QvrWChar separator, const QvrWChar *fileName);

}  // namespace qvrcore

#endif
