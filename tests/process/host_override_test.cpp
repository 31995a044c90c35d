// The process-shared INI override as hosts see it: set in one process, in force
// in every other process that has the library loaded, and gone once no process
// has it loaded any more. Everything goes through qvr_override_host processes
// (see tests/abi/helpers/qvr_override_host.cpp for its commands); this program
// does not load the library, so it keeps nothing alive.
//
// Each INI file of a test lists one language under an ID of its own, so the ID
// a host reports as active names the INI file its language list came from.
//
// On POSIX the block is a shared memory object per user and library file; on
// Windows (and under Wine, where every process of one wineserver counts) it is
// the DLL's shared data section.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "child_process.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"
#if !defined(_WIN32)
#include "../posix/loaded_library.h"
#endif

namespace {

using qvrtest::TempDir;
using Lines = std::vector<std::string>;

using qvrtest::ChildProcess;

std::string HostProgram() { return qvrtest::ProgramPath("qvr_override_host"); }

Lines ReadLines(const std::string &path) {
    Lines lines;
    std::string text = qvrtest::ReadFile(path), line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Join(const Lines &lines) {
    std::string out;
    for (const std::string &l : lines) out += "\n  " + l;
    return out;
}

// Runs a host to its end; its exit code and report.
struct HostRun {
    int status;
    Lines report;
};

HostRun RunHost(const std::string &report, const std::vector<std::string> &commands) {
    std::vector<std::string> args{report};
    args.insert(args.end(), commands.begin(), commands.end());
    ChildProcess child(HostProgram(), args);
    HostRun run{child.Started() ? child.Wait() : -1, {}};
    run.report = ReadLines(report);
    return run;
}

// A host that stays with the library loaded until it is let go.
class Holder {
  public:
    // Runs `before`, signals, waits for the go file, then runs `after`.
    Holder(const TempDir &dir, const std::string &name, const std::vector<std::string> &before,
           const std::vector<std::string> &after)
        : report_(dir.Path(name + ".report")), ready_(dir.Path(name + ".ready")), go_(dir.Path(name + ".go")) {
        std::vector<std::string> args{report_};
        args.insert(args.end(), before.begin(), before.end());
        args.insert(args.end(), {"signal", ready_, "wait", go_});
        args.insert(args.end(), after.begin(), after.end());
        child_.reset(new ChildProcess(HostProgram(), args));
    }
    ~Holder() { Finish(); }

    // True once the host has run its first commands and waits; false when it
    // ended before (or did not get there within two minutes).
    bool Ready() {
        auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!qvrtest::FileExists(ready_)) {
            if (!child_->Running() || std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Lets the host go on and waits for its end; its exit code.
    int Finish() {
        if (!finished_) {
            qvrtest::WriteFile(go_, std::string("go\n"));
            status_ = child_->Wait();
            finished_ = true;
        }
        return status_;
    }

    Lines Report() const { return ReadLines(report_); }

  private:
    std::string report_, ready_, go_;
    std::unique_ptr<ChildProcess> child_;
    bool finished_ = false;
    int status_ = -1;
};

// ---- Expected reports -----------------------------------------------------------

// An INI file listing one language with ID `id`, active.
std::string WriteProbeIni(const TempDir &dir, const std::string &name, int id) {
    const std::string path = dir.Path(name);
    qvrtest::WriteFile(path, qvrtest::ini::MakeIni("1", "0", {{"Probe", std::to_string(id), "1252"}}));
    return path;
}

// What `show` reports while the override names `iniPath` with language `id`;
// with an empty path, what it reports without an override.
Lines ShowLines(const std::string &iniPath, int id) {
    Lines lines{iniPath.empty() ? "active none" : "active " + std::to_string(id)};
#if !defined(_WIN32)
    // The POSIX layer shows the box as "[caption] text" on standard error;
    // both are the override path.
    lines.push_back("shown [" + iniPath + "] " + iniPath);
#endif
    return lines;
}

Lines Concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

#if !defined(_WIN32)
// The block of the library beside the host program.
std::string ShmPath(uid_t uid, const char *suffix = "") {
    return qvrtest::SharedBlockFile(qvrtest::BuiltLibrary(), uid, suffix);
}

// Whether some process of this user has the library loaded: every such process
// holds a shared lock on the user's shared memory object. Probed under the
// guard that arriving processes take, so that none of them takes this probe's
// brief exclusive lock for a sign of company.
bool BlockHeldByAnotherProcess() {
    int guard = open(ShmPath(geteuid(), ".guard").c_str(), O_RDONLY | O_CLOEXEC);
    if (guard >= 0) flock(guard, LOCK_EX);
    bool held = false;
    int fd = open(ShmPath(geteuid()).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) flock(fd, LOCK_UN);
        else held = errno == EWOULDBLOCK;
        close(fd);
    }
    if (guard >= 0) {
        flock(guard, LOCK_UN);
        close(guard);
    }
    return held;
}
#endif

class HostOverride : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(qvrtest::FileExists(HostProgram())) << HostProgram();
#if !defined(_WIN32)
        // The block is one per user and library file: a process of this user
        // outside the test with this library loaded (a fuzzer run from this
        // build) would take part in every exchange.
        if (BlockHeldByAnotherProcess())
            GTEST_SKIP() << "another process of this user has the library loaded; its override would mix in";
#endif
    }
    TempDir dir_;
};

// ---- Tests ------------------------------------------------------------------------

TEST_F(HostOverride, SetInOneProcessSeenByProcessesStartedWhileItHoldsTheLibrary) {
    const std::string first = WriteProbeIni(dir_, "first.ini", 4301);
    const std::string second = WriteProbeIni(dir_, "second.ini", 4302);

    // The holder sets the first INI file and keeps the library loaded; once let
    // go it looks again (a second process will have changed the override by
    // then) and switches the override off.
    Holder holder(dir_, "holder", {"set", first}, {"show", "off"});
    ASSERT_TRUE(holder.Ready()) << "holder report:" << Join(holder.Report());

    const HostRun viewer = RunHost(dir_.Path("viewer.report"), {"show"});
    EXPECT_EQ(viewer.status, 0);
    EXPECT_EQ(viewer.report, ShowLines(first, 4301)) << "a process started after the set";

    // Another process switches every process to the second file and ends; the
    // holder keeps the block, so the change stays in force.
    const HostRun changer = RunHost(dir_.Path("changer.report"), {"set", second});
    EXPECT_EQ(changer.status, 0);
    EXPECT_EQ(changer.report, Lines{"set 1"});
    const HostRun viewer2 = RunHost(dir_.Path("viewer2.report"), {"show"});
    EXPECT_EQ(viewer2.report, ShowLines(second, 4302)) << "after the change by a process that ended";

    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_EQ(holder.Report(), Concat({{"set 1"}, ShowLines(second, 4302), {"off 0"}}))
        << "the holder sees the other process's change; its own switch-off answers 0";
}

TEST_F(HostOverride, SwitchedOffInOneProcessForAllOfThem) {
    const std::string ini = WriteProbeIni(dir_, "probe.ini", 4311);
    Holder holder(dir_, "holder", {"set", ini}, {"show"});
    ASSERT_TRUE(holder.Ready()) << "holder report:" << Join(holder.Report());

    const HostRun off = RunHost(dir_.Path("off.report"), {"show", "off", "show"});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.report, Concat({ShowLines(ini, 4311), {"off 0"}, ShowLines("", 0)}));

    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_EQ(holder.Report(), Concat({{"set 1"}, ShowLines("", 0)})) << "the holder after the other's switch-off";
}

