// The Win32 platform layer where Windows behaviour meets the contract of
// platform/platform.h: the version query and the wide file route it selects,
// module file names and short buffers, thread-local slots after they are
// freed, the shared block as a data section, profile reads cut to capacity,
// code page conversion cut at whole characters, files by wide path.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame/context.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using qvrtest::TempDir;

constexpr wchar_t kUnitSentinel = 0xBEEF;
constexpr char kByteSentinel = static_cast<char>(0xCC);

std::wstring Wide(const std::string &utf8) { return qvrtest::FromUtf8(utf8); }

std::string Hex(const char *bytes, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Runs `body` on a new thread and waits for it.
template <typename F>
void OnOtherThread(F body) {
    std::thread t(body);
    t.join();
}

// ---- Version and the wide file route -------------------------------------------

TEST(Win32Layer, VersionIsAnNtSystemOfMajorVersionFiveOrMore) {
    uint32_t platformId = 0xFFFF, major = 0xFFFF;
    ASSERT_EQ(PlatVersion(&platformId, &major), 1);
    EXPECT_EQ(platformId, 2u) << "VER_PLATFORM_WIN32_NT";
    EXPECT_GE(major, 5u);

    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExW(&info));
#pragma GCC diagnostic pop
    EXPECT_EQ(platformId, info.dwPlatformId);
    EXPECT_EQ(major, info.dwMajorVersion);

    // So a context opens its MLG file by the wide path.
    LanguageContext context{};
    DetectWideFileOpen(&context);
    EXPECT_EQ(context.useWideFileOpen, 1);
}

// ---- Module file name ---------------------------------------------------------------

TEST(Win32Layer, ModuleFileNameNeedsRoomForTheWholeNameAndItsTerminator) {
    wchar_t expected[4096];
    const DWORD length = GetModuleFileNameW(nullptr, expected, 4096);
    ASSERT_GT(length, 3u);
    ASSERT_LT(length, 4096u);
    constexpr size_t kGuard = 8;
    struct Case {
        uint32_t capacity;
        int result;
    };
    const Case cases[] = {
        {0, 0}, {1, 0}, {length - 1, 0}, {length, 0}, {length + 1, 1}, {length + 2, 1}, {2048, 1},
    };
    for (const Case &c : cases) {
        const std::string what = "capacity " + std::to_string(c.capacity) + " for " + std::to_string(length) + " units";
        std::vector<wchar_t> buffer(c.capacity + kGuard, kUnitSentinel);
        // This program's own file: the static library has no module entry, so
        // null stands for the program.
        EXPECT_EQ(PlatModuleFileName(nullptr, buffer.data(), c.capacity), c.result) << what;
        for (size_t i = c.capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], kUnitSentinel) << what << ": written at " << i;
        if (c.result == 1) {
            EXPECT_EQ(std::wstring(buffer.data()), std::wstring(expected, length)) << what;
        }
        if (c.capacity == 0) {
            EXPECT_EQ(buffer[0], kUnitSentinel) << what;
        }
    }
}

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

// ---- Thread-local slots -------------------------------------------------------------

TEST(Win32Layer, SlotValuesBelongToTheirThread) {
    int mine = 0, theirs = 0;
    const uint32_t slot = PlatSlotAlloc();
    ASSERT_NE(slot, kPlatNoSlot);
    EXPECT_EQ(PlatSlotGet(slot), nullptr) << "a new slot is empty";
    ASSERT_EQ(PlatSlotSet(slot, &mine), 1);
    OnOtherThread([&] {
        EXPECT_EQ(PlatSlotGet(slot), nullptr) << "another thread sees this thread's value";
        EXPECT_EQ(PlatSlotSet(slot, &theirs), 1);
        EXPECT_EQ(PlatSlotGet(slot), &theirs);
    });
    EXPECT_EQ(PlatSlotGet(slot), &mine);
    EXPECT_EQ(PlatSlotFree(slot), 1);
}

TEST(Win32Layer, FreedSlotIsEmptyEverywhereAndRefusesValues) {
    int mine = 0, theirs = 0, later = 0;
    const uint32_t slot = PlatSlotAlloc();
    ASSERT_NE(slot, kPlatNoSlot);
    ASSERT_EQ(PlatSlotSet(slot, &mine), 1);

    // A thread that stored a value and is still running when the slot goes.
    std::atomic<int> step{0};
    void *seenAfterFree = &later;
    int setAfterFree = -1;
    std::thread other([&] {
        PlatSlotSet(slot, &theirs);
        step = 1;
        while (step != 2) std::this_thread::yield();
        seenAfterFree = PlatSlotGet(slot);
        setAfterFree = PlatSlotSet(slot, &theirs);
    });
    while (step != 1) std::this_thread::yield();
    ASSERT_EQ(PlatSlotFree(slot), 1);
    step = 2;
    other.join();

    EXPECT_EQ(seenAfterFree, nullptr) << "the other thread's value outlived the slot";
    EXPECT_EQ(setAfterFree, 0) << "a freed slot took a value on the other thread";
    EXPECT_EQ(PlatSlotGet(slot), nullptr);
    EXPECT_EQ(PlatSlotSet(slot, &later), 0) << "a freed slot took a value";
    EXPECT_EQ(PlatSlotGet(slot), nullptr) << "a freed slot keeps a value";
    EXPECT_EQ(PlatSlotFree(slot), 0) << "freed twice";

    // Allocated again (possibly the same index): empty in every thread.
    const uint32_t again = PlatSlotAlloc();
    ASSERT_NE(again, kPlatNoSlot);
    EXPECT_EQ(PlatSlotGet(again), nullptr);
    OnOtherThread([&] { EXPECT_EQ(PlatSlotGet(again), nullptr); });
    EXPECT_EQ(PlatSlotFree(again), 1);
}

