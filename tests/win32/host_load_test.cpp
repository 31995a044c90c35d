// A host that does not link QVRlangW.dll but loads it at run time: LoadLibraryW,
// the nine functions through GetProcAddress by name and by ordinal, and calls
// through pointers typed with the WINAPI convention. Each export is also called
// with its arguments pushed by hand, to see that it takes exactly that many
// bytes off the stack, as __stdcall functions do.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mlg_writer.h"
#include "test_support.h"

namespace {

using qvrtest::TempDir;
using qvrtest::WString;

using GetActiveLanguageFn = int32_t(WINAPI *)(uint32_t, int32_t *);
using GetLanguageStringAFn = int32_t(WINAPI *)(uint32_t, uint32_t, char *, int32_t);
using GetLanguageStringWFn = int32_t(WINAPI *)(uint32_t, uint32_t, wchar_t *, int32_t);
using InitializeFn = uint32_t(WINAPI *)();
using SetActiveLanguageFn = int32_t(WINAPI *)(uint32_t, int32_t);
using SetIniFn = int32_t(WINAPI *)(uint32_t, const wchar_t *);
using SetMlgFn = int32_t(WINAPI *)(uint32_t, const wchar_t *);
using ShowFn = int32_t(WINAPI *)();
using UnInitializeFn = int32_t(WINAPI *)(uint32_t);

// The host's table of the library's functions.
struct Exports {
    GetActiveLanguageFn getActiveLanguage;
    GetLanguageStringAFn getLanguageStringA;
    GetLanguageStringWFn getLanguageStringW;
    InitializeFn initialize;
    SetActiveLanguageFn setActiveLanguage;
    SetIniFn setIni;
    SetMlgFn setMlg;
    ShowFn show;
    UnInitializeFn unInitialize;
};

struct Entry {
    const char *name;
    WORD ordinal;
    int arguments;  // each one 32-bit value
};
const Entry kEntries[] = {
    {"GetActiveLanguage", 1, 2},   {"GetLanguageStringA", 2, 4}, {"GetLanguageStringW", 3, 4},
    {"InitializeQVRlagTls", 4, 0}, {"SetActiveLanguage", 5, 2},  {"SetInitQVRlagIniFileW", 6, 2},
    {"SetMLGFile", 7, 2},          {"ShowQVRlagIniFile", 8, 0},  {"UnInitializeQVRlagTls", 9, 1},
};

// Calls `function` with `count` 32-bit arguments pushed right to left and
// returns its result; *leftOver receives how many of the pushed bytes were
// still on the stack when it returned (0 for a __stdcall callee, 4 * count
// for a __cdecl one). Only registers the callee preserves carry values across
// the call.
#if defined(__i386__)
uint32_t CallCounted(FARPROC function, const uint32_t *args, uint32_t count, uint32_t *leftOver) {
    uint32_t result, left;
    asm volatile(
        "movl %%esp, %%edi\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "1:\n\t"
        "pushl -4(%%ebx,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jnz 1b\n\t"
        "2:\n\t"
        "call *%%esi\n\t"
        "movl %%edi, %%edx\n\t"
        "subl %%esp, %%edx\n\t"
        "movl %%edi, %%esp\n\t"
        : "=a"(result), "=d"(left), "+c"(count)
        : "S"(function), "b"(args)
        : "edi", "memory", "cc");
    *leftOver = left;
    return result;
}
#endif

WString Wide(const std::string &utf8) { return qvrtest::FromUtf8(utf8); }

class HostLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        const WString path = Wide(qvrtest::BinDir() + "\\QVRlangW.dll");
        module_ = LoadLibraryW(path.c_str());
        ASSERT_NE(module_, nullptr) << "LoadLibraryW failed, error " << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // Resolves every entry by name and by ordinal into `exports`.
    void Resolve(Exports &exports) {
        FARPROC *slots[] = {
            reinterpret_cast<FARPROC *>(&exports.getActiveLanguage), reinterpret_cast<FARPROC *>(&exports.getLanguageStringA),
            reinterpret_cast<FARPROC *>(&exports.getLanguageStringW), reinterpret_cast<FARPROC *>(&exports.initialize),
            reinterpret_cast<FARPROC *>(&exports.setActiveLanguage), reinterpret_cast<FARPROC *>(&exports.setIni),
            reinterpret_cast<FARPROC *>(&exports.setMlg),            reinterpret_cast<FARPROC *>(&exports.show),
            reinterpret_cast<FARPROC *>(&exports.unInitialize),
        };
        for (size_t i = 0; i < 9; ++i) {
            FARPROC byName = GetProcAddress(module_, kEntries[i].name);
            FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(kEntries[i].ordinal));
            ASSERT_NE(byName, nullptr) << kEntries[i].name;
            ASSERT_EQ(byOrdinal, byName) << kEntries[i].name << " by ordinal " << kEntries[i].ordinal;
            *slots[i] = byName;
        }
    }

    HMODULE module_ = nullptr;
};

