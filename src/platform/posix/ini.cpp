// INI files on POSIX systems: the reading and writing that the Windows build
// gets from GetPrivateProfileStringW / WritePrivateProfileStringW.
//
// Reading
//  - Lines end at CR, LF or CRLF; a NUL ends the line's text. Every line is
//    trimmed of blanks (0x09-0x0D, 0x1A, 0x20).
//  - A line whose first character is '[' and that holds a later ']' is a
//    header; the name is the trimmed text up to the last ']'.
//  - Lines starting with ';' or '#' are comments. Other lines split at their
//    first '='; a line without '=' is ignored.
//  - Names match without regard to ASCII case. Only the first section of a
//    name is searched, and the first key of a name in it wins.
//  - One pair of matching quotes (" or ') around the whole value is removed.
//  - Encodings: UTF-16LE or UTF-16BE with BOM, UTF-8 with BOM, UTF-8 without
//    BOM; a file without BOM that is not valid UTF-8 is Windows-1252.
//
// Writing replaces only the bytes of the old value (or inserts the new line or
// section) and keeps every other byte. The new contents go to a temporary file
// in the target's directory, which is flushed and renamed over the target,
// under flock() on the target itself, so that concurrent writers in any thread
// or process take turns and readers see either the old or the new file. A
// write never creates a file: a missing file, and a symbolic link that leads
// to no file, refuse it. The file is opened by its name with the system
// following the links, so that the system's rules for links that other users
// planted apply.
//
// Paths are used as given. When the last component does not exist, a file in
// the same directory whose name matches without regard to ASCII case is used,
// provided it belongs to the caller or to the super user: in a directory that
// others may write, another user's file of a similar name is not taken.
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

#include "platform/platform.h"
#include "platform/posix/posix_layer.h"
#include "text/utf8.h"

namespace {

using U16 = std::u16string;

// Files larger than this are not read or written.
constexpr size_t kMaxFileBytes = size_t{64} * 1024 * 1024;
// Symbolic links followed in a row before giving up.
constexpr int kMaxLinkHops = 40;
// Times a writer starts over because the file it locked was replaced or
// created by another writer meanwhile.
constexpr int kMaxLockAttempts = 1000;
// Temporary names tried before giving up.
constexpr int kMaxTempAttempts = 100;

bool IsBlank(uint32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

uint32_t AsciiLower(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Length of a zero-terminated text, or `limit` + 1 when it is longer.
size_t BoundedLength(const PlatChar *text, size_t limit) {
    size_t n = 0;
    while (n <= limit && text[n] != 0) ++n;
    return n;
}

U16 Trimmed(const PlatChar *text, size_t length) {
    size_t b = 0, e = length;
    while (b < e && IsBlank(static_cast<uint16_t>(text[b]))) ++b;
    while (e > b && IsBlank(static_cast<uint16_t>(text[e - 1]))) --e;
    return U16(text + b, text + e);
}

bool HasLineBreak(const U16 &text) {
    for (char16_t c : text)
        if (c == u'\r' || c == u'\n') return true;
    return false;
}

// ---- Windows-1252 -------------------------------------------------------------

// U+xxxx of bytes 0x80-0x9F; the five bytes the code page leaves undefined map
// to the C1 control of the same number, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Cp1252ToUnicode(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}

// The Windows-1252 byte of `c`, or '?' when the code page lacks it.
char UnicodeToCp1252(uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (unsigned i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// ---- File contents ------------------------------------------------------------

enum class Encoding { kUtf8, kUtf8Bom, kCp1252, kUtf16Le, kUtf16Be };

// The bytes of an INI file seen as a sequence of code units of its encoding:
// bytes for UTF-8 and Windows-1252, 16-bit units for UTF-16. Every character
// the parser looks at is ASCII, which is one unit in each of them.
class Contents {
  public:
    explicit Contents(std::string bytes) : bytes_(std::move(bytes)) {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes_.data());
        size_t n = bytes_.size();
        if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
            enc_ = Encoding::kUtf16Le;
            start_ = 2;
        } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
            enc_ = Encoding::kUtf16Be;
            start_ = 2;
        } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            enc_ = Encoding::kUtf8Bom;
            start_ = 3;
        } else {
            enc_ = TextIsUtf8(bytes_.data(), n) ? Encoding::kUtf8 : Encoding::kCp1252;
            start_ = 0;
        }
        wide_ = enc_ == Encoding::kUtf16Le || enc_ == Encoding::kUtf16Be;
        // A stray last byte of a UTF-16 file is not a unit; it stays in place.
        units_ = wide_ ? (n - start_) / 2 : n - start_;
    }

    const std::string &Bytes() const { return bytes_; }
    Encoding Enc() const { return enc_; }
    size_t Units() const { return units_; }
    size_t ByteOffset(size_t unit) const { return start_ + (wide_ ? unit * 2 : unit); }

    uint32_t At(size_t i) const {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes_.data()) + ByteOffset(i);
        if (!wide_) return b[0];
        return enc_ == Encoding::kUtf16Le ? (b[0] | (b[1] << 8)) : ((b[0] << 8) | b[1]);
    }

