// INI files on disk for the POSIX layer: found by their name, also in another
// case; read whole under a shared lock; changed under an exclusive one.
//
// Locks: flock() on the file itself, shared for a read, exclusive from a
// writer's read to its last write, so that concurrent writers in any thread
// or process take turns and readers never see a change half made. A lock is
// waited for kLockWaitMs at most: any process that can open the file can hold
// its lock for good. After that wait a read goes on without the lock and a
// write fails, leaving the file as it was; until the lock is had again, later
// accesses of the same file only try it once instead of waiting again.
//
// A change that keeps the file's size and lies within one 512-byte sector
// (a new position of as many digits as the old one) is written in place:
// one write of the bytes that differ, which a kill cannot cut, and which a
// crash leaves old or new, as the sector is written whole. Any other change
// goes to an unnamed temporary file in the target's directory (O_TMPFILE,
// where the file system has it; else a file of a fixed name beside the
// target, which the next write removes when a killed write left it),
// flushed, linked in and renamed over the target, so that a reader or a
// crash sees the old or the new file. The rename is not flushed: after a
// crash the file is the old one or the new one, both whole. Where the
// directory cannot be written, the change is written in place: a shorter
// value padded with blanks to the old one's size (it reads the same), a
// longer one by rewriting the file from the value on, and undone when that
// write fails.
//
// A write never creates a file: a missing file, and a symbolic link that
// leads to no file, refuse it. It follows symbolic links to the file they
// lead to, except, whatever the system's own setting, a link in a directory
// that everyone may write and that is sticky (as /tmp is), when the link
// belongs neither to the caller nor to the directory's owner: the rule the
// kernel applies with fs.protected_symlinks, so that a link planted there by
// another user cannot make the caller rewrite a file of its choice.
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

#include "text/ini_text.h"

namespace {

// Symbolic links followed in a row before giving up.
constexpr int kMaxLinkHops = 40;
// Times a writer starts over because the file it locked was replaced by
// another writer meanwhile.
constexpr int kMaxLockAttempts = 1000;
// Temporary names tried before giving up.
constexpr int kMaxTempAttempts = 100;
// The longest wait for a lock, in milliseconds.
constexpr int64_t kLockWaitMs = 1000;
// Size of the unit a disk writes whole (the smallest sector there is).
constexpr size_t kSectorBytes = 512;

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
    // The name the write was asked for: `path`, or its match of other case.
    std::string entry;
    // The file itself, where the symbolic links from `entry` lead; the change
    // is made to it.
    std::string path;
};

// True when following the symbolic link `link` (whose lstat is `st`) is what
// the kernel forbids under fs.protected_symlinks: the link lies in a sticky
// directory that everyone may write and belongs neither to the caller nor
// to that directory's owner.
bool ForbiddenLink(const std::string &link, const struct stat &st) {
    std::string dir = DirPart(link);
    struct stat d;
    if (stat(dir.empty() ? "." : dir.c_str(), &d) != 0) return true;
    const bool shared = (d.st_mode & S_ISVTX) != 0 && (d.st_mode & S_IWOTH) != 0;
    return shared && st.st_uid != geteuid() && st.st_uid != d.st_uid;
}

// False when there is no file to write: no entry of the name in any case,
// a symbolic link that leads to no file or that may not be followed, or too
// many links in a row.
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
        if (ForbiddenLink(cur, st)) return false;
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
        // A regular file reads short only at its end: no read more to learn it.
        if (static_cast<size_t>(got) < sizeof chunk) return true;
    }
}

