// The Win32 platform layer where Windows behaviour meets the contract of
// platform/platform.h: the version query and the wide file route it selects,
// the file name of a module other than the library's, the shared block as a
// data section, a profile write that makes a missing file, code page
// conversion cut at whole characters. The contract that both layers share is
// tested in tests/platform.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/context.h"
#include "platform/platform.h"
#include "platform/win32/win32_layer.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

constexpr char kByteSentinel = static_cast<char>(0xCC);

std::string Hex(const char *bytes, size_t n) { return qvrtest::Hex(std::string(bytes, n)); }

// ---- Version and the wide file route -------------------------------------------

// The rule applies to every version the query can report, also those this
// system is not: NT 4.0 and the 9x family open by the ANSI path.
TEST(Win32Layer, VersionRule) {
    struct VersionCase {
        uint32_t platformId;
        uint32_t majorVersion;
        bool qualifies;
    };
    const VersionCase kVersionCases[] = {
        {2, 5, true},  {2, 6, true},  {2, 10, true}, {2, 0xFFFFFFFFu, true}, {2, 4, false},
        {2, 0, false}, {1, 4, false}, {1, 5, false}, {1, 10, false},         {0, 10, false},
        {3, 10, false}, {0xFFFFFFFFu, 10, false},
    };
    for (const VersionCase &c : kVersionCases)
        EXPECT_EQ(Win32WideOpenQualifies(c.platformId, c.majorVersion), c.qualifies)
            << "platform " << c.platformId << ", major version " << c.majorVersion;
}

TEST(Win32Layer, WideFileOpenOnAnNtSystemOfMajorVersionFiveOrMore) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExW(&info));
#pragma GCC diagnostic pop
    EXPECT_EQ(info.dwPlatformId, 2u) << "VER_PLATFORM_WIN32_NT";
    EXPECT_GE(info.dwMajorVersion, 5u);
    EXPECT_EQ(PlatWideFileOpen(), 1);

    // So a context opens its MLG file by the wide path.
    LanguageContext context{};
    DetectWideFileOpen(&context);
    EXPECT_EQ(context.useWideFileOpen, 1);
}

// ---- Module file name ---------------------------------------------------------------

TEST(Win32Layer, ModuleFileNameOfTheModuleGiven) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    wchar_t name[2048];
    ASSERT_EQ(PlatModuleFileName(kernel, name, 2048), 1);
    std::wstring lower(name);
    for (wchar_t &c : lower) c = static_cast<wchar_t>(towlower(c));
    const std::wstring tail = L"\\kernel32.dll";
    ASSERT_GE(lower.size(), tail.size());
    EXPECT_EQ(lower.substr(lower.size() - tail.size()), tail) << qvrtest::ToUtf8(name);
    EXPECT_EQ(PlatPathSeparator(), L'\\');
}

// ---- The shared block ------------------------------------------------------------------

TEST(Win32Layer, SharedBlockIsTheSharedSectionOfTheModuleHoldingTheCode) {
    // Linked statically here, the layer's section is part of this program.
    auto *base = reinterpret_cast<const unsigned char *>(GetModuleHandleW(nullptr));
    auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER *sections = IMAGE_FIRST_SECTION(nt);
    const IMAGE_SECTION_HEADER *shared = nullptr;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        if (std::strncmp(reinterpret_cast<const char *>(sections[i].Name), "QVRLangW", 8) == 0) shared = &sections[i];
    ASSERT_NE(shared, nullptr) << "no section QVRLangW";
    EXPECT_NE(shared->Characteristics & IMAGE_SCN_MEM_SHARED, 0u);

    auto *block = static_cast<const unsigned char *>(PlatSharedBlock());
    const unsigned char *start = base + shared->VirtualAddress;
    EXPECT_GE(block, start);
    EXPECT_LE(block + kPlatSharedBlockSize, start + shared->Misc.VirtualSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
    EXPECT_EQ(PlatSharedBlock(), block) << "one block";

    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(block, &info, sizeof info), 0u);
    EXPECT_TRUE(info.Protect == PAGE_READWRITE || info.Protect == PAGE_WRITECOPY || info.Protect == PAGE_EXECUTE_READWRITE)
        << "protection " << info.Protect;
}

// ---- Profile writes ------------------------------------------------------------------

// The profile API makes a missing file (the POSIX layer never does).
TEST(Win32Layer, IniWriteCreatesAMissingFile) {
    qvrtest::TempDir dir;
    const std::wstring path = qvrtest::Wide(dir.Path("new.ini"));
    ASSERT_EQ(PlatIniWrite(path.c_str(), L"main", L"DefaultLanguage", L"3"), 1);
    wchar_t value[8];
    EXPECT_EQ(PlatIniRead(path.c_str(), L"main", L"DefaultLanguage", L"ERROR", value, 8), 1u);
    EXPECT_EQ(std::wstring(value), L"3");
}

// ---- Code pages ------------------------------------------------------------------------

TEST(Win32Layer, CodePageConversionCutsAtWholeCharacters) {
    struct Case {
        int32_t codePage;
        const char *text;  // UTF-8
        int32_t bufferSize;
        const char *bytes;  // what comes before the terminator, in hex
        int result;
    };
    const Case cases[] = {
        {1252, "Größe", 16, "47 72 F6 DF 65", 1},
        {1252, "Größe", 6, "47 72 F6 DF 65", 1},
        {1252, "Größe", 5, "47 72 F6 DF", 0},
        {1252, "Größe", 1, "", 0},
        // Not in 1252: the system's best fit where it has one (flags 0 allow
        // it), else the code page's default character.
        {1252, "Ω", 4, "4F", 1},
        {1252, "a\xE6\x96\x87", 4, "61 3F", 1},
        {65001, "aé€", 7, "61 C3 A9 E2 82 AC", 1},
        {65001, "aé€", 6, "61 C3 A9", 0},
        {65001, "aé€", 3, "61", 0},
        // The pair takes 4 bytes; its first half alone must not be converted.
        {65001, "a\xF0\x9F\x98\x80", 5, "61", 0},
        {65001, "a\xF0\x9F\x98\x80", 6, "61 F0 9F 98 80", 1},
        {932, "a\xE3\x81\x82" "b", 3, "61", 0},  // a two-byte character does not fit
        {932, "a\xE3\x81\x82" "b", 4, "61 82 A0", 0},
        {12345, "abc", 8, "", 0},  // no such code page
    };
    constexpr size_t kGuard = 8;
    for (const Case &c : cases) {
        const std::string what = std::to_string(c.codePage) + " '" + c.text + "' into " + std::to_string(c.bufferSize);
        const std::wstring text = qvrtest::Wide(c.text);
        std::vector<char> buffer(c.bufferSize + kGuard, kByteSentinel);
        EXPECT_EQ(PlatWideToCodePage(c.codePage, text.c_str(), text.size(), buffer.data(), c.bufferSize), c.result) << what;
        const size_t n = strnlen(buffer.data(), c.bufferSize);
        ASSERT_LT(n, size_t(c.bufferSize)) << what << ": not terminated within the buffer";
        EXPECT_EQ(Hex(buffer.data(), n), c.bytes) << what;
        for (size_t i = c.bufferSize; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kByteSentinel) << what << " at " << i;
    }
    char untouched[4] = {kByteSentinel, kByteSentinel, kByteSentinel, kByteSentinel};
    EXPECT_EQ(PlatWideToCodePage(1252, L"abc", 3, untouched, 0), 0);
    EXPECT_EQ(Hex(untouched, 4), "CC CC CC CC") << "bufferSize 0 wrote";
}

}  // namespace
