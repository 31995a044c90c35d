// The host's thread-local indexes: a host has a fixed number of them (1088 on
// current Windows), and the library's own handles are indexes. Loading
// QVRlangW.dll must take none, unloading must give back all it took, and a
// handle takes exactly one until it is released. This program does not link
// the DLL: it loads it at run time, as often as a plug-in host would.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dll_function.h"
#include "test_support.h"

namespace {

using qvrtest::Resolve;

using InitializeFn = uint32_t(WINAPI *)();
using UnInitializeFn = int32_t(WINAPI *)(uint32_t);

// How many indexes TlsAlloc still hands out: takes them all, then frees them.
size_t FreeTlsIndexes() {
    std::vector<DWORD> taken;
    for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(index);
    for (DWORD index : taken) TlsFree(index);
    return taken.size();
}

qvrtest::WString DllPath() { return qvrtest::FromUtf8(qvrtest::BinDir() + "\\QVRlangW.dll"); }

DWORD WINAPI EmptyThread(void *) { return 0; }

class TlsIndexes : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetModuleHandleW(L"QVRlangW.dll"), nullptr) << "the DLL must not be loaded before the test";
        // The system DLLs it imports are loaded first: what they take for
        // themselves when they first load is not the library's.
        for (const wchar_t *name : {L"kernel32.dll", L"user32.dll", L"msvcrt.dll"}) {
            ASSERT_NE(LoadLibraryW(name), nullptr) << "loading a system DLL";
        }
        before_ = FreeTlsIndexes();
        ASSERT_GT(before_, 64u) << "a host has more than the 64 fixed indexes";
    }
    size_t before_ = 0;
};

TEST_F(TlsIndexes, LoadingTakesNoneAndUnloadingLeavesNoneTaken) {
    HMODULE module = LoadLibraryW(DllPath().c_str());
    ASSERT_NE(module, nullptr) << "LoadLibraryW failed, error " << GetLastError();
    EXPECT_EQ(FreeTlsIndexes(), before_) << "taken by loading the DLL";

    // A thread that starts and ends while the DLL is loaded takes none either.
    HANDLE thread = CreateThread(nullptr, 0, EmptyThread, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(FreeTlsIndexes(), before_) << "taken by a thread's start and end";

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(L"QVRlangW.dll"), nullptr) << "still loaded";
    EXPECT_EQ(FreeTlsIndexes(), before_) << "left taken after unloading";
}

TEST_F(TlsIndexes, AHandleTakesOneUntilReleased) {
    HMODULE module = LoadLibraryW(DllPath().c_str());
    ASSERT_NE(module, nullptr);
    auto initialize = Resolve<InitializeFn>(module, "InitializeQVRlagTls");
    auto unInitialize = Resolve<UnInitializeFn>(module, "UnInitializeQVRlagTls");
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(unInitialize, nullptr);

    const uint32_t first = initialize();
    ASSERT_NE(first, 0xFFFFFFFFu);
    EXPECT_EQ(FreeTlsIndexes(), before_ - 1) << "one handle";
    const uint32_t second = initialize();
    ASSERT_NE(second, 0xFFFFFFFFu);
    EXPECT_EQ(FreeTlsIndexes(), before_ - 2) << "two handles";
    EXPECT_EQ(unInitialize(first), 1);
    EXPECT_EQ(unInitialize(second), 1);
    EXPECT_EQ(FreeTlsIndexes(), before_) << "both released";
    FreeLibrary(module);
    EXPECT_EQ(FreeTlsIndexes(), before_);
}

TEST_F(TlsIndexes, ManyLoadUnloadCyclesLeakNone) {
    // More cycles than a host has indexes, so that a leak of one per cycle
    // would run out of them before the end; every other cycle makes and
    // releases a handle.
    const int cycles = 1100;
    for (int i = 0; i < cycles; ++i) {
        HMODULE module = LoadLibraryW(DllPath().c_str());
        ASSERT_NE(module, nullptr) << "cycle " << i << ", error " << GetLastError();
        if (i % 2 == 1) {
            auto initialize = Resolve<InitializeFn>(module, "InitializeQVRlagTls");
            auto unInitialize = Resolve<UnInitializeFn>(module, "UnInitializeQVRlagTls");
            const uint32_t handle = initialize();
            ASSERT_NE(handle, 0xFFFFFFFFu) << "cycle " << i;
            ASSERT_EQ(unInitialize(handle), 1) << "cycle " << i;
        }
        ASSERT_TRUE(FreeLibrary(module)) << "cycle " << i;
        if (i % 100 == 0) {
            ASSERT_EQ(FreeTlsIndexes(), before_) << "after cycle " << i;
        }
    }
    EXPECT_EQ(FreeTlsIndexes(), before_) << "after " << cycles << " cycles";
}

}  // namespace
