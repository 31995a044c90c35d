// Child processes on Windows: CreateProcessW with a command line quoted the
// way the C runtime splits it again.
#include "child_process.h"

#include <windows.h>

#include "test_support.h"

namespace qvrtest {

namespace {

// One argument in double quotes: backslashes are literal except before a
// quote, where they are doubled, and a quote in the argument is escaped.
void AppendQuoted(std::wstring &line, const std::wstring &arg) {
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote after n backslashes needs 2n+1 of them: one backslash and a quote become three
        // backslashes and a quote. Before other characters the count stays as it was.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // Backslashes at the end of the argument stand before the closing quote, so they are doubled.
    // Otherwise `C:\dir\` would escape that quote and run into the next argument.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

HANDLE HandleOf(intptr_t process) { return reinterpret_cast<HANDLE>(process); }

// A file handle the child inherits, or INVALID_HANDLE_VALUE.
HANDLE Inheritable(const std::wstring &path, bool write) {
    // TRUE marks the handle as inheritable; without it the child could not use the file as a
    // standard stream.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ProgramPath(const std::string &name) { return BinDir() + "\\" + name + ".exe"; }

std::string SelfProgram() {
    wchar_t name[4096];
    DWORD n = GetModuleFileNameW(nullptr, name, 4096);
    // A result equal to the buffer size means the path was cut off, so it counts as a failure and
    // gives an empty string.
    if (n == 0 || n >= 4096) return std::string();
    return ToUtf8(WString(name, name + n));
}

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args,
                           const ChildStreams &streams) {
    const std::wstring file = Wide(program);
    std::wstring line;
    // The program's path goes first because the child takes the first item of the line as its
    // argv[0].
    AppendQuoted(line, file);
    for (const std::string &a : args) {
        line += L' ';
        AppendQuoted(line, Wide(a));
    }
    // CreateProcessW may write into its command line, so it gets a modifiable, zero-terminated
    // copy.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    const bool redirect = streams.emptyInput || !streams.output.empty() || !streams.error.empty();
    HANDLE own[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    if (redirect) {
        // Every stream is handed over then: the test's own, or a file.
        if (streams.emptyInput) own[0] = Inheritable(L"NUL", false);
        if (!streams.output.empty()) own[1] = Inheritable(Wide(streams.output), true);
        if (!streams.error.empty()) own[2] = Inheritable(Wide(streams.error), true);
        // With this flag all three handle fields count, so a stream without a file needs the
        // parent's own handle filled in.
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = streams.emptyInput ? own[0] : GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = streams.output.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : own[1];
        si.hStdError = streams.error.empty() ? GetStdHandle(STD_ERROR_HANDLE) : own[2];
    }
    // Only a file that was asked for and could not be opened prevents the start; the untouched
    // entries of `own` are also INVALID_HANDLE_VALUE and do not matter.
    const bool opened = (!streams.emptyInput || own[0] != INVALID_HANDLE_VALUE) &&
                        (streams.output.empty() || own[1] != INVALID_HANDLE_VALUE) &&
                        (streams.error.empty() || own[2] != INVALID_HANDLE_VALUE);
    PROCESS_INFORMATION pi{};
    if (opened && CreateProcessW(file.c_str(), buffer.data(), nullptr, nullptr, redirect ? TRUE : FALSE, 0, nullptr,
                                 nullptr, &si, &pi)) {
        // Nothing uses the thread handle. The process handle stays open in `process_` until Wait
        // closes it.
        CloseHandle(pi.hThread);
        process_ = reinterpret_cast<intptr_t>(pi.hProcess);
        started_ = true;
    }
    // The child has its own inherited copies by now, so the parent's are closed whether or not the
    // start succeeded.
    for (HANDLE h : own)
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

ChildProcess::~ChildProcess() { Wait(); }

int ChildProcess::Wait() {
    if (started_ && !ended_) {
        WaitForSingleObject(HandleOf(process_), INFINITE);
        DWORD code = 0;
        status_ = GetExitCodeProcess(HandleOf(process_), &code) ? static_cast<int>(code) : -1;
        // The handle is closed once only; `ended_` keeps later calls away from it and lets them
        // return the stored status.
        CloseHandle(HandleOf(process_));
        ended_ = true;
    }
    return status_;
}

bool ChildProcess::Running() {
    if (!started_ || ended_) return false;
    // A timeout of 0 asks for the state without blocking.
    if (WaitForSingleObject(HandleOf(process_), 0) == WAIT_TIMEOUT) return true;
    // The process has ended, so Wait returns at once; calling it stores the exit code and closes
    // the handle.
    Wait();
    return false;
}

}  // namespace qvrtest
