// The module's own file: the shared object that holds this code, found with
// dladdr, not the host executable (unless the code is linked into it).
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_layer.h"
#include "text/utf8.h"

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
        // The name is bytes: what is not UTF-8 in it comes back as the same
        // bytes when the path is used (a directory named in Latin-1, say).
        std::u16string text;
        TextUtf8ToUtf16(name.data(), name.size(), TextInvalid::kBytes, text);
        if (capacity == 0 || text.size() > capacity - 1) return 0;
        for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
        buffer[text.size()] = 0;
        return 1;
    } catch (...) {
        return 0;  // out of memory
    }
}
