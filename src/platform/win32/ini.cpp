// INI files: the system's profile API.
//
// A profile write is no atomic replacement of the file: Wine truncates the
// file and writes it anew, Windows edits it in place. A process that reads the
// file meanwhile meets part of it, and a write made from such a reading loses
// the rest of the file. Every INI access of the library therefore holds one
// named mutex, which the library in every process of the session shares, so
// that hosts choosing languages at the same time take turns.
//
// Any process of the session may hold that mutex for good, or take its name
// for an object of another kind. So the mutex is waited for kLockWaitMs at
// most; a read that did not get it (in time, or at all) reads without it, a
// write fails and leaves the file alone: an unguarded write could destroy
// the file under a concurrent reader. Once a wait ran out, later accesses
// only try the mutex, until one gets it again, so that a mutex held for good
// costs one wait, not one per key read.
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

// The longest wait for the mutex, in milliseconds.
constexpr DWORD kLockWaitMs = 1000;
// True from a wait that ran out until the mutex is had again.
std::atomic<bool> g_stalled{false};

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

// Holds the INI mutex for its lifetime, when it can be had in time.
class IniAccessLock {
  public:
    IniAccessLock() {
        HANDLE mutex = IniMutex();
        if (mutex == nullptr) return;
        DWORD r = WaitForSingleObject(mutex, g_stalled.load() ? 0 : kLockWaitMs);
        // An abandoned mutex (its holder ended) is ours now all the same.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
            held_ = mutex;
            g_stalled.store(false);
        } else if (r == WAIT_TIMEOUT) {
            g_stalled.store(true);
        }
    }
    ~IniAccessLock() {
        if (held_ != nullptr) ReleaseMutex(held_);
    }
    IniAccessLock(const IniAccessLock &) = delete;
    IniAccessLock &operator=(const IniAccessLock &) = delete;

    bool Held() const { return held_ != nullptr; }

  private:
    HANDLE held_ = nullptr;
};

// Code units of the read that tells whether a key is there.
constexpr DWORD kProbeCapacity = 256;

bool SameText(const wchar_t *a, const wchar_t *b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace

uint32_t PlatIniRead(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                     const QvrWChar *defaultText, QvrWChar *buffer, uint32_t capacity) {
    if (capacity == 0) return 0;
    IniAccessLock lock;  // read also without it
    return GetPrivateProfileStringW(section, key, defaultText, buffer, capacity, path);
}

int LayerIniWrite(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                  const QvrWChar *value) {
    IniAccessLock lock;
    if (!lock.Held()) return 0;
    return WritePrivateProfileStringW(section, key, value, path) == TRUE ? 1 : 0;
}

int LayerIniReplace(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key,
                    const QvrWChar *absentText, const QvrWChar *value) {
    if (path == nullptr || section == nullptr || key == nullptr || absentText == nullptr || value == nullptr) return 0;
    IniAccessLock lock;
    if (!lock.Held()) return 0;
    // The read and the write under one hold of the mutex: the key cannot go
    // between them, so the write never creates it.
    wchar_t current[kProbeCapacity];
    GetPrivateProfileStringW(section, key, absentText, current, kProbeCapacity, path);
    if (SameText(current, absentText)) return 0;
    if (SameText(current, value)) return 1;  // holds it already: nothing to write
    return WritePrivateProfileStringW(section, key, value, path) == TRUE ? 1 : 0;
}

// The profile API reads the file itself for every key.
void PlatIniBatchBegin(const QvrWChar *path) { (void)path; }

void PlatIniBatchEnd(void) {}
