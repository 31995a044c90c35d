// The shared library as a host that loads it at run time sees it: dlopen by
// path, the nine exports by dlsym, dlclose; and the host's processes and
// threads around it. For test programs that do not link the library (LINK
// none), so that dlclose really unloads it and every child process loads it
// afresh.
#ifndef QVR_TESTS_POSIX_LOADED_LIBRARY_H
#define QVR_TESTS_POSIX_LOADED_LIBRARY_H

#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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

// The file in /dev/shm of the process-shared block (`suffix` ".guard": of its
// guard) that the library file at `library` uses for user `uid`: named by the
// user and a 64-bit FNV-1a hash of the library's resolved path.
inline std::string SharedBlockFile(const std::string &library, unsigned uid, const std::string &suffix = "") {
    std::string path = library;
    if (char *resolved = realpath(library.c_str(), nullptr)) {
        path = resolved;
        free(resolved);
    }
    unsigned long long hash = 0xcbf29ce484222325ull;
    for (unsigned char b : path) hash = (hash ^ b) * 0x100000001b3ull;
    char name[80];
    snprintf(name, sizeof name, "qvrlangw-override-%u-%016llx", uid, hash);
    return "/dev/shm/" + std::string(name) + suffix;
}

// Removes the shared memory objects of the library file at `library` for
// this user, which the library leaves for the next process of that copy: for
// tests that load temporary copies.
inline void RemoveSharedBlockFiles(const std::string &library) {
    for (const char *suffix : {"", ".guard"}) unlink(SharedBlockFile(library, geteuid(), suffix).c_str());
}

// Copies the built library to `path` (its directory must exist).
inline bool CopyBuiltLibrary(const std::string &path) {
    const std::string bytes = ReadFile(BuiltLibrary());
    if (bytes.empty()) return false;
    WriteFile(path, bytes);
    return chmod(path.c_str(), 0755) == 0;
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

    // The ID of the active language of a new handle, "none" when it writes
    // none (no list was loaded).
    std::string ActiveOfNewHandle() const {
        TlsHandle h = Initialize();
        if (h == QVRLANGW_INVALID_HANDLE) return "no handle";
        int32_t id = INT32_MIN;
        std::string active = GetActive(h, &id) != 1 ? "refused" : id == INT32_MIN ? "none" : std::to_string(id);
        UnInitialize(h);
        return active;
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

// How the child `pid` ended, once it has: "exit N" or "signal N".
inline std::string WaitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return "lost";
    }
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

// Runs `body` in a forked child and describes how the child ended: "exit 0"
// when `body` returned 0, "exit N" for another result, "signal N" when it was
// killed. The child reports what went wrong on standard error.
inline std::string InChild(const std::function<int()> &body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    return WaitForChild(pid);
}

// A child process that runs `before`, then waits (keeping what it loaded)
// until it is let go, then runs `after` and ends with its result.
class HoldingChild {
  public:
    HoldingChild(const std::function<int()> &before, const std::function<int()> &after) {
        int up[2], down[2];
        if (pipe(up) != 0) return;
        if (pipe(down) != 0) {
            close(up[0]);
            close(up[1]);
            return;
        }
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            close(down[1]);
            int code = before();
            unsigned char byte = static_cast<unsigned char>(code);
            std::fflush(nullptr);
            if (write(up[1], &byte, 1) != 1 || code != 0) _exit(code);
            // The parent lets go by closing its end.
            if (read(down[0], &byte, 1) < 0) _exit(99);
            code = after();
            std::fflush(nullptr);
            _exit(code);
        }
        close(up[1]);
        close(down[0]);
        fromChild_ = up[0];
        toChild_ = down[1];
    }
    ~HoldingChild() { Finish(); }
    HoldingChild(const HoldingChild &) = delete;
    HoldingChild &operator=(const HoldingChild &) = delete;

    // True once `before` has returned 0 and the child waits.
    bool Ready() {
        unsigned char byte = 1;
        return fromChild_ >= 0 && read(fromChild_, &byte, 1) == 1 && byte == 0;
    }

    // Lets the child go on and describes its end as InChild does.
    std::string Finish() {
        if (pid_ <= 0) return end_.empty() ? "fork failed" : end_;
        close(toChild_);
        close(fromChild_);
        end_ = WaitForChild(pid_);
        pid_ = -1;
        return end_;
    }

  private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
    std::string end_;
};

// Inside a child: reports a failed step and gives its number as exit code.
inline int Failed(int step, const std::string &what) {
    std::fprintf(stderr, "step %d: %s\n", step, what.c_str());
    return step;
}

// A thread of the host that runs what it is given, one piece at a time,
// until it is told to end.
class WorkerThread {
  public:
    WorkerThread() : thread_([this] { Loop(); }) {}
    ~WorkerThread() { Finish(); }

    // Runs `work` on the thread and waits until it is done.
    void Run(std::function<void()> work) {
        std::unique_lock<std::mutex> lock(mutex_);
        work_ = std::move(work);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !work_; });
    }

    // Lets the thread end and waits for its end.
    void Finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            end_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    void Loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return end_ || work_; });
            if (!work_) return;
            lock.unlock();
            work_();
            lock.lock();
            work_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> work_;
    bool end_ = false;
    std::thread thread_;
};

}  // namespace qvrtest

#endif
