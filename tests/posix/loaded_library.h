// The shared library as a host that loads it at run time sees it: dlopen by
// path, the nine exports by dlsym, dlclose. For test programs that do not
// link the library (LINK none), so that dlclose really unloads it.
#ifndef QVR_TESTS_POSIX_LOADED_LIBRARY_H
#define QVR_TESTS_POSIX_LOADED_LIBRARY_H

#include <dlfcn.h>

#include <string>

#include "QVRlangW.h"
#include "test_support.h"

namespace qvrtest {

// The library as built, in the directory of the test programs.
inline std::string BuiltLibrary() { return BinDir() + "/libqvrlangw.so"; }

// True while the library file at `path` is mapped into this process.
inline bool LibraryLoaded(const std::string &path) {
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string &path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            error_ = dlerror();
            return;
        }
        bool all = Find(Initialize, "InitializeQVRlagTls") && Find(UnInitialize, "UnInitializeQVRlagTls") &&
                   Find(SetIniFile, "SetInitQVRlagIniFileW") && Find(SetMlgFile, "SetMLGFile") &&
                   Find(GetStringW, "GetLanguageStringW") && Find(GetStringA, "GetLanguageStringA") &&
                   Find(SetActive, "SetActiveLanguage") && Find(GetActive, "GetActiveLanguage") &&
                   Find(ShowIniFile, "ShowQVRlagIniFile");
        if (!all) Unload();
    }
    ~LoadedLibrary() { Unload(); }
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string &Error() const { return error_; }
    // dlclose; the exports must not be called afterwards. True when dlclose
    // succeeded.
    bool Unload() {
        if (handle_ == nullptr) return false;
        int r = dlclose(handle_);
        handle_ = nullptr;
        return r == 0;
    }

    // Text `number` as UTF-8 through GetLanguageStringW, "<0>" when it answers 0.
    std::string Text(TlsHandle handle, uint32_t number) const {
        QvrWChar buffer[256];
        if (GetStringW(handle, number, buffer, 255) != 1) return "<0>";
        return ToUtf8(WString(buffer));
    }

    decltype(&::InitializeQVRlagTls) Initialize = nullptr;
    decltype(&::UnInitializeQVRlagTls) UnInitialize = nullptr;
    decltype(&::SetInitQVRlagIniFileW) SetIniFile = nullptr;
    decltype(&::SetMLGFile) SetMlgFile = nullptr;
    decltype(&::GetLanguageStringW) GetStringW = nullptr;
    decltype(&::GetLanguageStringA) GetStringA = nullptr;
    decltype(&::SetActiveLanguage) SetActive = nullptr;
    decltype(&::GetActiveLanguage) GetActive = nullptr;
    decltype(&::ShowQVRlagIniFile) ShowIniFile = nullptr;

  private:
    template <typename F>
    bool Find(F &f, const char *name) {
        f = reinterpret_cast<F>(dlsym(handle_, name));
        if (f == nullptr) error_ = std::string("no export ") + name;
        return f != nullptr;
    }
    void *handle_;
    std::string error_;
};

}  // namespace qvrtest

#endif
