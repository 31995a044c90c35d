// mlgtool doctor on POSIX: the copy loaded with dlopen, as a host loads it.
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "commands/doctor_library.h"
#include "diag.h"

namespace mlgtool {

LoadedCopy::LoadedCopy(const std::string &path) : path_(path) {
    // RTLD_LOCAL: the copy's exports stay its own, apart from the core the
    // tool is linked with.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *why = dlerror();
        throw ToolError(path, 0, std::string("the library does not load: ") + (why ? why : "dlopen failed"));
    }
}

LoadedCopy::~LoadedCopy() { dlclose(handle_); }

void *LoadedCopy::Export(const char *name) const { return dlsym(handle_, name); }

std::string LoadedCopy::FileName() const {
    // As the library finds its own: the file dladdr names for its code,
    // resolved (src/platform/posix/module.cpp).
    std::string name = path_;
    Dl_info info;
    if (void *code = Export("InitializeQVRlagTls"); code != nullptr && dladdr(code, &info) != 0 && info.dli_fname)
        name = info.dli_fname;
    if (char *resolved = realpath(name.c_str(), nullptr)) {
        name = resolved;
        free(resolved);
    }
    return name;
}

std::string LoadedCopy::Version() const {
    // libqvrlangw.so.<major>.<minor>.<patch>, the file the SONAME link names.
    const std::string name = FileName();
    const std::string stem = "libqvrlangw.so.";
    const size_t at = name.rfind(stem);
    if (at == std::string::npos || name.find('/', at) != std::string::npos) return "";
    const std::string version = name.substr(at + stem.size());
    return version.find_first_not_of("0123456789.") == std::string::npos ? version : "";
}

std::optional<std::string> LoadedCopy::Override() const {
    // The copy's ShowQVRlagIniFile writes "[path] path" to standard error
    // here, an empty path when no override is in force; it is caught in a
    // temporary file.
    void *show = Export("ShowQVRlagIniFile");
    if (show == nullptr) return std::nullopt;
    int32_t(QVRLANGW_CALL * function)(void);
    static_assert(sizeof function == sizeof show, "function pointers of one size");
    memcpy(&function, &show, sizeof function);
    FILE *capture = tmpfile();
    if (capture == nullptr) throw ToolError("", 0, "no temporary file for the library's message");
    fflush(stderr);
    const int saved = dup(2);
    if (saved < 0 || dup2(fileno(capture), 2) < 0) {
        fclose(capture);
        if (saved >= 0) close(saved);
        throw ToolError("", 0, "standard error cannot be redirected");
    }
    function();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    rewind(capture);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, capture)) > 0;) text.append(buffer, n);
    fclose(capture);
    // "[" P "] " P "\n": P is the first half of what lies between.
    if (text.size() < 4 || text.front() != '[' || text.back() != '\n' || (text.size() - 4) % 2 != 0) return std::nullopt;
    const size_t n = (text.size() - 4) / 2;
    const std::string path = text.substr(1, n);
    if (text.compare(1 + n, 2, "] ") != 0 || text.compare(3 + n, n, path) != 0 || path.empty()) return std::nullopt;
    return path;
}

std::vector<std::string> OtherCaseNames(const std::string &path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto lower = [](std::string s) {
        for (char &c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    std::vector<std::string> found;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) return found;
    while (const dirent *e = readdir(d))
        if (e->d_name != name && lower(e->d_name) == lower(name))
            found.push_back((dir == "/" ? "" : dir) + "/" + e->d_name);
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace mlgtool
