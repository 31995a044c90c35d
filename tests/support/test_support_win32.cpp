// The test support on Windows: files, directories, threads, the program's
// directories.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "test_support.h"

namespace qvrtest {

// Does the platform's part of the test support with the wide Windows calls; paths are UTF-8
// outside and are converted on the way in and out. RemoveTree empties a directory depth first,
// since RemoveDirectoryW takes only an empty one. TempDir relies on it for its cleanup.
// RunOnThreads passes each thread a ThreadStart record, which ThreadMain unpacks to call the body.
static void RemoveTree(const std::wstring &dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + L"\\" + name;
            // The read-only attribute would stop the deletion, so it is cleared first. fd still
            // holds the attributes found earlier, so the directory test below is not affected.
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
        // CreateDirectoryW fails when the name is taken, so success means that the directory is
        // new. Otherwise another random name is tried, up to 100 times.
        if (CreateDirectoryW(full.c_str(), nullptr)) {
            root_ = ToUtf8(WString(full.begin(), full.end()));
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() { RemoveTree(Wide(root_)); }

std::string TempDir::Path(const std::string &name) const { return root_ + "\\" + name; }

FILE *OpenStream(const std::string &path, const char *mode) { return _wfopen(Wide(path).c_str(), Wide(mode).c_str()); }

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
    // The vector has its full size from the start because the threads hold pointers to its
    // elements; growing it later could move them.
    std::vector<ThreadStart> starts(static_cast<size_t>(count));
    std::vector<HANDLE> threads;
    for (int i = 0; i < count; ++i) {
        starts[size_t(i)] = {&body, i};
        HANDLE h = CreateThread(nullptr, 0, ThreadMain, &starts[size_t(i)], 0, nullptr);
        if (h == nullptr) throw std::runtime_error("cannot start a thread");
        threads.push_back(h);
    }
    // starts and body must outlive the threads, so the function waits for each thread before it
    // returns.
    for (HANDLE h : threads) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
}

void LetOthersRun() { Sleep(0); }

std::string SourceDir() {
    const char *s = getenv("QVR_TEST_SOURCE_DIR");
    std::string dir = s ? s : ".";
    // ctest hands Wine the Unix path; Wine reaches the Unix root as drive Z:.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
    return dir;
}

}  // namespace qvrtest
