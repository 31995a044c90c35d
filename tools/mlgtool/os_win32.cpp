// The Windows side of mlgtool's system calls: wide file names and command
// line, the console, all-or-nothing file writes. Paths and texts inside the
// tool are UTF-8; they become UTF-16 here, at the system call.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "diag.h"
#include "fileio.h"
#include "os.h"

namespace mlgtool {

namespace {

std::wstring Wide(std::string_view utf8) {
    // The conversion call reports a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) return std::wstring();
    if (utf8.size() > static_cast<size_t>(INT_MAX)) throw ToolError("text too long for the system");
    // Called twice: with no buffer it returns the number of UTF-16 units needed, then it fills a
    // string of that size. The length is passed explicitly, so no terminating null is counted or
    // written.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return w;
}

std::string Utf8(const wchar_t *wide, size_t size) {
    if (size == 0) return std::string();
    // The same two steps as in Wide, in the other direction; `size` counts UTF-16 units and need
    // not end at a null.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), &s[0], n, nullptr, nullptr);
    return s;
}

// The text for GetLastError(), in UTF-8. The errors a user meets with files
// read as the C library names them ("No such file or directory"), as on
// Linux; the others as the system words them, without the final period.
std::string LastError() {
    // Fetched first, since the calls below may set another error.
    const DWORD code = GetLastError();
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return std::strerror(EACCES);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::strerror(EEXIST);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return std::strerror(ENOMEM);
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return std::strerror(EPIPE);
    default:
        break;
    }
    wchar_t *text = nullptr;
    // The system allocates the text, which LocalFree releases below. Inserts are ignored because
    // messages with %1 in them would otherwise ask for arguments that are not given.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // A code the system has no text for is shown by its number, as "error 1234".
    std::string s = n ? Utf8(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.' || s.back() == ' ')) s.pop_back();
    return s;
}

bool WriteAll(HANDLE h, const char *data, size_t size) {
    while (size > 0) {
        // WriteFile counts in a DWORD, so a large buffer goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(h, data, chunk, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool ReadAll(HANDLE h, std::string &out) {
    char buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buffer, sizeof buffer, &n, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE;  // the writing end of a pipe closed
        // A successful read of no bytes is the end of the file.
        if (n == 0) return true;
        out.append(buffer, n);
    }
}

// An existing file opened for reading (others may read, write or delete it
// meanwhile, as on POSIX). ToolError when it cannot be, or is a directory.
HANDLE OpenForReading(const std::string &path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Tested before opening, because CreateFileW refuses a directory with an access error, which
    // would read as a permission problem. INVALID_FILE_ATTRIBUTES has all bits set, the directory
    // bit too, so it is ruled out first; a missing file then gets its message from CreateFileW.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw ToolError(path, 0, "is a directory");
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw ToolError(path, 0, "cannot open: " + LastError());
    return h;
}

// Owns an open handle and closes it on every way out of the scope, a thrown ToolError included.
// Not copyable, since two owners would close the same handle twice.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
};

}  // namespace

std::vector<std::string> StartProgram(int, char **) {
    // Line ends stay "\n" in whatever the C library writes, as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    int argc = 0;
    // The array and its strings are one block, released by a single LocalFree. If the call fails
    // the result is an empty list, without even the program's name.
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; argv && i < argc; ++i) args.push_back(Utf8(argv[i], std::wcslen(argv[i])));
    if (argv) LocalFree(argv);
    return args;
}

