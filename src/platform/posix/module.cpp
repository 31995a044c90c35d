// The module's own file: the shared object that holds this code, found with
// dladdr, not the host executable (unless the code is linked into it).
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_layer.h"
#include "platform/posix/posix_text.h"

bool PosixModulePath(const void *address, std::string &out) {
    Dl_info info;
    std::string name;
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != 0) {
        name = info.dli_fname;
    } else {
        char self[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return false;
        name.assign(self, static_cast<size_t>(n));
    }
    // dladdr reports the name the module was loaded by, which may be relative.
    if (char *absolute = realpath(name.c_str(), nullptr)) {
        name = absolute;
        free(absolute);
    }
    out = name;
    return true;
}

PlatChar PlatPathSeparator(void) { return '/'; }

int PlatModuleFileName(void *module, PlatChar *buffer, uint32_t capacity) {
    // The module handle is an address inside the module; null means this one.
    const void *address = module != nullptr ? module : reinterpret_cast<const void *>(&PlatModuleFileName);
    try {
        std::string name;
        if (!PosixModulePath(address, name)) return 0;
        return PosixUtf8ToUtf16(name.c_str(), buffer, capacity) ? 1 : 0;
    } catch (...) {
        return 0;  // out of memory
    }
}
