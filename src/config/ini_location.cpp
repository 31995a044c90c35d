#include "config/ini_location.h"

#include <string.h>

#include "frame/context.h"
#include "platform/platform.h"

static_assert(sizeof(SharedIniOverride) == kPlatSharedBlockSize, "the shared block holds the override exactly");

const WChar kLanguageListIniName[] = {'Q', 'V', 'R', 'L', 'A', 'N', 'G', '.', 'I', 'N', 'I', 0};
const WChar kDefaultLanguageIniName[] = {'Q', 'V', 'R', 'l', 'a', 'n', 'g', '.', 'i', 'n', 'i', 0};

SharedIniOverride *SharedOverride() { return static_cast<SharedIniOverride *>(PlatSharedBlock()); }

namespace {

// Copies the override path into `out` (kOverridePathCapacity code units). The
// block may be rewritten by another process at any moment: the copy stays
// within its bounds and is terminated at its last code unit whatever it holds.
void CopyOverridePath(const SharedIniOverride *shared, WChar *out) {
    memcpy(out, shared->overridePath, sizeof shared->overridePath);
    out[kOverridePathCapacity - 1] = 0;
}

}  // namespace

int ComposeModuleRelativePath(WChar *path, uint32_t capacity, const WChar *moduleFileName,
                              WChar separator, const WChar *fileName) {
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

int BuildModuleRelativePath(WChar *path, const WChar *fileName) {
    auto *moduleName = static_cast<WChar *>(PlatGlobalAlloc(kIniPathCapacity * sizeof(WChar)));
    if (moduleName == nullptr) return 0;
    int result = 0;
    if (PlatModuleFileName(moduleInstance, moduleName, kIniPathCapacity) == 1)
        result = ComposeModuleRelativePath(path, kIniPathCapacity, moduleName, PlatPathSeparator(), fileName);
    PlatGlobalFree(moduleName);
    return result;
}

int ResolveIniPath(WChar *path, const WChar *defaultName) {
    SharedIniOverride *shared = SharedOverride();
    if (shared->overrideSet == 1) {
        CopyOverridePath(shared, path);
        return 1;
    }
    return BuildModuleRelativePath(path, defaultName);
}

extern "C" int32_t QVRLANGW_CALL ShowQVRlagIniFile(void) {
    WChar text[kOverridePathCapacity] = {};
    SharedIniOverride *shared = SharedOverride();
    if (shared->overrideSet == 1) CopyOverridePath(shared, text);
    PlatMessageBox(text, text);
    return 1;
}
