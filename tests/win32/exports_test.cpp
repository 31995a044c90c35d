// QVRlangW.dll as a file: its export table, the DLLs it imports and its shared
// data section, read from the PE headers by a small reader of its own (no
// loader involved, so what is checked is what a host's loader would find).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr uint32_t kScnMemExecute = 0x20000000;
constexpr uint32_t kScnMemRead = 0x40000000;
constexpr uint32_t kScnMemWrite = 0x80000000;
constexpr uint32_t kScnMemShared = 0x10000000;

struct Section {
    std::string name;
    uint32_t virtualSize;
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
    uint32_t characteristics;
};

struct Export {
    std::string name;
    uint32_t ordinal;
    uint32_t rva;
};

struct Import {
    std::string dll;
    std::vector<std::string> functions;  // by name; ordinal imports as "#n"
};

// Reads a PE32 or PE32+ image from its bytes. Every read is bounds-checked; a defect
// sets `error` and leaves the rest of the fields as far as they got.
class PeImage {
  public:
    explicit PeImage(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

    std::string error;
    uint16_t machine = 0;
    bool pe32Plus = false;  // a 64-bit image
    uint16_t fileCharacteristics = 0;
    std::vector<Section> sections;
    std::string exportModuleName;
    uint32_t ordinalBase = 0;
    uint32_t functionCount = 0;
    std::vector<Export> exports;  // in the order of the name table
    uint32_t exportDirRva = 0, exportDirSize = 0;
    std::vector<Import> imports;

    const Section *SectionOf(uint32_t rva) const {
        for (const Section &s : sections)
            if (rva >= s.virtualAddress && rva < s.virtualAddress + std::max(s.virtualSize, s.rawSize)) return &s;
        return nullptr;
    }

  private:
    uint32_t U16(size_t at) {
        if (at + 2 > bytes_.size()) return Fail("read past the end"), 0;
        return uint8_t(bytes_[at]) | uint8_t(bytes_[at + 1]) << 8;
    }
    uint32_t U32(size_t at) {
        if (at + 4 > bytes_.size()) return Fail("read past the end"), 0;
        return uint32_t(uint8_t(bytes_[at])) | uint32_t(uint8_t(bytes_[at + 1])) << 8 |
               uint32_t(uint8_t(bytes_[at + 2])) << 16 | uint32_t(uint8_t(bytes_[at + 3])) << 24;
    }
    void Fail(const std::string &what) {
        if (error.empty()) error = what;
    }
    // File offset of an RVA, or 0 (with an error) when no section holds it.
    size_t Offset(uint32_t rva) {
        for (const Section &s : sections)
            if (rva >= s.virtualAddress && rva < s.virtualAddress + s.rawSize) return s.rawOffset + (rva - s.virtualAddress);
        Fail("RVA " + std::to_string(rva) + " lies in no section's raw data");
        return 0;
    }
    std::string CString(uint32_t rva) {
        size_t at = Offset(rva);
        std::string s;
        while (error.empty() && at < bytes_.size() && bytes_[at] != 0) s += bytes_[at++];
        if (at >= bytes_.size()) Fail("unterminated name");
        return s;
    }

    void Parse() {
        if (bytes_.size() < 64 || bytes_.compare(0, 2, "MZ") != 0) return Fail("no MZ header");
        const size_t pe = U32(0x3C);
        if (pe + 24 > bytes_.size() || bytes_.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return Fail("no PE signature");
        machine = static_cast<uint16_t>(U16(pe + 4));
        const uint32_t sectionCount = U16(pe + 6);
        const uint32_t optionalSize = U16(pe + 20);
        fileCharacteristics = static_cast<uint16_t>(U16(pe + 22));
        const size_t optional = pe + 24;
        const uint32_t magic = U16(optional);
        if (magic != 0x10B && magic != 0x20B) return Fail("neither a PE32 nor a PE32+ optional header");
        pe32Plus = magic == 0x20B;
        const uint32_t directoryCount = U32(optional + (pe32Plus ? 108 : 92));
        const size_t directories = optional + (pe32Plus ? 112 : 96);
        const size_t table = optional + optionalSize;
        for (uint32_t i = 0; i < sectionCount && error.empty(); ++i) {
            const size_t at = table + 40 * i;
            if (at + 40 > bytes_.size()) return Fail("section table past the end");
            Section s;
            s.name = std::string(bytes_.data() + at, strnlen(bytes_.data() + at, 8));
            s.virtualSize = U32(at + 8);
            s.virtualAddress = U32(at + 12);
            s.rawSize = U32(at + 16);
            s.rawOffset = U32(at + 20);
            s.characteristics = U32(at + 36);
            sections.push_back(s);
        }
        if (directoryCount < 2) return Fail("no export and import directories");
        exportDirRva = U32(directories);
        exportDirSize = U32(directories + 4);
        if (exportDirRva != 0) ParseExports();
        const uint32_t importRva = U32(directories + 8);
        if (importRva != 0) ParseImports(importRva);
    }

    void ParseExports() {
        const size_t dir = Offset(exportDirRva);
        if (!error.empty()) return;
        exportModuleName = CString(U32(dir + 12));
        ordinalBase = U32(dir + 16);
        functionCount = U32(dir + 20);
        const uint32_t nameCount = U32(dir + 24);
        const size_t functions = Offset(U32(dir + 28));
        const size_t names = Offset(U32(dir + 32));
        const size_t ordinals = Offset(U32(dir + 36));
        for (uint32_t i = 0; i < nameCount && error.empty(); ++i) {
            Export e;
            e.name = CString(U32(names + 4 * i));
            const uint32_t index = U16(ordinals + 2 * i);
            if (index >= functionCount) return Fail("name " + e.name + " has no function");
            e.ordinal = ordinalBase + index;
            e.rva = U32(functions + 4 * index);
            exports.push_back(e);
        }
    }

    void ParseImports(uint32_t rva) {
        for (size_t at = Offset(rva); error.empty(); at += 20) {
            const uint32_t lookup = U32(at), nameRva = U32(at + 12), thunks = U32(at + 16);
            if (lookup == 0 && nameRva == 0 && thunks == 0) break;
            Import import;
            import.dll = CString(nameRva);
            // Thunks are 4 bytes in PE32, 8 in PE32+; the top bit marks an
            // import by ordinal, else the low 31 bits are the RVA of hint and name.
            const size_t thunkSize = pe32Plus ? 8 : 4;
            for (size_t t = Offset(lookup != 0 ? lookup : thunks); error.empty(); t += thunkSize) {
                const uint32_t entry = U32(t);
                const uint32_t high = pe32Plus ? U32(t + 4) : 0;
                if (entry == 0 && high == 0) break;
                const bool byOrdinal = pe32Plus ? (high & 0x80000000u) != 0 : (entry & 0x80000000u) != 0;
                if (byOrdinal) import.functions.push_back("#" + std::to_string(entry & 0xFFFF));
                else import.functions.push_back(CString((entry & 0x7FFFFFFFu) + 2));  // after the hint
            }
            imports.push_back(import);
        }
    }

    std::string bytes_;
};

std::string Upper(std::string s) {
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class DllFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        path_ = new std::string(qvrtest::BinDir() + "\\QVRlangW.dll");
        image_ = new PeImage(qvrtest::ReadFile(*path_));
    }
    static void TearDownTestSuite() {
        delete image_;
        delete path_;
    }
    void SetUp() override { ASSERT_EQ(image_->error, "") << *path_; }
    static std::string *path_;
    static PeImage *image_;
};
std::string *DllFile::path_ = nullptr;
PeImage *DllFile::image_ = nullptr;

TEST_F(DllFile, IsADllForTheBuildsArchitecture) {
#if defined(_WIN64)
    EXPECT_EQ(image_->machine, 0x8664) << "IMAGE_FILE_MACHINE_AMD64";
    EXPECT_TRUE(image_->pe32Plus);
#else
    EXPECT_EQ(image_->machine, 0x14C) << "IMAGE_FILE_MACHINE_I386";
    EXPECT_FALSE(image_->pe32Plus);
#endif
    EXPECT_NE(image_->fileCharacteristics & 0x2000, 0) << "IMAGE_FILE_DLL";
}

TEST_F(DllFile, ExportsTheNineFunctionsByNameWithOrdinalsInAlphabeticalOrder) {
    struct Expected {
        const char *name;
        uint32_t ordinal;
    };
    const Expected expected[] = {
        {"GetActiveLanguage", 1}, {"GetLanguageStringA", 2},    {"GetLanguageStringW", 3},
        {"InitializeQVRlagTls", 4}, {"SetActiveLanguage", 5}, {"SetInitQVRlagIniFileW", 6},
        {"SetMLGFile", 7},        {"ShowQVRlagIniFile", 8},     {"UnInitializeQVRlagTls", 9},
    };
    EXPECT_EQ(image_->exportModuleName, "QVRlangW.dll");
    EXPECT_EQ(image_->ordinalBase, 1u);
    EXPECT_EQ(image_->functionCount, 9u) << "functions exported by ordinal alone";
    ASSERT_EQ(image_->exports.size(), 9u);

    std::set<uint32_t> addresses;
    for (size_t i = 0; i < 9; ++i) {
        const Export &e = image_->exports[i];
        // The name table is sorted, so its order is the expected one.
        EXPECT_EQ(e.name, expected[i].name) << "name " << i << " (undecorated, in order)";
        EXPECT_EQ(e.ordinal, expected[i].ordinal) << e.name;
        EXPECT_FALSE(e.rva >= image_->exportDirRva && e.rva < image_->exportDirRva + image_->exportDirSize)
            << e.name << " is forwarded";
        const Section *code = image_->SectionOf(e.rva);
        ASSERT_NE(code, nullptr) << e.name;
        EXPECT_NE(code->characteristics & kScnMemExecute, 0u) << e.name << " does not point to code";
        addresses.insert(e.rva);
    }
    EXPECT_EQ(addresses.size(), 9u) << "two names share one function";
}

TEST_F(DllFile, ImportsSystemDllsOnly) {
    // The C and C++ runtimes and the thread library are linked in whole: a
    // host needs no MinGW DLL beside QVRlangW.dll.
    const std::set<std::string> allowed{"KERNEL32.DLL", "USER32.DLL", "MSVCRT.DLL"};
    std::set<std::string> seen;
    for (const Import &import : image_->imports) {
        const std::string dll = Upper(import.dll);
        EXPECT_EQ(allowed.count(dll), 1u) << "imports " << import.dll;
        seen.insert(dll);
        if (dll == "USER32.DLL") {
            EXPECT_NE(std::find(import.functions.begin(), import.functions.end(), "MessageBoxW"), import.functions.end())
                << "the box of ShowQVRlagIniFile";
        }
    }
    EXPECT_EQ(seen.count("KERNEL32.DLL"), 1u);
    EXPECT_EQ(seen.count("USER32.DLL"), 1u);
}

TEST_F(DllFile, ImportsOnlyFunctionsThatWindowsXpExports) {
    // What the DLL may take from the system: functions that KERNEL32, USER32
    // and msvcrt of Windows XP (and XP x64) export, as far as the library and
    // the runtime parts linked into it use them. Newer ones (GetTickCount64,
    // the Fls*, SRW lock, condition variable and InitOnce functions, which the
    // POSIX-threads runtime would bring) keep the DLL from loading there.
    const std::set<std::string> kernel32{
        "AddVectoredExceptionHandler", "CloseHandle", "CreateEventA", "CreateEventW", "CreateMutexW",
        "CreateSemaphoreA", "CreateSemaphoreW", "DeleteCriticalSection", "DuplicateHandle", "EnterCriticalSection",
        "FreeLibrary", "GetCurrentProcess", "GetCurrentProcessId", "GetCurrentThread", "GetCurrentThreadId",
        "GetLastError", "GetModuleFileNameW", "GetModuleHandleA", "GetModuleHandleW", "GetPrivateProfileStringW",
        "GetProcAddress", "GetSystemTimeAsFileTime", "GetTickCount", "GetVersionExW", "GlobalAlloc", "GlobalFree",
        "GlobalHandle", "GlobalLock", "GlobalUnlock", "InitializeCriticalSection", "IsDBCSLeadByteEx",
        "LeaveCriticalSection", "LoadLibraryA", "LoadLibraryW", "LocalAlloc", "LocalFree", "MultiByteToWideChar",
        "QueryPerformanceCounter", "RaiseException", "ReleaseMutex", "ReleaseSemaphore",
        "RemoveVectoredExceptionHandler", "SetLastError", "SetUnhandledExceptionFilter", "Sleep", "SwitchToThread", "TlsAlloc",
        "TlsFree", "TlsGetValue", "TlsSetValue", "UnhandledExceptionFilter", "VirtualProtect", "VirtualQuery",
        "WaitForSingleObject", "WideCharToMultiByte", "WritePrivateProfileStringW",
        // x64 unwinding, used by the runtime's exception support there
        "RtlAddFunctionTable", "RtlCaptureContext", "RtlLookupFunctionEntry", "RtlUnwindEx", "RtlVirtualUnwind"};
    const std::set<std::string> user32{"MessageBoxW"};
    const std::set<std::string> msvcrt{
        "___lc_codepage_func", "___mb_cur_max_func", "__C_specific_handler", "__dllonexit", "__iob_func",
        "__mb_cur_max", "_amsg_exit", "_errno", "_filelengthi64", "_fileno", "_initterm", "_iob", "_lock",
        "_onexit", "_unlock", "_wfopen", "abort", "atoi", "calloc", "fclose", "fflush", "fgetpos", "fopen",
        "fprintf", "fputc", "fputs", "fread", "free", "fsetpos", "fwrite", "localeconv", "malloc", "memcmp",
        "memcpy", "memmove", "memset", "realloc", "setlocale", "signal", "strchr", "strcmp", "strerror", "strlen",
        "strncmp", "vfprintf", "wcslen"};
    size_t count = 0;
    for (const Import &import : image_->imports) {
        const std::string dll = Upper(import.dll);
        const std::set<std::string> *allowed =
            dll == "KERNEL32.DLL" ? &kernel32 : dll == "USER32.DLL" ? &user32 : dll == "MSVCRT.DLL" ? &msvcrt : nullptr;
        ASSERT_NE(allowed, nullptr) << "imports " << import.dll;
        for (const std::string &function : import.functions) {
            EXPECT_EQ(allowed->count(function), 1u) << import.dll << " " << function << " is not on the list";
            ++count;
        }
    }
    EXPECT_GT(count, 9u) << "the import table was read";
}

TEST_F(DllFile, SharedSectionHoldsTheOverride) {
    std::vector<const Section *> found;
    for (const Section &s : image_->sections)
        if (s.name == "QVRLangW") found.push_back(&s);
    ASSERT_EQ(found.size(), 1u) << "one section named QVRLangW";
    const Section &s = *found[0];
    EXPECT_NE(s.characteristics & kScnMemShared, 0u) << "IMAGE_SCN_MEM_SHARED";
    EXPECT_NE(s.characteristics & kScnMemWrite, 0u) << "IMAGE_SCN_MEM_WRITE";
    EXPECT_NE(s.characteristics & kScnMemRead, 0u) << "IMAGE_SCN_MEM_READ";
    EXPECT_EQ(s.characteristics & kScnMemExecute, 0u) << "IMAGE_SCN_MEM_EXECUTE";
    // The block is 2718 bytes: a 4-byte flag and 1357 UTF-16 code units. GNU as
    // pads COFF sections to a multiple of 4, so the section's virtual size is
    // 2720; anything from 2722 on would mean something else shares it.
    EXPECT_GE(s.virtualSize, 2718u);
    EXPECT_LT(s.virtualSize, 2722u);
}

}  // namespace
