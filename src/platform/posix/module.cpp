// The module's own file: the shared object that holds this code, found with
// dladdr, not the host executable (unless the code is linked into it).
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_layer.h"
#include "text/utf8.h"

namespace {

// This module's resolved file name as PosixModuleNote took it when the
// library was loaded, and the base address dladdr gives for it; empty and
// null until then (and for code linked into a program). Plain storage, so
// that exit-time calls after the static destructors still find it.
char g_ownPath[PATH_MAX];
const void *g_ownBase = nullptr;

// The resolved file name of the module of `info`.
bool ResolvedName(const Dl_info &info, bool found, std::string &out) {
    std::string name;
    if (found && info.dli_fname != nullptr && info.dli_fname[0] != 0) {
        name = info.dli_fname;
    } else {
        char self[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return false;
        name.assign(self, static_cast<size_t>(n));
    }
    // dladdr reports the name the module was loaded by, which may be relative
    // to the working directory of that moment.
    if (char *absolute = realpath(name.c_str(), nullptr)) {
        name = absolute;
        free(absolute);
    }
    out = name;
    return true;
}

}  // namespace

void PosixModuleNote() {
    Dl_info info;
    if (dladdr(reinterpret_cast<const void *>(&PosixModuleNote), &info) == 0 || info.dli_fbase == nullptr) return;
    try {
        std::string name;
        if (!ResolvedName(info, true, name) || name[0] != '/' || name.size() >= sizeof g_ownPath) return;
        memcpy(g_ownPath, name.c_str(), name.size() + 1);
        g_ownBase = info.dli_fbase;
    } catch (...) {
        // Out of memory: the name is looked up on each use.
    }
}

bool PosixModulePath(const void *address, std::string &out) {
    Dl_info info;
    const bool found = dladdr(address, &info) != 0;
    // This module, loaded by a name relative to a working directory the host
    // may have left since: the name as it was resolved at the load.
    if (found && g_ownBase != nullptr && info.dli_fbase == g_ownBase) {
        out = g_ownPath;
        return true;
    }
    return ResolvedName(info, found, out);
}

void *PlatModuleHandle(void) { return const_cast<void *>(g_ownBase); }

QvrWChar PlatPathSeparator(void) { return '/'; }

int PlatModuleFileName(void *module, QvrWChar *buffer, uint32_t capacity) {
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
        memcpy(buffer, text.data(), text.size() * sizeof(QvrWChar));
        buffer[text.size()] = 0;
        return 1;
    } catch (...) {
        return 0;  // out of memory
    }
}