TEST(Win32Layer, IndexesNeverAllocatedAreRefused) {
    int value = 0;
    // A free index below the system's limit, one beyond it, and the failure value.
    const uint32_t probe = PlatSlotAlloc();
    ASSERT_NE(probe, kPlatNoSlot);
    ASSERT_EQ(PlatSlotFree(probe), 1);
    const uint32_t indexes[] = {probe, 1088, 5000, 0x7FFFFFFF, kPlatNoSlot};
    for (uint32_t index : indexes) {
        EXPECT_EQ(PlatSlotGet(index), nullptr) << index;
        EXPECT_EQ(PlatSlotSet(index, &value), 0) << index;
        EXPECT_EQ(PlatSlotGet(index), nullptr) << index;
        EXPECT_EQ(PlatSlotFree(index), 0) << index;
    }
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

// ---- Profile reads -------------------------------------------------------------------

TEST(Win32Layer, IniReadCutsToCapacityLessOne) {
    TempDir dir;
    const std::wstring path = Wide(dir.Path("cut.ini"));
    qvrtest::WriteFile(dir.Path("cut.ini"), std::string("[s]\r\nk=abcdef\r\n"));
    struct Case {
        const wchar_t *key;
        uint32_t capacity;
        const wchar_t *text;  // null: nothing written at all
        uint32_t result;
    };
    const Case cases[] = {
        {L"k", 0, nullptr, 0}, {L"k", 1, L"", 0},      {L"k", 2, L"a", 1},          {L"k", 6, L"abcde", 5},
        {L"k", 7, L"abcdef", 6}, {L"k", 16, L"abcdef", 6}, {L"none", 3, L"ER", 2}, {L"none", 16, L"ERROR", 5},
    };
    for (const Case &c : cases) {
        const std::string what = qvrtest::ToUtf8(c.key) + ", capacity " + std::to_string(c.capacity);
        std::vector<wchar_t> buffer(c.capacity + 4, kUnitSentinel);
        EXPECT_EQ(PlatIniRead(path.c_str(), L"s", c.key, L"ERROR", buffer.data(), c.capacity), c.result) << what;
        if (c.text == nullptr) {
            EXPECT_EQ(buffer[0], kUnitSentinel) << what;
            continue;
        }
        EXPECT_EQ(std::wstring(buffer.data()), c.text) << what;
        for (size_t i = c.capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kUnitSentinel) << what << " at " << i;
    }
}

TEST(Win32Layer, IniWriteCreatesTheFileOrFails) {
    TempDir dir;
    const std::wstring path = Wide(dir.Path("new.ini"));
    ASSERT_EQ(PlatIniWrite(path.c_str(), L"main", L"DefaultLanguage", L"3"), 1);
    wchar_t value[8];
    EXPECT_EQ(PlatIniRead(path.c_str(), L"main", L"DefaultLanguage", L"ERROR", value, 8), 1u);
    EXPECT_EQ(std::wstring(value), L"3");
    const std::wstring unreachable = Wide(dir.Path("no-such-dir\\x.ini"));
    EXPECT_EQ(PlatIniWrite(unreachable.c_str(), L"main", L"DefaultLanguage", L"3"), 0);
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
        const std::wstring text = Wide(c.text);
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

// ---- Files by wide path ------------------------------------------------------------------

TEST(Win32Layer, FileOpensByAWidePathBeyondTheAnsiCodePage) {
    TempDir dir;
    // Cyrillic and CJK: no single ANSI code page holds both.
    const std::string name = dir.Path("Gr\xC3\xB6\xC3\x9F" "e-\xD0\xB6-\xE6\x96\x87.bin");
    qvrtest::WriteFile(name, std::string("\x01\x02\x03\x04\x05", 5));
    const std::wstring path = Wide(name);
    PlatFile *file = PlatFileOpenWide(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PlatFileSize(file), 5);
    unsigned char bytes[8] = {};
    EXPECT_EQ(PlatFileReadAt(file, 0, bytes, 8), 5u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 5);
    PlatFileClose(file);
    EXPECT_EQ(PlatFileOpenWide(Wide(dir.Path("absent.bin")).c_str()), nullptr);
}

}  // namespace