TEST_F(HostLoad, ResolvesTheNineByNameAndOrdinalToTheSameFunctions) {
    Exports exports{};
    Resolve(exports);
    // Nothing else: no ordinal 0 or 10, no decorated or differently cased names.
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(10)), nullptr);
    const char *absent[] = {"GetActiveLanguage@8", "_GetActiveLanguage@8", "getactivelanguage", "DllMain", "ModuleEntryNotification"};
    for (const char *name : absent) EXPECT_EQ(GetProcAddress(module_, name), nullptr) << name;
}

TEST_F(HostLoad, CallsThroughTypedPointers) {
    Exports x{};
    Resolve(x);
    TempDir dir;
    const std::string ini = dir.Path("host.ini"), mlg = dir.Path("host.mlg");
    qvrtest::WriteFile(ini, std::string("[main]\r\nNumberLangs=2\r\nDefaultLanguage=1\r\n"
                                        "[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n"
                                        "[Lang001]\r\nNAME=Deutsch\r\nID=1031\r\nACP=1252\r\n"));
    std::vector<mlgw::MlgBlock> blocks(2);
    blocks[0].records = {mlgw::MlgRecord(0, 5, u"Size")};
    blocks[1].records = {mlgw::MlgRecord(0, 5, u"Gr\u00f6\u00dfe")};
    qvrtest::WriteFile(mlg, mlgw::WriteMlg(blocks));

    const uint32_t handle = x.initialize();
    ASSERT_NE(handle, 0xFFFFFFFFu);
    ASSERT_EQ(x.setIni(handle, Wide(ini).c_str()), 1);
    ASSERT_EQ(x.setMlg(handle, Wide(mlg).c_str()), 1);

    int32_t id = -1;
    EXPECT_EQ(x.getActiveLanguage(handle, &id), 1);
    EXPECT_EQ(id, 1031);
    wchar_t wide[16];
    EXPECT_EQ(x.getLanguageStringW(handle, 5, wide, 15), 1);
    EXPECT_EQ(std::wstring(wide), L"Gr\u00f6\u00dfe");
    char ansi[16];
    EXPECT_EQ(x.getLanguageStringA(handle, 5, ansi, sizeof ansi), 1);
    EXPECT_EQ(std::string(ansi), "Gr\xf6\xdf" "e");
    EXPECT_EQ(x.setActiveLanguage(handle, 1033), 1);
    EXPECT_EQ(x.getLanguageStringW(handle, 5, wide, 15), 1);
    EXPECT_EQ(std::wstring(wide), L"Size");

    // Switch the override off (a path that names no file) before releasing.
    EXPECT_EQ(x.setIni(handle, Wide(dir.Path("absent.ini")).c_str()), 0);
    EXPECT_EQ(x.unInitialize(handle), 1);
    EXPECT_EQ(x.unInitialize(handle), 0);
}

TEST_F(HostLoad, EveryExportTakesItsArgumentsOffTheStack) {
#if !defined(__i386__)
    GTEST_SKIP() << "the stack check is written for 32-bit x86";
#else
    Exports x{};
    Resolve(x);
    TempDir dir;
    const WString absentIni = Wide(dir.Path("absent.ini"));
    const WString mlg = Wide(dir.Path("none.mlg"));
    const uint32_t handle = x.initialize();
    ASSERT_NE(handle, 0xFFFFFFFFu);

    int32_t id = 0;
    char ansi[8];
    wchar_t wide[8];
    // Arguments that make every call answer without side effects outside this
    // handle; ShowQVRlagIniFile is left out (it opens a box).
    struct Call {
        size_t entry;
        std::vector<uint32_t> args;
    };
    const Call calls[] = {
        {0, {handle, uint32_t(reinterpret_cast<uintptr_t>(&id))}},
        {1, {handle, 5, uint32_t(reinterpret_cast<uintptr_t>(ansi)), sizeof ansi}},
        {2, {handle, 5, uint32_t(reinterpret_cast<uintptr_t>(wide)), 7}},
        {4, {handle, 1033}},
        {5, {handle, uint32_t(reinterpret_cast<uintptr_t>(absentIni.c_str()))}},
        {6, {handle, uint32_t(reinterpret_cast<uintptr_t>(mlg.c_str()))}},
        {3, {}},
        {8, {0xFFFFFFFFu}},
    };
    std::vector<uint32_t> made;
    for (const Call &c : calls) {
        const Entry &e = kEntries[c.entry];
        ASSERT_EQ(c.args.size(), size_t(e.arguments)) << e.name;
        uint32_t leftOver = 0xDEAD;
        uint32_t result = CallCounted(GetProcAddress(module_, e.name), c.args.data(), uint32_t(c.args.size()), &leftOver);
        EXPECT_EQ(leftOver, 0u) << e.name << " left " << leftOver << " of " << 4 * e.arguments << " bytes";
        if (c.entry == 3) made.push_back(result);
    }
    for (uint32_t h : made) EXPECT_EQ(x.unInitialize(h), 1);
    EXPECT_EQ(x.unInitialize(handle), 1);
#endif
}

}  // namespace
