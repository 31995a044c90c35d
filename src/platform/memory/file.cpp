// The files of the in-memory layer (memory_files.h): the store, the program's
// side of it, and the byte files the core reads (the MLG file), with the
// contract of platform.h.
#include <string.h>

#include <map>
#include <mutex>
#include <new>
#include <string>

#include "platform/layer.h"
#include "platform/memory/memory_files.h"
#include "platform/memory/memory_store.h"
#include "platform/platform.h"
#include "platform/posix/posix_layer.h"

struct PlatFile {
    MemoryBytes bytes;
};

namespace {

struct StoredFile {
    MemoryBytes bytes;
    bool writable = true;
};

struct Store {
    std::mutex lock;
    std::map<std::string, StoredFile> files;
};

// Made on first use, never destroyed: a host may read a file from the
// destructor of a static object of its own.
Store &TheStore() {
    static Store *store = new Store;
    return *store;
}

uint32_t AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool SameIgnoringCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The entry of `path`, or with `otherCase` of the smallest name in its
// directory that matches it without regard to ASCII case; null when none.
// The caller holds the store's lock.
StoredFile *Find(Store &store, const std::string &path, bool otherCase) {
    auto exact = store.files.find(path);
    if (exact != store.files.end()) return &exact->second;
    if (!otherCase) return nullptr;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = path.substr(dir.size());
    if (base.empty() || base == "." || base == "..") return nullptr;
    for (auto it = store.files.lower_bound(dir); it != store.files.end(); ++it) {
        const std::string &name = it->first;
        if (name.compare(0, dir.size(), dir) != 0) break;
        const std::string rest = name.substr(dir.size());
        if (rest.find('/') == std::string::npos && SameIgnoringCase(rest, base)) return &it->second;
    }
    return nullptr;
}

PlatFile *Open(const std::string &path) {
    MemoryBytes bytes = MemoryStoreRead(path, false);
    if (bytes == nullptr) return nullptr;
    return new (std::nothrow) PlatFile{std::move(bytes)};
}

}  // namespace

MemoryBytes MemoryStoreRead(const std::string &path, bool otherCase) {
    Store &store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    StoredFile *file = Find(store, path, otherCase);
    return file != nullptr ? file->bytes : nullptr;
}

bool MemoryStoreChange(const std::string &path,
                       const std::function<bool(const std::string &bytes, std::string &out, bool &write)> &change) {
    Store &store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    StoredFile *file = Find(store, path, true);
    if (file == nullptr || !file->writable) return false;
    std::string out;
    bool write = false;
    if (!change(*file->bytes, out, write)) return false;
    if (write) file->bytes = std::make_shared<const std::string>(std::move(out));
    return true;
}

void MemoryFilePut(const std::string &path, const void *bytes, size_t size) {
    auto stored = std::make_shared<const std::string>(static_cast<const char *>(bytes), size);
    Store &store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    store.files[path] = StoredFile{std::move(stored), true};
}

bool MemoryFileGet(const std::string &path, std::string &out) {
    MemoryBytes bytes = MemoryStoreRead(path, false);
    if (bytes == nullptr) return false;
    out = *bytes;
    return true;
}

bool MemoryFileSetWritable(const std::string &path, bool writable) {
    Store &store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    StoredFile *file = Find(store, path, false);
    if (file == nullptr) return false;
    file->writable = writable;
    return true;
}

void MemoryFileRemove(const std::string &path) {
    Store &store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    store.files.erase(path);
}

PlatFile *PlatFileOpenWide(const QvrWChar *path) {
    try {
        std::string bytes;
        if (!PosixPathBytes(path, bytes)) return nullptr;
        return Open(bytes);
    } catch (...) {
        return nullptr;  // out of memory
    }
}

// The "ANSI" name is the file system's bytes too: the layer answers
// PlatWideFileOpen with 1 as the POSIX layer does, so the core never takes
// this route but where a test asks for it.
int PlatPathToAnsi(const QvrWChar *path, char *out, uint32_t outSize) {
    if (outSize == 0) return 0;
    out[0] = 0;
    try {
        std::string bytes;
        if (!PosixPathBytes(path, bytes)) return 0;
        if (bytes.size() >= outSize || memchr(bytes.data(), 0, bytes.size()) != nullptr) return 0;
        memcpy(out, bytes.c_str(), bytes.size() + 1);
        return 1;
    } catch (...) {
        return 0;
    }
}

PlatFile *PlatFileOpenAnsi(const char *path) {
    try {
        return Open(path);
    } catch (...) {
        return nullptr;
    }
}

int64_t PlatFileSize(PlatFile *file) { return static_cast<int64_t>(file->bytes->size()); }

size_t LayerFileReadAt(PlatFile *file, uint64_t offset, void *buffer, size_t bytes) {
    const std::string &data = *file->bytes;
    if (offset >= data.size()) return 0;
    const size_t n = bytes < data.size() - offset ? bytes : size_t(data.size() - offset);
    memcpy(buffer, data.data() + offset, n);
    return n;
}

void PlatFileClose(PlatFile *file) { delete file; }
