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
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

HANDLE HandleOf(intptr_t process) { return reinterpret_cast<HANDLE>(process); }

}  // namespace

std::string ProgramPath(const std::string &name) { return BinDir() + "\\" + name + ".exe"; }

std::string SelfProgram() {
    wchar_t name[4096];
    DWORD n = GetModuleFileNameW(nullptr, name, 4096);
    if (n == 0 || n >= 4096) return std::string();
    return ToUtf8(WString(name, name + n));
}

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &args) {
    const std::wstring file = Wide(program);
    std::wstring line;
    AppendQuoted(line, file);
    for (const std::string &a : args) {
        line += L' ';
        AppendQuoted(line, Wide(a));
    }
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(file.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        process_ = reinterpret_cast<intptr_t>(pi.hProcess);
        started_ = true;
    }
}

ChildProcess::~ChildProcess() { Wait(); }

int ChildProcess::Wait() {
    if (started_ && !ended_) {
        WaitForSingleObject(HandleOf(process_), INFINITE);
        DWORD code = 0;
        status_ = GetExitCodeProcess(HandleOf(process_), &code) ? static_cast<int>(code) : -1;
        CloseHandle(HandleOf(process_));
        ended_ = true;
    }
    return status_;
}

bool ChildProcess::Running() {
    if (!started_ || ended_) return false;
    if (WaitForSingleObject(HandleOf(process_), 0) == WAIT_TIMEOUT) return true;
    Wait();
    return false;
}

}  // namespace qvrtest
