// Narrow lookups from a host's exit-time code: an atexit handler, a static
// object's destructor, a thread_local destructor of the main thread and of
// another thread, and a thread-end callback (a POSIX thread key's
// destructor, a fiber-local slot's callback on Windows). Each case runs in a
// child process (a death test) that makes a handle, looks a text up once,
// sets the hook and ends; the hook looks the text up again and writes what
// it got to standard error, and the child must end normally.
//
// Built twice: abi_strings_exit_time links the library, and
// abi_strings_exit_time_loaded (QVR_LOAD_LIBRARY) loads it at run time by
// its file name in the test directory (QVR_LIBRARY_NAME), as a plug-in host
// would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#endif

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::TempDir;

struct Api {
    decltype(&InitializeQVRlagTls) initialize = nullptr;
    decltype(&UnInitializeQVRlagTls) release = nullptr;
    decltype(&SetInitQVRlagIniFileW) setIni = nullptr;
    decltype(&SetMLGFile) setMlg = nullptr;
    decltype(&GetLanguageStringA) narrow = nullptr;
};

#if defined(QVR_LOAD_LIBRARY)
template <typename F>
void Resolve(F &f, void *library, const char *name) {
#if defined(_WIN32)
    f = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name)));
#else
    f = reinterpret_cast<F>(dlsym(library, name));
#endif
}

Api LoadApi() {
    const std::string file = qvrtest::BinDir() + "/" QVR_LIBRARY_NAME;
#if defined(_WIN32)
    void *library = LoadLibraryW(qvrtest::FromUtf8(file).c_str());
#else
    void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    Api api;
    if (library == nullptr) return api;
    Resolve(api.initialize, library, "InitializeQVRlagTls");
    Resolve(api.release, library, "UnInitializeQVRlagTls");
    Resolve(api.setIni, library, "SetInitQVRlagIniFileW");
    Resolve(api.setMlg, library, "SetMLGFile");
    Resolve(api.narrow, library, "GetLanguageStringA");
    return api;
}
#else
Api LoadApi() { return Api{InitializeQVRlagTls, UnInitializeQVRlagTls, SetInitQVRlagIniFileW, SetMLGFile, GetLanguageStringA}; }
#endif

// What the child works with; set before any hook is.
Api g_api;
std::string g_ini, g_mlg, g_absent;

// A handle of the calling thread with the example list and file. A second
// handle switches the shared override off again, so that the child leaves
// nothing behind for other tests.
TlsHandle OpenHandle() {
    const TlsHandle handle = g_api.initialize();
    g_api.setIni(handle, qvrtest::FromUtf8(g_ini).c_str());
    const TlsHandle other = g_api.initialize();
    g_api.setIni(other, qvrtest::FromUtf8(g_absent).c_str());
    g_api.release(other);
    g_api.setMlg(handle, qvrtest::FromUtf8(g_mlg).c_str());
    return handle;
}

// Looks text 9 ("Größe", code page 1252) up and writes "<what>: <result>
// <bytes>" to standard error.
void LookUp(const char *what, TlsHandle handle) {
    char buffer[32] = {0};
    const int32_t result = g_api.narrow(handle, 9, buffer, sizeof buffer);
    std::fprintf(stderr, "%s: %d %s\n", what, int(result), qvrtest::Hex(buffer).c_str());
    std::fflush(stderr);
}

TlsHandle g_mainHandle = QVRLANGW_INVALID_HANDLE;

struct LooksUpWhenDestroyed {
    const char *what;
    TlsHandle handle;
    ~LooksUpWhenDestroyed() { LookUp(what, handle); }
};

void AtExit() { LookUp("atexit handler", g_mainHandle); }

