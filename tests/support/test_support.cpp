#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <sched.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qvrtest {

WString FromUtf8(const std::string &s) {
    WString out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        if (i + n > s.size()) throw std::runtime_error("bad UTF-8 in test data");
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<QvrWChar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<QvrWChar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<QvrWChar>(cp));
        }
    }
    return out;
}

std::string ToUtf8(const WString &w) {
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        uint32_t cp = static_cast<uint16_t>(w[i]);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size() &&
            static_cast<uint16_t>(w[i + 1]) >= 0xDC00 && static_cast<uint16_t>(w[i + 1]) < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint16_t>(w[i + 1]) - 0xDC00);
            ++i;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

#if defined(_WIN32)
static std::wstring Wide(const std::string &utf8) {
    WString w = FromUtf8(utf8);
    return std::wstring(w.begin(), w.end());
}

static void RemoveTree(const std::wstring &dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + L"\\" + name;
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
            else DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

TempDir::TempDir() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH, base);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"qvrtest-%08x", rd());
        std::wstring full = std::wstring(base) + name;
        if (CreateDirectoryW(full.c_str(), nullptr)) {
            root_ = ToUtf8(WString(full.begin(), full.end()));
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() { RemoveTree(Wide(root_)); }

std::string TempDir::Path(const std::string &name) const { return root_ + "\\" + name; }

void WriteFile(const std::string &path, const std::string &bytes) {
    FILE *f = _wfopen(Wide(path).c_str(), L"wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string ReadFile(const std::string &path) {
    FILE *f = _wfopen(Wide(path).c_str(), L"rb");
    if (!f) return std::string();
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

bool FileExists(const std::string &path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveFile(const std::string &path) {
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Wide(path).c_str());
}

std::string BinDir() {
    wchar_t name[4096];
    DWORD n = GetModuleFileNameW(nullptr, name, 4096);
    std::wstring s(name, n);
    s = s.substr(0, s.find_last_of(L"\\/"));
    return ToUtf8(WString(s.begin(), s.end()));
}

#else

static void RemoveTree(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (d) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string full = dir + "/" + name;
            struct stat st;
            if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                chmod(full.c_str(), 0700);
                RemoveTree(full);
            } else {
                unlink(full.c_str());
            }
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

TempDir::TempDir() {
    const char *tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvrtest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary directory");
    root_ = buf.data();
}

TempDir::~TempDir() { RemoveTree(root_); }

std::string TempDir::Path(const std::string &name) const { return root_ + "/" + name; }

void WriteFile(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string ReadFile(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

bool FileExists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void RemoveFile(const std::string &path) { unlink(path.c_str()); }

std::string BinDir() {
    char name[4096];
    ssize_t n = readlink("/proc/self/exe", name, sizeof name - 1);
    if (n <= 0) return ".";
    std::string s(name, static_cast<size_t>(n));
    return s.substr(0, s.rfind('/'));
}

#endif

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

#if defined(_WIN32)
namespace {
struct ThreadStart {
    const std::function<void(int)> *body;
    int index;
};
DWORD WINAPI ThreadMain(void *p) {
    auto *start = static_cast<ThreadStart *>(p);
    (*start->body)(start->index);
    return 0;
}
}  // namespace

void RunOnThreads(int count, const std::function<void(int)> &body) {
    std::vector<ThreadStart> starts(static_cast<size_t>(count));
    std::vector<HANDLE> threads;
    for (int i = 0; i < count; ++i) {
        starts[size_t(i)] = {&body, i};
        HANDLE h = CreateThread(nullptr, 0, ThreadMain, &starts[size_t(i)], 0, nullptr);
        if (h == nullptr) throw std::runtime_error("cannot start a thread");
        threads.push_back(h);
    }
    for (HANDLE h : threads) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
}

void LetOthersRun() { Sleep(0); }
#else
void RunOnThreads(int count, const std::function<void(int)> &body) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
    for (std::thread &t : threads) t.join();
}

void LetOthersRun() { sched_yield(); }
#endif

std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string SourceDir() {
    const char *s = getenv("QVR_TEST_SOURCE_DIR");
    std::string dir = s ? s : ".";
#if defined(_WIN32)
    // ctest hands Wine the Unix path; Wine reaches the Unix root as drive Z:.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
#endif
    return dir;
}

}  // namespace qvrtest