bool PwriteAll(int fd, const char *bytes, size_t size, size_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t put = pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---- Locks ------------------------------------------------------------------

int64_t NowMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The file whose lock a wait gave up on last (device and inode folded into
// one word, its lowest bit set when the wait was for the exclusive lock; 0:
// none). Accesses of that file only try its lock until one gets it, so that a
// lock held for good costs one wait, not one per access. A shared lock had
// clears only a wait for a shared one: a holder of a shared lock makes
// writers wait, not readers.
std::atomic<uint64_t> g_stalledFile{0};

uint64_t FileWord(const struct stat &st) {
    uint64_t w = (static_cast<uint64_t>(st.st_dev) * 0x9e3779b97f4a7c15u) ^ static_cast<uint64_t>(st.st_ino);
    w &= ~uint64_t{1};
    return w == 0 ? 2 : w;
}

enum class Lock { kHeld, kTimedOut, kFailed };

// flock(fd, op) waited for kLockWaitMs at most (flock has no timed wait: it
// is tried again after growing pauses). kFailed with errno set when the
// system refuses the lock itself.
Lock LockBounded(int fd, int op) {
    uint64_t word = 0;  // known once the lock was busy
    int64_t deadline = -1;
    long pauseUs = 50;
    for (;;) {
        if (flock(fd, op | LOCK_NB) == 0) {
            if (word != 0 || g_stalledFile.load() != 0) {
                struct stat st;
                const uint64_t file = word != 0 ? word : (fstat(fd, &st) == 0 ? FileWord(st) : 0);
                uint64_t expected = file;  // a wait for the shared lock
                if (file != 0) g_stalledFile.compare_exchange_strong(expected, 0);
                expected = file | 1;  // one for the exclusive lock
                if (file != 0 && op == LOCK_EX) g_stalledFile.compare_exchange_strong(expected, 0);
            }
            return Lock::kHeld;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Lock::kFailed;
        if (word == 0) {
            struct stat st;
            if (fstat(fd, &st) != 0) return Lock::kFailed;
            word = FileWord(st);
        }
        if ((g_stalledFile.load() & ~uint64_t{1}) == word) return Lock::kTimedOut;
        const int64_t now = NowMs();
        if (deadline < 0) deadline = now + kLockWaitMs;
        if (now >= deadline) {
            g_stalledFile.store(word | (op == LOCK_EX ? 1 : 0));
            return Lock::kTimedOut;
        }
        struct timespec pause = {0, pauseUs * 1000};
        nanosleep(&pause, nullptr);
        if (pauseUs < 5000) pauseUs *= 2;
    }
}

// `path` open without following a last symbolic link, locked exclusively,
// or -1 (`timedOut` tells whether the lock was not had in time, errno
// otherwise). The file is opened for reading only, so that nothing is told it
// was written; where flock() is carried out as a POSIX record lock (NFS), an
// exclusive lock needs a descriptor open for writing, and the file is opened
// once more that way.
int OpenLocked(const std::string &path, bool &timedOut) {
    timedOut = false;
    for (int flags : {O_RDONLY, O_RDWR}) {
        int fd = OpenNoBlock(path.c_str(), flags | O_NOFOLLOW);
        if (fd < 0) return -1;
        Lock lock = LockBounded(fd, LOCK_EX);
        if (lock == Lock::kHeld) return fd;
        const int error = errno;
        close(fd);
        if (lock == Lock::kTimedOut) {
            timedOut = true;
            return -1;
        }
        if (error != EBADF) {
            errno = error;
            return -1;
        }
    }
    return -1;
}

// ---- Changing the file --------------------------------------------------------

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

// The name of the temporary file of `path` where a named one is needed: in
// the same directory, hidden, one per file (writers of a file take turns, so
// one is never in use twice). A name too long for that is shortened and
// told apart by a hash of the whole.
std::string TempName(const std::string &path) {
    std::string base = BasePart(path);
    std::string name = DirPart(path) + "." + base.substr(0, 200);
    if (base.size() > 200) {
        uint64_t h = 0xcbf29ce484222325u;
        for (unsigned char c : base) h = (h ^ c) * 0x100000001b3u;
        name.push_back('-');
        AppendHex(name, h);
    }
    return name + ".qvrlangw.tmp";
}

// Removes the temporary file of `path` that a killed write left: the caller
// holds the target's exclusive lock, so no write is using it. Only a regular
// file of the caller's with one link is taken for the library's own.
void RemoveStaleTemp(const std::string &temp) {
    struct stat st;
    if (lstat(temp.c_str(), &st) != 0) return;
    if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1) unlink(temp.c_str());
}

// The new file's contents, owner and permission bits as those of the file
// replaced (`old`); flushed, since the rename that follows must not reach
// the disk before them.
bool FillTemp(int fd, const std::string &bytes, const struct stat &old) {
    bool ok = PwriteAll(fd, bytes.data(), bytes.size(), 0);  // a new, empty file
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
    return ok && fdatasync(fd) == 0;
}

bool NoRoomInDirectory(int error) { return error == EACCES || error == EPERM; }

enum class Replace { kDone, kFailed, kDirectoryClosed };

// Puts `bytes` in place of the file at `path` by way of a temporary file in
// the same directory. `old` describes the file replaced.
Replace ReplaceFile(const std::string &path, const std::string &bytes, const struct stat &old) {
    const std::string dir = DirPart(path);
    const std::string temp = TempName(path);
    // An unnamed file first: a kill before it is linked in leaves nothing.
    int fd;
    do {
        fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        if (!FillTemp(fd, bytes, old)) {
            close(fd);
            return Replace::kFailed;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const bool linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
        close(fd);
        if (linked) {
            if (rename(temp.c_str(), path.c_str()) == 0) return Replace::kDone;
            unlink(temp.c_str());
            return Replace::kFailed;
        }
        // Without /proc, or with the name taken by another user's file: a
        // named file, as below.
    } else if (NoRoomInDirectory(errno)) {
        return Replace::kDirectoryClosed;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return Replace::kFailed;  // no such directory, a full disk, a read-only file system
    }
    // A named file: the fixed name, or, where another user's file holds it
    // (a directory others may write), a name of this process's own.
    std::string name = temp;
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        do {
            fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) break;
        if (NoRoomInDirectory(errno)) return Replace::kDirectoryClosed;
        if (errno != EEXIST) return Replace::kFailed;
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        name = temp + ".";
        AppendHex(name, static_cast<uint64_t>(getpid()));
        name.push_back('-');
        AppendHex(name, g_tempCounter.fetch_add(1));
        name.push_back('-');
        AppendHex(name, static_cast<uint64_t>(now.tv_nsec));
    }
    if (fd < 0) return Replace::kFailed;
    bool ok = FillTemp(fd, bytes, old);
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(name.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(name.c_str());
        return Replace::kFailed;
    }
    return Replace::kDone;
}

// `path` open for writing, the file that `locked` describes, or -1.
int OpenForWriting(const std::string &path, const struct stat &locked) {
    int fd = OpenNoBlock(path.c_str(), O_WRONLY | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !SameFile(st, locked)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Writes `splice` into the file itself; `old` is what the file held. A
// change of size rewrites the file from the change on, in one write where
// the system allows; when that fails, the old bytes are written back and the
// old size restored, so that the file holds what it held.
bool WriteInPlace(const std::string &path, const struct stat &locked, const std::string &old, const IniSplice &splice,
                  const IniText &text) {
    int fd = OpenForWriting(path, locked);
    if (fd < 0) return false;
    bool ok;
    if (splice.added.size() == splice.removed || (!splice.padded.empty() && splice.padded.size() == splice.removed)) {
        const std::string &bytes = splice.added.size() == splice.removed ? splice.added : splice.padded;
        ok = PwriteAll(fd, bytes.data(), bytes.size(), splice.at);
        if (!ok) PwriteAll(fd, old.data() + splice.at, splice.removed, splice.at);
    } else {
        const std::string now = text.Spliced(splice);
        if (now.size() > old.size()) {
            // Room first, so that a full disk stops the write before it starts
            // (where the file system can say so).
            int r = fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(old.size()),
                              static_cast<off_t>(now.size() - old.size()));
            if (r != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
                close(fd);
                return false;
            }
        }
        ok = PwriteAll(fd, now.data() + splice.at, now.size() - splice.at, splice.at) &&
             (now.size() >= old.size() || ftruncate(fd, static_cast<off_t>(now.size())) == 0);
        if (!ok) {
            PwriteAll(fd, old.data() + splice.at, old.size() - splice.at, splice.at);
            if (ftruncate(fd, static_cast<off_t>(old.size())) != 0) {
                // Nothing more to try: the old bytes are back in place.
            }
        }
    }
    ok = (close(fd) == 0) && ok;
    return ok;
}

bool WithinOneSector(const IniSplice &splice) {
    if (splice.removed == 0) return true;
    return splice.at / kSectorBytes == (splice.at + splice.removed - 1) / kSectorBytes;
}

// The change of an existing file, `fd` open on it and locked.
bool RewriteLocked(int fd, const std::string &path, const IniRewrite &edit) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A file without any write permission bit counts as read-only for every
    // user, root included, as the read-only attribute does on Windows.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    std::string bytes;
    if (!ReadAll(fd, bytes)) return false;
    IniText text(bytes);
    IniSplice splice;
    switch (edit(text, splice)) {
        case IniEdit::kUnchanged:
            return true;
        case IniEdit::kChanged:
            break;
        case IniEdit::kAbsent:
        case IniEdit::kRefused:
            return false;
    }
    RemoveStaleTemp(TempName(path));
    if (splice.added.size() == splice.removed && WithinOneSector(splice))
        return WriteInPlace(path, st, bytes, splice, text);
    switch (ReplaceFile(path, text.Spliced(splice), st)) {
        case Replace::kDone:
            return true;
        case Replace::kFailed:
            return false;
        case Replace::kDirectoryClosed:
            break;
    }
    return WriteInPlace(path, st, bytes, splice, text);
}

}  // namespace

bool PosixIniLoad(const std::string &path, std::string &bytes) {
    int fd = OpenNoBlock(ReadTarget(path).c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // no lock of a FIFO waited for
        close(fd);
        return false;
    }
    // Without the lock in time (or on a file system without locks) the read
    // goes on: it may then meet a change made in place half way.
    LockBounded(fd, LOCK_SH);
    bool loaded = ReadAll(fd, bytes);
    close(fd);
    return loaded;
}

bool PosixIniRewrite(const std::string &path, const IniRewrite &edit) {
    for (int attempt = 0; attempt < kMaxLockAttempts; ++attempt) {
        WriteTarget t;
        if (!ResolveWriteTarget(path, t)) return false;
        bool timedOut;
        int fd = OpenLocked(t.path, timedOut);
        if (fd < 0) {
            if (!timedOut && errno == ENOENT) continue;  // removed or renamed meanwhile
            return false;
        }
        // Another writer may have renamed a new file over the one locked, or
        // links may now lead elsewhere: then start over.
        // (Where no link and no other case led to the file, its name alone
        // tells.)
        struct stat locked, current;
        bool same = fstat(fd, &locked) == 0;
        if (same && t.entry == t.path && t.entry == path) {
            same = lstat(t.path.c_str(), &current) == 0 && SameFile(locked, current);
        } else if (same) {
            WriteTarget now;
            same = ResolveWriteTarget(path, now) && now.entry == t.entry && now.path == t.path &&
                   stat(t.path.c_str(), &current) == 0 && SameFile(locked, current);
        }
        bool ok = same && RewriteLocked(fd, t.path, edit);
        close(fd);  // releases the lock
        if (same) return ok;
    }
    return false;
}
