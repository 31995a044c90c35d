/*
 * Runs a program to its end with NUL as its input and two files in the capture directory as its
 * output and error. The arguments are quoted and joined into one command line, since Windows
 * passes a single string to the new process. The files are read back only after the process has
 * ended, and their fixed names mean that runs overlapping in time need separate directories.
 */
#include "run_program.h"

#include <windows.h>

#include "test_support.h"

namespace qvrtest {

namespace {

std::wstring Wide(const std::string &utf8) {
    WString w = FromUtf8(utf8);
    return std::wstring(w.begin(), w.end());
}

// One argument as the C runtime's command-line parser reads it back:
// quoted, with backslashes doubled only where they come before a quote.
std::wstring QuoteArgument(const std::wstring &arg) {
    // An argument without blanks or quotes goes through as it is, backslashes included. An empty
    // one must be quoted or it would vanish from the line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring q = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Two backslashes before a quote become five, which are read back as two backslashes and a
        // literal quote.
        q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(backslashes * 2, L'\\');
    return q + L"\"";
}

HANDLE OpenInheritable(const std::wstring &path, bool write) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &captureDir) {
    const std::string outPath = captureDir + "\\stdout", errPath = captureDir + "\\stderr";
    std::wstring commandLine = QuoteArgument(Wide(program));
    for (const std::string &a : args) commandLine += L" " + QuoteArgument(Wide(a));

    HANDLE in = OpenInheritable(L"NUL", false);
    HANDLE out = OpenInheritable(Wide(outPath), true);
    HANDLE err = OpenInheritable(Wide(errPath), true);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    // Without an application name, CreateProcessW takes the program from the first item of the
    // line and searches for it, PATH included. It is not called if a stream failed to open.
    const BOOL ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                    CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The parent's handles are no longer needed once the child has inherited them.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);

    ProgramResult r;
    if (!ok) return r;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    r.started = true;
    // An exception that ended the process shows as its NTSTATUS (0xC...).
    if (GetExitCodeProcess(pi.hProcess, &code) && code < 0xC0000000u) r.status = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace qvrtest