size_t FileNameStart(const std::string &path) {
    // The drive's colon counts as a separator, so "C:de.mlg" gives 2 and "C:\\x\\de.mlg" gives 5.
    const size_t separator = path.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool WriteStandard(StandardStream stream, std::string_view bytes) {
    // The bytes below go to the handle directly, past the C library's buffer; flushing first keeps
    // them after whatever was printed through stdout or stderr.
    std::fflush(stream == StandardStream::Output ? stdout : stderr);
    HANDLE h = GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    // A process without this standard stream gets a null handle.
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
    DWORD mode;
    // GetConsoleMode succeeds for a console alone, so its failure marks a file or pipe, which gets
    // the bytes unchanged.
    if (!GetConsoleMode(h, &mode)) return WriteAll(h, bytes.data(), bytes.size());
    const std::wstring text = Wide(bytes);
    const wchar_t *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
        DWORD written = 0;
        // No progress counts as a failure; otherwise the loop would never end.
        if (!WriteConsoleW(h, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        left -= written;
    }
    return true;
}

std::string ReadWholeFile(const std::string &path) {
    std::string out;
    if (path == "-") {
        if (!ReadAll(GetStdHandle(STD_INPUT_HANDLE), out)) throw ToolError(path, 0, "cannot read: " + LastError());
        return out;
    }
    // Held in a Handle so that the file is closed when the read fails and throws.
    Handle file(OpenForReading(path));
    if (!ReadAll(file.h, out)) throw ToolError(path, 0, "cannot read: " + LastError());
    return out;
}

InputFile::InputFile(const std::string &path) : path_(path) {
    HANDLE h = OpenForReading(path);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) {
        // Taken before CloseHandle can change the last error.
        const std::string why = LastError();
        CloseHandle(h);
        throw ToolError(path, 0, "cannot open: " + why);
    }
    handle_ = reinterpret_cast<intptr_t>(h);
    size_ = static_cast<uint64_t>(size.QuadPart);
}

InputFile::~InputFile() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

size_t InputFile::ReadAt(uint64_t offset, uint8_t *buffer, size_t length) {
    size_t got = 0;
    while (got < length) {
        // On a handle opened for ordinary synchronous use, OVERLAPPED only says where to read. The
        // 64-bit position is split in two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh
        // 1.
        OVERLAPPED at = {};
        const uint64_t where = offset + got;
        at.Offset = static_cast<DWORD>(where);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD chunk = length - got > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length - got);
        DWORD n = 0;
        if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer + got, chunk, &n, &at)) {
            // A read that starts at or past the end, when given a position, fails with this code
            // instead of returning 0 bytes. Both mean the end here, and the caller sees a count
            // below `length`.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            throw ToolError(path_, 0, "cannot read: " + LastError());
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

std::string LibraryFilePath(const std::string &path) {
    const std::wstring wide = Wide(path);
    // Without a buffer the call returns the size needed with the terminating null; with one that
    // is large enough it returns the length without it. A second result of n or more therefore
    // means that the path no longer fits, for example because the current directory changed in
    // between, and the path is returned as given.
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (written == 0 || written >= n) return path;
    return Utf8(full.data(), written);
}

std::string TemporaryDirectory() {
    wchar_t dir[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    // The current directory serves when the system names none. A path from GetTempPathW already
    // ends in a backslash, so both results keep the final separator.
    if (n == 0 || n > MAX_PATH + 1) return ".\\";
    return Utf8(dir, n);
}

TempFile::TempFile(std::string pattern, const std::string &owner) : path_(std::move(pattern)) {
    // The name's last six characters are replaced until one makes a new file.
    const size_t x = path_.size() >= 6 ? path_.size() - 6 : 0;
    // Starts as "exists" so that the loop is entered; it goes on just while that is the error, and
    // any other failure ends it.
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; fd_ < 0 && error == ERROR_FILE_EXISTS && attempt < 1000; ++attempt) {
        char suffix[16];
        // Masked to 24 bits and printed with six digits, the number fills exactly the six
        // characters it replaces. The attempt is part of it, so a name that is taken is followed
        // by a different one even when the tick count has not moved.
        std::snprintf(suffix, sizeof suffix, "%06lx",
                      static_cast<unsigned long>((GetTickCount() * 2654435761u + GetCurrentProcessId() * 40503u +
                                                  attempt * 97u) & 0xFFFFFF));
        path_.replace(x, 6, suffix);
        // CREATE_NEW fails when the name exists, so another file is never opened or emptied. The
        // share mode of 0 keeps other programs from opening the file until it is closed.
        HANDLE h = CreateFileW(Wide(path_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            continue;
        }
        // On success the descriptor owns the handle, and _close() closes both.
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd_ < 0) {
            // The destructor does not run for an object whose constructor throws, so the handle
            // and the new file are cleaned up here. The error set next is not "exists", which ends
            // the loop.
            CloseHandle(h);
            DeleteFileW(Wide(path_).c_str());
            error = ERROR_TOO_MANY_OPEN_FILES;
        }
    }
    if (fd_ < 0) {
        // LastError() reads the thread's last error, which later calls may have changed, so the
        // one that ended the loop is put back.
        SetLastError(error);
        throw ToolError(owner, 0, "cannot create a temporary file beside it: " + LastError());
    }
}

TempFile::~TempFile() {
    // Closed before the delete, because a file opened without sharing cannot be deleted while it
    // is open.
    if (fd_ >= 0) _close(fd_);
    if (!moved_) DeleteFileW(Wide(path_).c_str());
}

bool TempFile::Close() {
    const int fd = fd_;
    // Cleared first, so that the destructor does not close the descriptor again, whatever _close()
    // returns.
    fd_ = -1;
    return fd < 0 || _close(fd) == 0;
}

bool TempFile::MoveTo(const std::string &target) {
    // Without REPLACE_EXISTING the move fails when the target exists. WRITE_THROUGH makes the call
    // return only once the move has reached the disk.
    if (!MoveFileExW(Wide(path_).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    moved_ = true;
    return true;
}

void WriteStandardOutput(std::string_view bytes) {
    if (!WriteStandard(StandardStream::Output, bytes))
        throw ToolError("", 0, "cannot write standard output: " + LastError());
}

// A new file beside the target, flushed, then one rename over it: readers
// see the old file or the new one. The new file's security comes from its
// directory, as for any file made there.
AtomicFile::AtomicFile(const std::string &path) : path_(path) {
    if (path != "-") tmp_ = new TempFile(path + ".XXXXXX", path);
}

AtomicFile::~AtomicFile() { delete tmp_; }

void AtomicFile::Write(std::string_view bytes) {
    if (!tmp_) return WriteStandardOutput(bytes);
    // The handle is borrowed: the descriptor still owns it, so it is not closed here.
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(tmp_->Descriptor()));
    if (!WriteAll(h, bytes.data(), bytes.size())) throw ToolError(path_, 0, "cannot write: " + LastError());
}

void AtomicFile::Commit() {
    if (!tmp_) return;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(tmp_->Descriptor()));
    // Contents reach the disk first, then the file is closed, since it was opened without sharing
    // and could not be renamed while open; `h` is invalid from then on. If a step fails, the
    // target is not replaced and the destructor deletes the temporary file.
    if (!FlushFileBuffers(h) || !tmp_->Close() || !tmp_->MoveTo(path_))
        throw ToolError(path_, 0, "cannot write: " + LastError());
}

void WriteFileAtomically(const std::string &path, std::string_view bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace mlgtool

// libgettextpo opens PO files with fopen(), whose narrow names are in the
// ANSI code page. The tool links with --wrap=fopen, so that every fopen of
// the program takes the tool's UTF-8 names and reaches any file.
extern "C" FILE *__wrap_fopen(const char *path, const char *mode) {
    // The callers are C code, which an exception must not pass through, so a failed conversion
    // becomes what fopen() itself gives: a null pointer with errno set.
    try {
        return _wfopen(mlgtool::Wide(path).c_str(), mlgtool::Wide(mode).c_str());
    } catch (...) {
        errno = ENOMEM;
        return nullptr;
    }
}
