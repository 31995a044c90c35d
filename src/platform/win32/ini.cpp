// INI files: the system's profile API.
//
// A profile write is no atomic replacement of the file: Wine truncates the
// file and writes it anew, Windows edits it in place. A process that reads the
// file meanwhile meets part of it, and a write made from such a reading loses
// the rest of the file. Every INI access of the library therefore holds one
// named mutex, which the library in every process of the session shares, so
// that hosts choosing languages at the same time take turns.
#include <windows.h>

#include "platform/platform.h"

namespace {

// Holds the INI mutex for its lifetime. Without the mutex (it cannot be made)
// the access goes ahead unguarded, as the profile API alone would have it.
class IniAccessLock {
  public:
    IniAccessLock() {
        HANDLE mutex = Mutex();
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
    // Made once per process and kept until it ends.
    static HANDLE Mutex() {
        static const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\QVRlangW.IniAccess");
        return mutex;
    }
    HANDLE held_ = nullptr;
};

}  // namespace

uint32_t PlatIniRead(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                     const PlatChar *defaultText, PlatChar *buffer, uint32_t capacity) {
    if (capacity == 0) return 0;
    IniAccessLock lock;
    return GetPrivateProfileStringW(section, key, defaultText, buffer, capacity, path);
}

int PlatIniWrite(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                 const PlatChar *value) {
    if (PlatFaultHit(kPlatFaultIniWrite)) return 0;
    IniAccessLock lock;
    return WritePrivateProfileStringW(section, key, value, path) == TRUE ? 1 : 0;
}

// The profile API reads the file itself for every key.
void PlatIniBatchBegin(const PlatChar *path) { (void)path; }

void PlatIniBatchEnd(void) {}