#if defined(_WIN32)
DWORD g_threadEndSlot = FLS_OUT_OF_INDEXES;
void WINAPI ThreadEnd(void *value) {
    if (value != nullptr) LookUp("thread-end callback", static_cast<TlsHandle>(reinterpret_cast<uintptr_t>(value) - 1));
}
void MakeThreadEndHook() { g_threadEndSlot = FlsAlloc(ThreadEnd); }
void SetThreadEndHook(TlsHandle handle) {
    FlsSetValue(g_threadEndSlot, reinterpret_cast<void *>(uintptr_t(handle) + 1));
}
#else
pthread_key_t g_threadEndKey;
void ThreadEnd(void *value) {
    LookUp("thread-end callback", static_cast<TlsHandle>(reinterpret_cast<uintptr_t>(value) - 1));
}
void MakeThreadEndHook() { pthread_key_create(&g_threadEndKey, ThreadEnd); }
void SetThreadEndHook(TlsHandle handle) {
    pthread_setspecific(g_threadEndKey, reinterpret_cast<void *>(uintptr_t(handle) + 1));
}
#endif

enum class Hook { kAtExit, kStaticDestructor, kMainThreadLocal, kThreadLocal, kThreadEnd };

// The child's whole life: load, look up once, set the hook, end.
[[noreturn]] void RunChild(Hook hook) {
    // The host's own thread-end hook exists before the library makes
    // anything of its own.
    if (hook == Hook::kThreadEnd) MakeThreadEndHook();
    g_api = LoadApi();
    if (g_api.initialize == nullptr || g_api.narrow == nullptr) {
        std::fprintf(stderr, "the library did not load\n");
        std::_Exit(5);
    }
    switch (hook) {
    case Hook::kAtExit:
        g_mainHandle = OpenHandle();
        LookUp("before exit", g_mainHandle);
        std::atexit(AtExit);
        break;
    case Hook::kStaticDestructor: {
        const TlsHandle handle = OpenHandle();
        LookUp("before exit", handle);
        static LooksUpWhenDestroyed object{"static destructor", handle};
        break;
    }
    case Hook::kMainThreadLocal: {
        // Made before the first lookup, so destroyed after whatever the
        // lookup made for this thread.
        thread_local LooksUpWhenDestroyed object{"main thread_local destructor", QVRLANGW_INVALID_HANDLE};
        object.handle = OpenHandle();
        LookUp("before exit", object.handle);
        break;
    }
    case Hook::kThreadLocal:
        std::thread([] {
            thread_local LooksUpWhenDestroyed object{"thread_local destructor", QVRLANGW_INVALID_HANDLE};
            object.handle = OpenHandle();
            LookUp("before thread end", object.handle);
        }).join();
        break;
    case Hook::kThreadEnd:
        std::thread([] {
            const TlsHandle handle = OpenHandle();
            LookUp("before thread end", handle);
            SetThreadEndHook(handle);
        }).join();
        break;
    }
    std::exit(0);
}

struct HookRow {
    const char *name;
    Hook hook;
    const char *expected;  // a line on standard error
};

void PrintTo(const HookRow &row, std::ostream *out) { *out << row.name; }

class ExitTimeLookup : public ::testing::TestWithParam<HookRow> {};

TEST_P(ExitTimeLookup, GivesTheText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    g_ini = dir.Path("exit.ini");
    g_mlg = dir.Path("exit.mlg");
    g_absent = dir.Path("absent.ini");
    qvrtest::WriteFile(g_ini, qvrtest::ini::ExampleIni());
    qvrtest::WriteFile(g_mlg, qvrtest::ExampleMlg());
    EXPECT_EXIT(RunChild(GetParam().hook), ::testing::ExitedWithCode(0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, ExitTimeLookup,
    ::testing::Values(HookRow{"AtExit", Hook::kAtExit, "atexit handler: 1 47 72 F6 DF 65"},
                      HookRow{"StaticDestructor", Hook::kStaticDestructor, "static destructor: 1 47 72 F6 DF 65"},
                      HookRow{"MainThreadLocal", Hook::kMainThreadLocal,
                              "main thread_local destructor: 1 47 72 F6 DF 65"},
                      HookRow{"ThreadLocal", Hook::kThreadLocal, "thread_local destructor: 1 47 72 F6 DF 65"},
                      HookRow{"ThreadEnd", Hook::kThreadEnd, "thread-end callback: 1 47 72 F6 DF 65"}),
    [](const ::testing::TestParamInfo<HookRow> &info) { return std::string(info.param.name); });

}  // namespace
