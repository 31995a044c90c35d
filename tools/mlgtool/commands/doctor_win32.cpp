// mlgtool doctor on Windows: the copy loaded with LoadLibraryW, as a host
// loads it.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands/doctor_library.h"
#include "config/ini_override.h"
#include "diag.h"
#include "library_text.h"
#include "os.h"

using namespace qvrcore;

namespace mlgtool {

namespace {

// A path as LoadLibraryW and the profile API take it (QvrWChar is wchar_t
// here).
std::wstring WidePath(const std::string &utf8) { return ToLibrary(utf8, TextInvalid::kReplace); }

// The system's words for error `code`, without the line end.
std::string SystemMessage(DWORD code) {
    wchar_t *text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message = n != 0 ? FromLibrary(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace

LoadedCopy::LoadedCopy(const std::string &path) : path_(path) {
    const std::wstring wide = WidePath(LibraryFilePath(path));
    // No dialog box of the system's when the file is no DLL.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryW(wide.c_str());
    const DWORD error = GetLastError();
    SetErrorMode(mode);
    if (handle_ == nullptr) throw ToolError(path, 0, "the library does not load: " + SystemMessage(error));
}

LoadedCopy::~LoadedCopy() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void *LoadedCopy::Export(const char *name) const {
    FARPROC found = GetProcAddress(static_cast<HMODULE>(handle_), name);
    void *address;
    static_assert(sizeof address == sizeof found, "function pointers of one size");
    std::memcpy(&address, &found, sizeof address);
    return address;
}

std::string LoadedCopy::FileName() const {
    // As the DLL finds its own: GetModuleFileNameW of its module handle.
    std::vector<wchar_t> name(32768);
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(handle_), name.data(), static_cast<DWORD>(name.size()));
    return n == 0 || n >= name.size() ? LibraryFilePath(path_) : FromLibrary(name.data(), n);
}

std::string LoadedCopy::Version() const {
    const std::wstring file = WidePath(FileName());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return "";
    std::vector<char> data(size);
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) || length < sizeof *fixed)
        return "";
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) +
           "." + std::to_string(HIWORD(fixed->dwFileVersionLS));
}

std::optional<std::string> LoadedCopy::Override() const {
    // The DLL shows its override only in a message box. Its block is the
    // shared data section "QVRLangW" of the loaded image, which every process
    // that loads this file sees, laid out as config/ini_override.h gives it:
    // in force when bit 0 of the state word is set and bit 1 (a write under
    // way) clear; a copy of the path counts when the state is the same
    // before and after it.
    const auto *base = static_cast<const unsigned char *>(handle_);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::memcmp(section->Name, "QVRLangW", 8) != 0 || section->Misc.VirtualSize < sizeof(SharedIniOverride))
            continue;
        const auto *block = reinterpret_cast<const volatile SharedIniOverride *>(base + section->VirtualAddress);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const int32_t before = block->overrideSet;
            if ((before & 3) != 1) return std::nullopt;
            std::wstring path;
            for (uint32_t k = 0; k < kOverridePathCapacity - 1 && block->overridePath[k] != 0; ++k)
                path.push_back(block->overridePath[k]);
            MemoryBarrier();
            if (block->overrideSet == before) return FromLibrary(path.data(), path.size());
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> OtherCaseNames(const std::string &) { return {}; }

}  // namespace mlgtool