    // Appends the text of units [begin, end) to `out`, stopping once `out`
    // holds `limit` code units or more.
    void Decode(size_t begin, size_t end, size_t limit, U16 &out) const {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes_.data());
        size_t i = begin;
        while (i < end && out.size() < limit) {
            if (wide_) {
                out.push_back(static_cast<char16_t>(At(i)));
                ++i;
            } else if (enc_ == Encoding::kCp1252) {
                out.push_back(Cp1252ToUnicode(b[start_ + i]));
                ++i;
            } else {
                // A byte that is not part of well-formed UTF-8 (possible only in
                // a file with BOM) stands for its Windows-1252 character.
                uint32_t cp;
                size_t len = TextUtf8Sequence(b + start_ + i, end - i, &cp);
                if (len == 0) {
                    out.push_back(Cp1252ToUnicode(b[start_ + i]));
                    ++i;
                } else {
                    TextAppendUtf16(cp, out);
                    i += len;
                }
            }
        }
    }

    // `text` in this file's encoding.
    std::string Encode(const U16 &text) const {
        std::string out;
        switch (enc_) {
            case Encoding::kUtf16Le:
            case Encoding::kUtf16Be:
                for (char16_t c : text) {
                    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
                    if (enc_ == Encoding::kUtf16Le) {
                        out.push_back(lo);
                        out.push_back(hi);
                    } else {
                        out.push_back(hi);
                        out.push_back(lo);
                    }
                }
                break;
            case Encoding::kCp1252:
                for (size_t i = 0; i < text.size(); ++i) {
                    char16_t c = text[i];
                    // A surrogate pair is one character, so one '?'.
                    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                        text[i + 1] < 0xE000)
                        ++i;
                    out.push_back(UnicodeToCp1252(c));
                }
                break;
            case Encoding::kUtf8:
            case Encoding::kUtf8Bom:
                TextUtf16ToUtf8(text.data(), text.size(), TextInvalid::kReplace, out);
                break;
        }
        return out;
    }

  private:
    std::string bytes_;
    Encoding enc_;
    size_t start_;
    size_t units_;
    bool wide_;
};

// What a scan for one key of one section found.
struct Match {
    bool sectionFound = false;
    bool keyFound = false;
    // The old value, trimmed, quotes included (units).
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    // Where a new key line of the section goes: after the section's last key
    // line, or after its header when it has none (units).
    size_t anchor = 0;
    // False when the anchor line is the file's last line and has no line end.
    bool anchorHasEol = true;
};