TEST_F(HostOverride, GoneOnceNoProcessHasTheLibraryLoaded) {
    const std::string ini = WriteProbeIni(dir_, "probe.ini", 4321);
    // The setter ends with the override in force...
    const HostRun setter = RunHost(dir_.Path("setter.report"), {"set", ini, "show"});
    EXPECT_EQ(setter.status, 0);
    EXPECT_EQ(setter.report, Concat({{"set 1"}, ShowLines(ini, 4321)}));

    // ...and was the last process with the library: the next one starts afresh.
    const HostRun next = RunHost(dir_.Path("next.report"), {"show"});
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.report, ShowLines("", 0)) << "the override outlived every process that had the library";
    if (next.report != ShowLines("", 0)) RunHost(dir_.Path("cleanup.report"), {"off"});
}

TEST_F(HostOverride, ProcessOfAnotherUserDoesNotSeeTheOverride) {
#if defined(_WIN32)
    GTEST_SKIP() << "per-user separation belongs to the POSIX layer; a DLL's shared section is one for all users";
#else
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user (uid 65534)";
    const uid_t other = 65534;
    const gid_t otherGroup = 65534;

    // The other user must be able to read the files and write its report, so
    // that what it does not see is not down to permissions.
    ASSERT_EQ(chmod(dir_.Root().c_str(), 0777), 0);
    const std::string mine = WriteProbeIni(dir_, "mine.ini", 4331);
    const std::string theirs = WriteProbeIni(dir_, "theirs.ini", 4332);
    ASSERT_EQ(chmod(mine.c_str(), 0644), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
    struct stat st;
    const bool otherObjectExisted = stat(ShmPath(other).c_str(), &st) == 0;

    Holder holder(dir_, "holder", {"set", mine}, {"show", "off"});
    ASSERT_TRUE(holder.Ready()) << "holder report:" << Join(holder.Report());

    // This user's object: one per user and library file, readable and writable by its owner only.
    ASSERT_EQ(stat(ShmPath(geteuid()).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The other user's host: sees no override, then sets one of its own, which
    // proves it can read the INI files, and switches it off again.
    const std::string report = dir_.Path("other.report");
    std::string program = HostProgram();
    std::vector<std::string> args{program, report, "show", "set", theirs, "show", "off"};
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(otherGroup) != 0 || setuid(other) != 0) _exit(125);
        execv(argv[0], argv.data());
        _exit(126);
    }
    // A child of its own kind (it changes its user before it runs the host),
    // so it is waited for here.
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    if (status == 126) GTEST_SKIP() << program << " cannot be run by uid 65534 (a directory on its path is closed)";
    ASSERT_NE(status, 125) << "could not become uid 65534";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadLines(report), Concat({ShowLines("", 0), {"set 1"}, ShowLines(theirs, 4332), {"off 0"}}));

    if (stat(ShmPath(other).c_str(), &st) == 0) {
        EXPECT_EQ(st.st_uid, other);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // Nor did the other user's override reach this user's processes.
    const HostRun viewer = RunHost(dir_.Path("viewer.report"), {"show"});
    EXPECT_EQ(viewer.report, ShowLines(mine, 4331));
    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_EQ(holder.Report(), Concat({{"set 1"}, ShowLines(mine, 4331), {"off 0"}}));

    if (!otherObjectExisted) {
        unlink(ShmPath(other).c_str());
        unlink(ShmPath(other, ".guard").c_str());
    }
#endif
}

}  // namespace
