// The host's kernel handles around loads and unloads of QVRlangW.dll: what
// the library's own code opens (the INI file's mutex, anything made on first
// use) is closed when the DLL is unloaded, so that a plug-in host that loads
// and unloads it again and again keeps its handle count. The C runtime linked
// into the DLL may keep something of its own per load (32-bit: libgcc's lock
// of the exception frame registry); that is measured by plain load/unload
// cycles and must be all a cycle that uses the library leaves behind. This
// program does not link the DLL: it loads it at run time.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "dll_function.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Resolve;

using InitializeFn = uint32_t(WINAPI *)();
using UnInitializeFn = int32_t(WINAPI *)(uint32_t);
using SetIniFn = int32_t(WINAPI *)(uint32_t, const wchar_t *);
using SetMlgFn = int32_t(WINAPI *)(uint32_t, const wchar_t *);
using SetActiveFn = int32_t(WINAPI *)(uint32_t, int32_t);
using GetStringAFn = int32_t(WINAPI *)(uint32_t, uint32_t, char *, int32_t);

// The process's open handles: every value a handle can have up to far beyond
// what this program opens, asked whether it names one.
int OpenHandles() {
    int n = 0;
    DWORD flags;
    for (uintptr_t value = 4; value < 0x20000; value += 4)
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++n;
    return n;
}

class UnloadHandles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetModuleHandleW(L"QVRlangW.dll"), nullptr) << "the DLL must not be loaded before the test";
        qvrtest::WriteFile(ini_, qvrtest::ini::ExampleIni("0"));
        qvrtest::WriteFile(mlg_, qvrtest::ExampleMlg());
    }

    // One load and unload; with `use`, a handle that switches to the INI file,
    // names the MLG file, chooses a language (written to the INI file), looks
    // a text up, switches the override off again and is released.
    void Cycle(bool use) {
        HMODULE module = LoadLibraryW(qvrtest::FromUtf8(qvrtest::BinDir() + "\\QVRlangW.dll").c_str());
        ASSERT_NE(module, nullptr) << "LoadLibraryW failed, error " << GetLastError();
        if (use) {
            const uint32_t handle = Resolve<InitializeFn>(module, "InitializeQVRlagTls")();
            ASSERT_NE(handle, 0xFFFFFFFFu);
            EXPECT_EQ(Resolve<SetIniFn>(module, "SetInitQVRlagIniFileW")(handle, qvrtest::Wide(ini_).c_str()), 1);
            EXPECT_EQ(Resolve<SetMlgFn>(module, "SetMLGFile")(handle, qvrtest::Wide(mlg_).c_str()), 1);
            EXPECT_EQ(Resolve<SetActiveFn>(module, "SetActiveLanguage")(handle, 1031), 1);
            char text[16] = {};
            EXPECT_EQ(Resolve<GetStringAFn>(module, "GetLanguageStringA")(handle, 7, text, sizeof text), 1);
            EXPECT_STREQ(text, "Nein");
            EXPECT_EQ(Resolve<SetIniFn>(module, "SetInitQVRlagIniFileW")(handle, qvrtest::Wide(missing_).c_str()), 0);
            EXPECT_EQ(Resolve<UnInitializeFn>(module, "UnInitializeQVRlagTls")(handle), 1);
        }
        ASSERT_TRUE(FreeLibrary(module));
        ASSERT_EQ(GetModuleHandleW(L"QVRlangW.dll"), nullptr) << "still loaded";
    }

    // Handles more after `cycles` cycles than before them.
    int HandlesLeftBy(int cycles, bool use) {
        const int before = OpenHandles();
        for (int i = 0; i < cycles && !HasFatalFailure(); ++i) Cycle(use);
        return OpenHandles() - before;
    }

    qvrtest::TempDir dir_;
    const std::string ini_ = dir_.Path("texts.ini");
    const std::string mlg_ = dir_.Path("texts.mlg");
    const std::string missing_ = dir_.Path("missing.ini");
};

TEST_F(UnloadHandles, CyclesThatUseTheLibraryLeaveNoMoreThanPlainLoads) {
    // First use of everything (the system's own lazy set-up) before counting.
    Cycle(true);
    Cycle(false);
    const int cycles = 40;
    const int plain = HandlesLeftBy(cycles, false);
    ASSERT_FALSE(HasFatalFailure());
    const int used = HandlesLeftBy(cycles, true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(used, plain) << "handles left by " << cycles << " cycles that used the library, against "
                           << cycles << " plain load/unload cycles";
    EXPECT_LE(plain, cycles) << "no more than one per plain load";
}

}  // namespace
