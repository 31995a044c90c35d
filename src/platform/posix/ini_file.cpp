// INI files on disk for the POSIX layer: found by their name, also in another
// case; read whole; rewritten under a lock by way of an atomic replace.
//
// A rewrite replaces the file by a flushed temporary file in the target's
// directory, renamed over it, under flock() on the target itself, so that
// concurrent writers in any thread or process take turns and readers see
// either the old or the new file. It never creates a file: a missing file,
// and a symbolic link that leads to no file, refuse it. The file is opened by
// its name with the system following the links, so that the system's rules
// for links that other users planted apply; the new contents go where the
// links lead.
//
// Paths are used as given. When the last component does not exist, a file in
// the same directory whose name matches without regard to ASCII case is used,
// provided it belongs to the caller or to the super user: in a directory that
// others may write, another user's file of a similar name is not taken.
#include "platform/posix/ini_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Symbolic links followed in a row before giving up.
constexpr int kMaxLinkHops = 40;
// Times a writer starts over because the file it locked was replaced by
// another writer meanwhile.
constexpr int kMaxLockAttempts = 1000;
// Temporary names tried before giving up.
constexpr int kMaxTempAttempts = 100;

uint32_t AsciiLower(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The directory part of `path` including its last '/', or "" for a bare name.
std::string DirPart(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BasePart(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameNameIgnoringCase(const char *a, const std::string &b) {
    size_t i = 0;
    for (; a[i] != 0 && i < b.size(); ++i)
        if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i])))
            return false;
    return a[i] == 0 && i == b.size();
}

