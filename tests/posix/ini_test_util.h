// Helpers for the tests of the POSIX INI layer.
#ifndef QVR_TESTS_POSIX_INI_TEST_UTIL_H
#define QVR_TESTS_POSIX_INI_TEST_UTIL_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace initest {

using qvrtest::WString;

inline WString U(const std::string &utf8) { return qvrtest::FromUtf8(utf8); }

struct ReadResult {
    uint32_t ret;
    WString text;
};

// PlatIniRead into a buffer of `capacity` units.
inline ReadResult Get(const WString &path, const WString &section, const WString &key,
                      uint32_t capacity = 256, const WString &def = u"ERROR") {
    std::vector<QvrWChar> buf(capacity + 1u, 0);
    uint32_t ret = PlatIniRead(path.c_str(), section.c_str(), key.c_str(), def.c_str(), buf.data(),
                               capacity);
    return {ret, WString(buf.data())};
}

inline ReadResult Get(const std::string &path, const std::string &section, const std::string &key) {
    return Get(U(path), U(section), U(key));
}

inline int Put(const std::string &path, const std::string &section, const std::string &key,
               const std::string &value) {
    return PlatIniWrite(U(path).c_str(), U(section).c_str(), U(key).c_str(), U(value).c_str());
}

// Identity and metadata of a file (not following a final symbolic link when
// `follow` is false).
struct FileState {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {0, 0};
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

inline FileState StateOf(const std::string &path, bool follow = true) {
    FileState s;
    struct stat st;
    if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.mtime = st.st_mtim;
    s.mode = st.st_mode;
    s.uid = st.st_uid;
    s.gid = st.st_gid;
    return s;
}

inline bool SameMtime(const FileState &a, const FileState &b) {
    return a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec;
}

// Sets the file's times to 2001-09-09, so that any rewrite shows in them.
inline void SetOldMtime(const std::string &path) {
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the times of " + path);
}

// Names in directory `dir`, sorted, without "." and "..".
inline std::vector<std::string> ListDir(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void MakeDir(const std::string &path) {
    if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + path);
}

// Changes the current directory for the life of the object.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string &dir) {
        char buf[4096];
        if (getcwd(buf, sizeof buf) == nullptr) throw std::runtime_error("getcwd failed");
        old_ = buf;
        if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
    }
    ~ScopedCwd() {
        if (chdir(old_.c_str()) != 0) {
            // The next test's directory is absolute; nothing to recover.
        }
    }
    ScopedCwd(const ScopedCwd &) = delete;
    ScopedCwd &operator=(const ScopedCwd &) = delete;

  private:
    std::string old_;
};

// Printable form of bytes for failure messages.
inline std::string Show(const std::string &bytes) {
    std::string o;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if (c == '\r') o += "\\r";
        else if (c == '\n') o += "\\n";
        else if (c == '\\') o += "\\\\";
        else if (c >= 0x20 && c < 0x7F) o += static_cast<char>(c);
        else {
            o += "\\x";
            o += hex[c >> 4];
            o += hex[c & 15];
        }
    }
    return o;
}

inline std::string Show(const WString &text) { return Show(qvrtest::ToUtf8(text)); }

}  // namespace initest

#endif
