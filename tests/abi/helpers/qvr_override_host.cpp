// A host process for the tests that watch the shared INI override across
// processes. It loads the library like any host and works through the commands
// on its command line, in order, appending one line per command to a report
// file (and echoing it to standard output):
//
//   qvr_override_host <report-file> <command>...
//
//   set <ini-path>   SetInitQVRlagIniFileW on this process's handle
//                    -> "set <result>"
//   off              SetInitQVRlagIniFileW with a path that names no file,
//                    which switches the override off -> "off <result>"
//   show             what a handle made now sees: its active language's ID,
//                    i.e. which INI file its list came from
//                    -> "active <id>" or "active none"; on POSIX also what
//                    ShowQVRlagIniFile writes to standard error
//                    -> "shown <line>" (without the line end)
//   signal <file>    creates <file>, to tell the test where this host is
//   wait <file>      stays (with the library loaded) until <file> exists;
//                    exit code 3 when it does not appear within two minutes
//
// Exit code 0 when every command ran, 2 for a bad command line, 3 on a wait
// that ran out, 4 when no handle could be made.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "QVRlangW.h"
#include "test_support.h"

namespace {

std::string g_report;

void Report(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (FILE *f = std::fopen(g_report.c_str(), "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

qvrtest::WString Wide(const std::string &utf8) { return qvrtest::FromUtf8(utf8); }

bool Exists(const std::string &path) { return qvrtest::FileExists(path); }

std::string Show() {
    TlsHandle handle = InitializeQVRlagTls();
    if (handle == QVRLANGW_INVALID_HANDLE) return "active <no handle>";
    const int32_t sentinel = INT32_MIN;
    int32_t id = sentinel;
    std::string line;
    if (GetActiveLanguage(handle, &id) != 1) line = "active <refused>";
    else if (id == sentinel) line = "active none";
    else line = "active " + std::to_string(id);
    UnInitializeQVRlagTls(handle);
    return line;
}

#if !defined(_WIN32)
// What ShowQVRlagIniFile writes to standard error, caught in a file.
std::string ShownLine(const std::string &scratch) {
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || fd < 0) return "<no redirection>";
    dup2(fd, 2);
    close(fd);
    int32_t result = ShowQVRlagIniFile();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text = qvrtest::ReadFile(scratch);
    unlink(scratch.c_str());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return result == 1 ? text : "<result " + std::to_string(result) + ">";
}
#endif

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvr_override_host <report-file> <command>...\n");
        return 2;
    }
    g_report = argv[1];
    TlsHandle handle = InitializeQVRlagTls();
    if (handle == QVRLANGW_INVALID_HANDLE) {
        Report("no handle");
        return 4;
    }
    int status = 0;
    for (int i = 2; i < argc && status == 0; ++i) {
        const std::string command = argv[i];
        const bool hasArgument = i + 1 < argc;
        if (command == "set" && hasArgument) {
            Report("set " + std::to_string(SetInitQVRlagIniFileW(handle, Wide(argv[++i]).c_str())));
        } else if (command == "off") {
            // A name in the report's directory that no one creates.
            const std::string absent = g_report + ".absent.ini";
            Report("off " + std::to_string(SetInitQVRlagIniFileW(handle, Wide(absent).c_str())));
        } else if (command == "show") {
            Report(Show());
#if !defined(_WIN32)
            Report("shown " + ShownLine(g_report + ".stderr"));
#endif
        } else if (command == "signal" && hasArgument) {
            qvrtest::WriteFile(argv[++i], std::string("ready\n"));
        } else if (command == "wait" && hasArgument) {
            const std::string file = argv[++i];
            // A bound on waiting, so that a test that died leaves no host behind.
            auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!Exists(file) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!Exists(file)) {
                Report("wait ran out");
                status = 3;
            }
        } else {
            std::fprintf(stderr, "qvr_override_host: bad command '%s'\n", command.c_str());
            status = 2;
        }
    }
    UnInitializeQVRlagTls(handle);
    return status;
}
