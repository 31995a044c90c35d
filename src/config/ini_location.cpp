#include "config/ini_location.h"

#include "platform/platform.h"

namespace qvrcore {

// The default language lives in the list's own file, since its value is a
// position in that list: one name for both. On Windows "QVRlang.ini" would
// reach the same file; where file names tell case apart it could reach
// another one.
const QvrWChar kLanguageListIniName[] = {'Q', 'V', 'R', 'L', 'A', 'N', 'G', '.', 'I', 'N', 'I', 0};

int ComposeModuleRelativePath(QvrWChar *path, uint32_t capacity, const QvrWChar *moduleFileName,
                              QvrWChar separator, const QvrWChar *fileName) {
    size_t nameLength = WideLength(moduleFileName);
    size_t directoryLength = nameLength;
    for (size_t i = nameLength; i > 0; --i) {
        if (moduleFileName[i - 1] == separator) {
            directoryLength = i - 1;
            break;
        }
    }
    size_t fileLength = WideLength(fileName);
    // directory + separator + file name + terminator, each term bounded by a
    // string in memory, so the sum cannot wrap.
    if (directoryLength + 1 + fileLength + 1 > capacity) return 0;
    size_t k = 0;
    for (size_t i = 0; i < directoryLength; ++i) path[k++] = moduleFileName[i];
    path[k++] = separator;
    for (size_t i = 0; i <= fileLength; ++i) path[k++] = fileName[i];
    return 1;
}

int BuildModuleRelativePath(QvrWChar *path, const QvrWChar *fileName) {
    auto *moduleName = static_cast<QvrWChar *>(PlatGlobalAlloc(kIniPathCapacity * sizeof(QvrWChar)));
    if (moduleName == nullptr) return 0;
    int result = 0;
    if (PlatModuleFileName(PlatModuleHandle(), moduleName, kIniPathCapacity) == 1)
        result = ComposeModuleRelativePath(path, kIniPathCapacity, moduleName, PlatPathSeparator(), fileName);
    PlatGlobalFree(moduleName);
    return result;
}

int ResolveIniPath(QvrWChar *path, const QvrWChar *defaultName) {
    if (ReadIniOverride(path) == 1) return 1;
    return BuildModuleRelativePath(path, defaultName);
}

void ShowIniOverride(void) {
    // Empty unless an override is in force.
    QvrWChar text[kOverridePathCapacity] = {};
    ReadIniOverride(text);
    PlatMessageBox(text, text);
}

}  // namespace qvrcore