bool NameEquals(const Contents &c, size_t begin, size_t end, const U16 &name, U16 &scratch) {
    scratch.clear();
    c.Decode(begin, end, name.size() + 1, scratch);
    if (scratch.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (AsciiLower(scratch[i]) != AsciiLower(name[i])) return false;
    return true;
}

// Looks for `key` (trimmed) in the first section named `section` (trimmed).
Match Scan(const Contents &c, const U16 &section, const U16 &key) {
    Match m;
    U16 scratch;
    bool inSection = false;
    const size_t n = c.Units();
    size_t pos = 0;
    while (pos < n) {
        size_t eol = pos;
        while (eol < n && c.At(eol) != '\r' && c.At(eol) != '\n') ++eol;
        size_t next = eol;
        if (next < n) next += (c.At(next) == '\r' && next + 1 < n && c.At(next + 1) == '\n') ? 2 : 1;
        size_t end = pos;
        while (end < eol && c.At(end) != 0) ++end;
        size_t b = pos, e = end;
        while (b < e && IsBlank(c.At(b))) ++b;
        while (e > b && IsBlank(c.At(e - 1))) --e;
        pos = next;
        if (b == e) continue;
        uint32_t first = c.At(b);
        if (first == '[') {
            size_t close = e - 1;
            while (close > b && c.At(close) != ']') --close;
            if (close > b) {
                if (inSection) return m;  // the section ended without the key
                size_t nb = b + 1, ne = close;
                while (nb < ne && IsBlank(c.At(nb))) ++nb;
                while (ne > nb && IsBlank(c.At(ne - 1))) --ne;
                if (NameEquals(c, nb, ne, section, scratch)) {
                    inSection = true;
                    m.sectionFound = true;
                    m.anchor = next;
                    m.anchorHasEol = next > eol;
                }
                continue;
            }
        }
        if (!inSection || first == ';' || first == '#') continue;
        size_t eq = b;
        while (eq < e && c.At(eq) != '=') ++eq;
        if (eq == e) continue;
        m.anchor = next;
        m.anchorHasEol = next > eol;
        size_t ke = eq;
        while (ke > b && IsBlank(c.At(ke - 1))) --ke;
        if (!NameEquals(c, b, ke, key, scratch)) continue;
        size_t vb = eq + 1;
        while (vb < e && IsBlank(c.At(vb))) ++vb;
        m.keyFound = true;
        m.valueBegin = vb;
        m.valueEnd = e;
        return m;
    }
    return m;
}

// The file's first line end, or CRLF when it has none.
U16 LineEnd(const Contents &c) {
    for (size_t i = 0; i < c.Units(); ++i) {
        if (c.At(i) == '\n') return u"\n";
        if (c.At(i) == '\r') return (i + 1 < c.Units() && c.At(i + 1) == '\n') ? u"\r\n" : u"\r";
    }
    return u"\r\n";
}

// ---- Paths and files ------------------------------------------------------------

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
// over kMaxFileBytes and read errors.
bool ReadAll(int fd, std::string &out) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kMaxFileBytes) return false;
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
        if (static_cast<size_t>(got) > kMaxFileBytes - out.size()) return false;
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

// A key that a new line can hold so that reading finds it again.
bool CanCreateKey(const U16 &key) {
    if (key.empty() || key[0] == u';' || key[0] == u'#' || key[0] == u'[') return false;
    return key.find(u'=') == U16::npos;
}

