// INI files: the system's profile API.
//
// A profile write is no atomic replacement of the file: Wine truncates the
// file and writes it anew, Windows edits it in place. A process that reads the
// file meanwhile meets part of it, and a write made from such a reading loses
// the rest of the file. Every INI access of the library therefore holds one
// named mutex, which the library in every process of the session shares, so
// that hosts choosing languages at the same time take turns.
#include <windows.h>

#include <atomic>

#include "platform/layer.h"
#include "platform/platform.h"

namespace {

// The INI mutex of this process, made on first use. It is closed when the DLL
// is unloaded (a host may load and unload it many times); a call after that
// (from another module's exit code) makes it anew. No function-local static:
// its first use would leave the runtime's guard lock open for good.
std::atomic<HANDLE> g_iniMutex{nullptr};

struct IniMutexCloser {
    ~IniMutexCloser() {
        if (HANDLE mutex = g_iniMutex.exchange(nullptr)) CloseHandle(mutex);
    }
} g_iniMutexCloser;

HANDLE IniMutex() {
    HANDLE mutex = g_iniMutex.load(std::memory_order_acquire);
    if (mutex != nullptr) return mutex;
    HANDLE made = CreateMutexW(nullptr, FALSE, L"Local\\QVRlangW.IniAccess");
    if (made == nullptr) return nullptr;
    if (g_iniMutex.compare_exchange_strong(mutex, made, std::memory_order_acq_rel)) return made;
    CloseHandle(made);  // another thread's came first
    return mutex;
}

// Holds the INI mutex for its lifetime. Without the mutex (it cannot be made)
// the access goes ahead unguarded, as the profile API alone would have it.
class IniAccessLock {
  public:
    IniAccessLock() {
        HANDLE mutex = IniMutex();
        if (mutex == nullptr) return;
        DWORD r = WaitForSingleObject(mutex, INFINITE);
        // An abandoned mutex (its holder ended) is ours now all the same.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) held_ = mutex;
    }
    ~IniAccessLock() {
        if (held_ != nullptr) ReleaseMutex(held_);
    }
    IniAccessLock(const IniAccessLock &) = delete;
    IniAccessLock &operator=(const IniAccessLock &) = delete;

  private:
    HANDLE held_ = nullptr;
};

}  // namespace

uint32_t PlatIniRead(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                     const QvrWChar *defaultText, QvrWChar *buffer, uint32_t capacity) {
    if (capacity == 0) return 0;
    IniAccessLock lock;
    return GetPrivateProfileStringW(section, key, defaultText, buffer, capacity, path);
}

int LayerIniWrite(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                 const QvrWChar *value) {
    IniAccessLock lock;
    return WritePrivateProfileStringW(section, key, value, path) == TRUE ? 1 : 0;
}

// The profile API reads the file itself for every key.
void PlatIniBatchBegin(const QvrWChar *path) { (void)path; }

void PlatIniBatchEnd(void) {}
