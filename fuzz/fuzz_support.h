// What the fuzz targets share: the libFuzzer entry points, a check that
// stops the process with a message (libFuzzer then keeps the input as a
// crash), and small file helpers for native and Windows builds. Header only,
// so that every target and its replay program build from one source file.
#ifndef QVR_FUZZ_SUPPORT_H
#define QVR_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QVRlangW.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace qvrfuzz {

using WText = std::basic_string<QvrWChar>;

[[noreturn]] inline void Fail(const char *file, int line, const char *what, const std::string &detail) {
    fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, what, detail.c_str());
    fflush(stderr);
    abort();
}

// FUZZ_CHECK(condition, detail): `detail` is a std::string expression,
// evaluated only when the condition does not hold.
#define FUZZ_CHECK(cond, detail)                                     \
    do {                                                             \
        if (!(cond)) ::qvrfuzz::Fail(__FILE__, __LINE__, #cond, (detail)); \
    } while (0)

// Code units as hexadecimal, for messages.
inline std::string Hex(const QvrWChar *units, size_t n) {
    std::string out;
    char cell[8];
    for (size_t i = 0; i < n; ++i) {
        snprintf(cell, sizeof cell, "%s%04X", i ? " " : "", static_cast<unsigned>(static_cast<uint16_t>(units[i])));
        out += cell;
    }
    return out;
}
inline std::string Hex(const WText &text) { return "[" + Hex(text.data(), text.size()) + "]"; }

inline WText Widen(const std::string &ascii) { return WText(ascii.begin(), ascii.end()); }

// A buffer for one kind of call, kept from call to call and input to input:
// its allocation is exactly `units` long, so that the address sanitizer
// still sees a write past its end, and it is filled with the sentinel
// before each use. (A vector's size alone would not do: the sanitizer does
// not guard the room of a vector between its size and its capacity.)
template <typename T>
T *Fresh(std::vector<T> &buffer, size_t units, T sentinel) {
    if (buffer.size() != units) std::vector<T>(units).swap(buffer);
    std::fill(buffer.begin(), buffer.end(), sentinel);
    return buffer.data();
}

#if defined(_WIN32)
inline std::wstring Native(const std::string &utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], n);
    out.resize(wcslen(out.c_str()));
    return out;
}
inline WText PathText(const std::string &path) {
    std::wstring w = Native(path);
    return WText(w.begin(), w.end());
}
#else
// Paths made here are ASCII.
inline WText PathText(const std::string &path) { return Widen(path); }
#endif

inline bool WriteBytes(const std::string &path, const void *bytes, size_t size) {
#if defined(_WIN32)
    SetFileAttributesW(Native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    FILE *f = _wfopen(Native(path).c_str(), L"wb");
#else
    FILE *f = fopen(path.c_str(), "wb");
#endif
    if (f == nullptr) return false;
    bool ok = size == 0 || fwrite(bytes, 1, size, f) == size;
    return (fclose(f) == 0) && ok;
}

inline bool ReadBytes(const std::string &path, std::string &out) {
#if defined(_WIN32)
    FILE *f = _wfopen(Native(path).c_str(), L"rb");
#else
    FILE *f = fopen(path.c_str(), "rb");
#endif
    if (f == nullptr) return false;
    out.clear();
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    fclose(f);
    return true;
}

inline void RemovePath(const std::string &path) {
#if defined(_WIN32)
    SetFileAttributesW(Native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Native(path).c_str());
#else
    unlink(path.c_str());
#endif
}

inline void RemoveDir(const std::string &path) {
#if defined(_WIN32)
    RemoveDirectoryW(Native(path).c_str());
#else
    rmdir(path.c_str());
#endif
}

// A new private directory for a target's files. On Linux it lies in /dev/shm
// when that can be used, so that the fsync of every INI write costs nothing.
inline std::string MakeWorkDirectory(const char *tag) {
#if defined(_WIN32)
    wchar_t base[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH, base);
    if (n == 0 || n > MAX_PATH) Fail(__FILE__, __LINE__, "GetTempPathW", "no temporary directory");
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        std::string name = std::string("qvrfuzz-") + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(attempt);
        std::wstring full = std::wstring(base) + std::wstring(name.begin(), name.end());
        if (CreateDirectoryW(full.c_str(), nullptr)) {
            int k = WideCharToMultiByte(CP_UTF8, 0, full.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string utf8(size_t(k), '\0');
            WideCharToMultiByte(CP_UTF8, 0, full.c_str(), -1, &utf8[0], k, nullptr, nullptr);
            utf8.resize(size_t(k) - 1);
            return utf8;
        }
    }
    Fail(__FILE__, __LINE__, "CreateDirectoryW", "no work directory");
#else
    std::string base;
    const char *tmp = getenv("TMPDIR");
    if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    else base = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
    std::string templ = base + "/qvrfuzz-" + tag + "-XXXXXX";
    if (mkdtemp(&templ[0]) == nullptr) Fail(__FILE__, __LINE__, "mkdtemp", templ);
    return templ;
#endif
}

inline std::string Join(const std::string &dir, const char *name) {
#if defined(_WIN32)
    return dir + "\\" + name;
#else
    return dir + "/" + name;
#endif
}

}  // namespace qvrfuzz

#endif