// The new contents of the file for `key` = `value` in `section`; false when
// they cannot be made. `unchanged` is set when the value is already there.
bool Edit(const Contents &c, const U16 &section, const U16 &key, const U16 &value,
          std::string &out, bool &unchanged) {
    unchanged = false;
    const std::string &old = c.Bytes();
    Match m = Scan(c, section, key);
    size_t at;
    size_t removed = 0;
    std::string added;
    if (m.keyFound) {
        at = c.ByteOffset(m.valueBegin);
        removed = c.ByteOffset(m.valueEnd) - at;
        added = c.Encode(value);
        if (added.size() == removed && old.compare(at, removed, added) == 0) {
            unchanged = true;
            return true;
        }
    } else {
        if (!CanCreateKey(key)) return false;
        U16 eol = LineEnd(c);
        U16 text;
        if (m.sectionFound) {
            at = c.ByteOffset(m.anchor);
            if (!m.anchorHasEol) text += eol;
            text += key + u"=" + value;
            if (m.anchorHasEol) text += eol;
        } else {
            size_t n = c.Units();
            at = c.ByteOffset(n);
            if (n > 0 && c.At(n - 1) != '\r' && c.At(n - 1) != '\n') text += eol;
            text += u"[" + section + u"]" + eol + key + u"=" + value + eol;
        }
        added = c.Encode(text);
    }
    if (added.size() > kMaxFileBytes || old.size() - removed > kMaxFileBytes - added.size())
        return false;
    out.clear();
    out.reserve(old.size() - removed + added.size());
    out.append(old, 0, at);
    out += added;
    out.append(old, at + removed, std::string::npos);
    return true;
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The write of an existing file, `fd` open on it and locked.
bool WriteLocked(int fd, const std::string &path, const U16 &section, const U16 &key,
                 const U16 &value) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A file without any write permission bit counts as read-only for every
    // user, root included, as the read-only attribute does on Windows.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    std::string bytes;
    if (!ReadAll(fd, bytes)) return false;
    Contents c(std::move(bytes));
    std::string out;
    bool unchanged;
    if (!Edit(c, section, key, value, out, unchanged)) return false;
    return unchanged || ReplaceFile(path, out, st);
}

bool Write(const std::string &path, const U16 &section, const U16 &key, const U16 &value) {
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
        bool ok = same && WriteLocked(fd, t.path, section, key, value);
        close(fd);  // releases the lock
        if (same) return ok;
    }
    return false;
}

uint32_t CopyOut(const char16_t *text, size_t length, PlatChar *buffer, uint32_t capacity) {
    size_t n = length < capacity - 1 ? length : capacity - 1;
    for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
    buffer[n] = 0;
    return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t PlatIniRead(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                     const PlatChar *defaultText, PlatChar *buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    try {
        std::string file;
        if (path != nullptr && section != nullptr && key != nullptr && PosixPathBytes(path, file)) {
            int fd = OpenNoBlock(ReadTarget(file).c_str(), O_RDONLY);
            std::string bytes;
            bool loaded = fd >= 0 && ReadAll(fd, bytes);
            if (fd >= 0) close(fd);
            if (loaded) {
                Contents c(std::move(bytes));
                Match m = Scan(c, Trimmed(section, BoundedLength(section, kMaxFileBytes)),
                               Trimmed(key, BoundedLength(key, kMaxFileBytes)));
                if (m.keyFound) {
                    size_t b = m.valueBegin, e = m.valueEnd;
                    if (e - b >= 2 && (c.At(b) == '"' || c.At(b) == '\'') && c.At(e - 1) == c.At(b)) {
                        ++b;
                        --e;
                    }
                    U16 value;
                    c.Decode(b, e, capacity - 1, value);
                    return CopyOut(value.data(), value.size(), buffer, capacity);
                }
            }
        }
    } catch (...) {
        // Out of memory: answer with the default text.
    }
    if (defaultText == nullptr) defaultText = u"";
    size_t n = BoundedLength(defaultText, capacity - 1);
    return CopyOut(defaultText, n, buffer, capacity);
}

int PlatIniWrite(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                 const PlatChar *value) {
    if (PlatFaultHit(kPlatFaultIniWrite)) return 0;
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr) return 0;
    try {
        std::string file;
        if (!PosixPathBytes(path, file)) return 0;
        size_t sectionLength = BoundedLength(section, kMaxFileBytes);
        size_t keyLength = BoundedLength(key, kMaxFileBytes);
        size_t valueLength = BoundedLength(value, kMaxFileBytes);
        if (sectionLength > kMaxFileBytes || keyLength > kMaxFileBytes ||
            valueLength > kMaxFileBytes)
            return 0;
        U16 sectionName = Trimmed(section, sectionLength);
        U16 keyName = Trimmed(key, keyLength);
        U16 text(value, value + valueLength);
        // A line break would end the line early and make new lines of the rest.
        if (HasLineBreak(sectionName) || HasLineBreak(keyName) || HasLineBreak(text)) return 0;
        return Write(file, sectionName, keyName, text) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