// A path to an entry of the directory of `path` whose name equals the last
// component of `path` without regard to ASCII case, and which belongs to the
// caller or to the super user; the smallest such name when there are several.
// False when there is none.
bool FindOtherCase(const std::string &path, std::string &out) {
    std::string dir = DirPart(path);
    std::string base = BasePart(path);
    if (base.empty() || base == "." || base == "..") return false;
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
    const uid_t self = geteuid();
    std::string best;
    bool found = false;
    while (struct dirent *entry = readdir(d)) {
        if (!SameNameIgnoringCase(entry->d_name, base)) continue;
        struct stat st;
        if (fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (st.st_uid != self && st.st_uid != 0) continue;
        if (!found || best.compare(entry->d_name) > 0) best = entry->d_name;
        found = true;
    }
    closedir(d);
    if (found) out = dir + best;
    return found;
}

// The file to read for `path`: `path` itself when it exists, else its match
// of other case when there is one.
std::string ReadTarget(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
    std::string other;
    return FindOtherCase(path, other) ? other : path;
}

// Where a write of `path` goes.
struct WriteTarget {
    // The name the write opens: `path`, or its match of other case.
    std::string entry;
    // The file itself, where the symbolic links from `entry` lead; the new
    // contents are renamed over it.
    std::string path;
};

// False when there is no file to write: no entry of the name in any case,
// a symbolic link that leads to no file, or too many links in a row.
bool ResolveWriteTarget(const std::string &path, WriteTarget &t) {
    std::string cur = path;
    struct stat st;
    if (lstat(cur.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        std::string other;
        if (!FindOtherCase(cur, other)) return false;
        cur = other;
        if (lstat(cur.c_str(), &st) != 0) return false;
    }
    t.entry = cur;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (!S_ISLNK(st.st_mode)) {
            t.path = cur;
            return true;
        }
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        ssize_t len = readlink(cur.c_str(), &target[0], target.size());
        if (len <= 0 || static_cast<size_t>(len) >= target.size()) return false;
        target.resize(static_cast<size_t>(len));
        cur = target[0] == '/' ? target : DirPart(cur) + target;
        if (lstat(cur.c_str(), &st) != 0) return false;
    }
    return false;
}

int OpenNoBlock(const char *path, int flags) {
    // O_NONBLOCK keeps a FIFO from stalling the open; it is refused afterwards
    // as not a regular file.
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The whole regular file open as `fd`; false for other kinds of file, files
// over kIniMaxBytes and read errors.
bool ReadAll(int fd, std::string &out) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kIniMaxBytes) return false;
    out.clear();
    out.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t got = pread(fd, chunk, sizeof chunk, static_cast<off_t>(out.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (static_cast<size_t>(got) > kIniMaxBytes - out.size()) return false;
        out.append(chunk, static_cast<size_t>(got));
    }
}

bool WriteAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

int LockExclusive(int fd) {
    int r;
    do {
        r = flock(fd, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    return r;
}

// `path` open and locked exclusively, or -1 (errno tells why). The file is
// opened for reading only, so that nothing is told it was written; where
// flock() is carried out as a POSIX record lock (NFS), an exclusive lock needs
// a descriptor open for writing, and the file is opened once more that way.
int OpenLocked(const std::string &path) {
    int fd = OpenNoBlock(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    if (LockExclusive(fd) == 0) return fd;
    bool retry = errno == EBADF;
    close(fd);
    if (!retry) return -1;
    fd = OpenNoBlock(path.c_str(), O_RDWR);
    if (fd < 0) return -1;
    if (LockExclusive(fd) == 0) return fd;
    close(fd);
    return -1;
}

std::atomic<uint32_t> g_tempCounter{0};

void AppendHex(std::string &s, uint64_t v) {
    char digits[17];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n > 0) s.push_back(digits[--n]);
}

// Puts `bytes` in place of the file at `path` by way of a flushed temporary
// file in the same directory. `old` describes the file replaced, whose
// permission bits and owner the new one gets.
bool ReplaceFile(const std::string &path, const std::string &bytes, const struct stat &old) {
    std::string dir = DirPart(path);
    std::string base = BasePart(path).substr(0, 200);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxTempAttempts && fd < 0; ++attempt) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        temp = dir + "." + base + ".";
        AppendHex(temp, static_cast<uint64_t>(getpid()));
        temp.push_back('-');
        AppendHex(temp, g_tempCounter.fetch_add(1));
        temp.push_back('-');
        AppendHex(temp, static_cast<uint64_t>(now.tv_nsec));
        temp += ".tmp";
        do {
            fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    if (ok) {
        // The owner can be kept only by a process allowed to give files away;
        // the group alone may still work. The mode goes last, because a change
        // of owner clears the set-ID bits.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
                // The new file keeps this process's owner and group.
            }
        }
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    int dfd = OpenNoBlock(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        fsync(dfd);  // makes the rename durable where the file system allows
        close(dfd);
    }
    return true;
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The rewrite of an existing file, `fd` open on it and locked.
bool RewriteLocked(int fd, const std::string &path, const IniRewrite &edit) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A file without any write permission bit counts as read-only for every
    // user, root included, as the read-only attribute does on Windows.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    std::string bytes;
    if (!ReadAll(fd, bytes)) return false;
    std::string out;
    switch (edit(bytes, out)) {
        case IniEdit::kUnchanged:
            return true;
        case IniEdit::kChanged:
            return ReplaceFile(path, out, st);
        case IniEdit::kRefused:
            break;
    }
    return false;
}

}  // namespace

bool PosixIniLoad(const std::string &path, std::string &bytes) {
    int fd = OpenNoBlock(ReadTarget(path).c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool loaded = ReadAll(fd, bytes);
    close(fd);
    return loaded;
}


bool PosixIniRewrite(const std::string &path, const IniRewrite &edit) {
    for (int attempt = 0; attempt < kMaxLockAttempts; ++attempt) {
        WriteTarget t;
        if (!ResolveWriteTarget(path, t)) return false;
        // The system follows the links of the entry itself, and refuses those
        // its rules forbid; what it opened must be the file found above.
        int fd = OpenLocked(t.entry);
        if (fd < 0) {
            if (errno == ENOENT) continue;  // removed or renamed meanwhile
            return false;
        }
        // Another writer may have renamed a new file over the one locked, or
        // links may now lead elsewhere: then start over.
        WriteTarget now;
        struct stat locked, current;
        bool same = ResolveWriteTarget(path, now) && now.entry == t.entry && now.path == t.path &&
                    fstat(fd, &locked) == 0 && stat(t.path.c_str(), &current) == 0 &&
                    SameFile(locked, current);
        bool ok = same && RewriteLocked(fd, t.path, edit);
        close(fd);  // releases the lock
        if (same) return ok;
    }
    return false;
}

