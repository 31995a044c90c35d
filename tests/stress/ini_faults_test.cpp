// The INI file failing under hosts that are choosing languages: it becomes
// read-only, it vanishes (between two phases of the run, and while writes are
// under way), and its disk is full when it is written. In every case a choice
// still holds in the handle that made it (SetActiveLanguage answers 1, texts
// follow it) and the file is never left broken: it keeps its old bytes, or is
// gone, or holds the written value.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QVRlangW.h"
#include "child_process.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "stress_support.h"
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using stress::TextOf;

constexpr int kLanguages = 3;
constexpr int kThreads = 8;
constexpr int kChoicesPerPhase = 12;
const std::vector<uint16_t> kNumbers = {1, 2, 3};

// Makes the file read-only; false when this system lets such a file be
// written all the same (Wine run as root keeps the attribute as Unix write
// bits, which do not stop root).
bool MakeReadOnly(const std::string &path) {
#if defined(_WIN32)
    const qvrtest::WString wide = qvrtest::Wide(path);
    if (!SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY)) return false;
    if (FILE *f = _wfopen(wide.c_str(), L"r+b")) {
        fclose(f);
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        return false;
    }
    return true;
#else
    return chmod(path.c_str(), 0444) == 0;
#endif
}

void MakeWritable(const std::string &path) {
#if defined(_WIN32)
    SetFileAttributesW(qvrtest::Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    chmod(path.c_str(), 0644);
#endif
}

class IniFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        qvrtest::WriteFile(ini_, stress::StressIni(kLanguages, "0"));
        qvrtest::WriteFile(mlg_, stress::TaggedMlg("T", kLanguages, kNumbers));
        ASSERT_EQ(main_.UseIni(ini_), 1);
    }
    void TearDown() override { MakeWritable(ini_); }

    // kThreads workers, each with a handle of its own, run phase1, wait for
    // all, then phase2; between the phases a controller thread runs
    // `between` while no worker calls the library.
    template <typename Phase1, typename Between, typename Phase2>
    void RunTwoPhases(Phase1 phase1, Between between, Phase2 phase2) {
        std::atomic<int> arrived{0};
        std::atomic<bool> second{false};
        failures_.assign(kThreads + 1, stress::Failures());
        stress::RunOnThreads(kThreads + 1, [&](int t) {
            if (t == kThreads) {
                while (arrived.load() < kThreads) stress::LetOthersRun();
                between(failures_[size_t(t)]);
                second.store(true);
                return;
            }
            stress::Failures &fail = failures_[size_t(t)];
            const TlsHandle h = InitializeQVRlagTls();
            fail.Check(SetMLGFile(h, qvrtest::Wide(mlg_).c_str()) == 1, "SetMLGFile");
            phase1(t, h, fail);
            arrived.fetch_add(1);
            while (!second.load()) stress::LetOthersRun();
            phase2(t, h, fail);
            fail.Check(UnInitializeQVRlagTls(h) == 1, "release");
        });
        for (int t = 0; t <= kThreads; ++t)
            failures_[size_t(t)].Report(t == kThreads ? "controller" : "thread " + std::to_string(t));
    }

    // Choices one after another, each checked: the answer, the active ID and
    // the text of the position chosen.
    void Choose(int t, TlsHandle h, stress::Failures &fail, const std::string &phase) {
        for (int i = 0; i < kChoicesPerPhase; ++i) {
            const int p = (t + i) % kLanguages;
            const std::string where = phase + ", choice " + std::to_string(i) + ": ";
            fail.Check(SetActiveLanguage(h, stress::IdOf(p)) == 1, where + "refused");
            fail.Check(stress::ActiveId(h) == stress::IdOf(p), where + "not active");
            fail.Check(stress::WideText(h, 2) == TextOf("T", p, 2), where + "text of another position");
        }
    }

    qvrtest::TempDir dir_;
    const std::string ini_ = dir_.Path("choices.ini");
    const std::string mlg_ = dir_.Path("texts.mlg");
    qvrtest::Session main_;
    std::vector<stress::Failures> failures_;
};

TEST_F(IniFaults, FileBecomingReadOnlyMidRunKeepsItsBytesWhileChoicesHold) {
    std::string frozen;
    std::string value;
    bool readOnly = false;
    auto choose = [&](int t, TlsHandle h, stress::Failures &fail) { Choose(t, h, fail, "writable"); };
    auto makeReadOnly = [&](stress::Failures &fail) {
        frozen = qvrtest::ReadFile(ini_);
        fail.Check(stress::IsStressIniWithDefault(frozen, kLanguages, stress::PositionValues(kLanguages), &value),
                   "the file after the first phase:\n" + frozen);
        readOnly = MakeReadOnly(ini_);
    };
    auto chooseReadOnly = [&](int t, TlsHandle h, stress::Failures &fail) {
        if (!readOnly) return;
        Choose(t, h, fail, "read-only");
        // A new handle reads the list, with the default the file kept.
        const TlsHandle fresh = InitializeQVRlagTls();
        fail.Check(stress::ActiveId(fresh) == stress::IdOf(std::stoi(value.empty() ? "0" : value)),
                   "a new handle does not start with the value the file kept");
        fail.Check(UnInitializeQVRlagTls(fresh) == 1, "release of the new handle");
    };
    RunTwoPhases(choose, makeReadOnly, chooseReadOnly);
    if (!readOnly) GTEST_SKIP() << "this system writes read-only files for this user (Wine run as root)";
    EXPECT_EQ(qvrtest::ReadFile(ini_), frozen) << "the read-only file was written";
    EXPECT_EQ(stress::DirectoryEntries(dir_.Root()).size(), 2u) << "files left beside the INI file";
}

TEST_F(IniFaults, FileVanishingMidRunIsNotMadeAgain) {
    std::string value;
    auto choose = [&](int t, TlsHandle h, stress::Failures &fail) { Choose(t, h, fail, "present"); };
    auto remove = [&](stress::Failures &fail) {
        fail.Check(stress::IsStressIniWithDefault(qvrtest::ReadFile(ini_), kLanguages, stress::PositionValues(kLanguages),
                                                  &value),
                   "the file after the first phase");
        qvrtest::RemoveFile(ini_);
    };
    auto chooseWithout = [&](int t, TlsHandle h, stress::Failures &fail) {
        Choose(t, h, fail, "gone");
        // A new handle finds no list: block 0 for wide lookups, nothing else.
        const TlsHandle fresh = InitializeQVRlagTls();
        fail.Check(stress::ActiveId(fresh) == -1, "a new handle has an active language without a file");
        fail.Check(SetMLGFile(fresh, qvrtest::Wide(mlg_).c_str()) == 1, "SetMLGFile on the new handle");
        fail.Check(stress::WideText(fresh, 3) == TextOf("T", 0, 3), "a new handle does not read block 0");
        fail.Check(stress::AnsiText(fresh, 3) == "<0>", "a narrow lookup without a list answered");
        fail.Check(SetActiveLanguage(fresh, stress::IdOf(1)) == 0, "a choice without a list was taken");
        fail.Check(UnInitializeQVRlagTls(fresh) == 1, "release of the new handle");
    };
    RunTwoPhases(choose, remove, chooseWithout);
    EXPECT_FALSE(qvrtest::FileExists(ini_)) << "a choice made the vanished file again:\n" << qvrtest::ReadFile(ini_);
    EXPECT_EQ(stress::DirectoryEntries(dir_.Root()), std::vector<std::string>{"texts.mlg"});

    qvrtest::WriteFile(ini_, stress::StressIni(kLanguages, "2"));
    const TlsHandle back = InitializeQVRlagTls();
    EXPECT_EQ(stress::ActiveId(back), stress::IdOf(2)) << "the file put back is not read";
    EXPECT_EQ(UnInitializeQVRlagTls(back), 1);
}

// The file deleted while writes are under way: a write that found the key
// before the file went may still complete. Afterwards the file is gone, or
// whole with a written value; on Windows it may also hold only that key and
// its section (a write that had found the key, made after the file went,
// creates the file, as the profile API does; the POSIX layer never creates
// a file).
TEST_F(IniFaults, FileDeletedWhileThreadsWriteEndsGoneOrHoldingAWrittenValue) {
#if defined(_WIN32)
    const bool writeMakesTheFile = true;
#else
    const bool writeMakesTheFile = false;
#endif
    std::atomic<int> choices{0}, started{0};
    std::vector<stress::Failures> failures(kThreads + 1);
    stress::RunOnThreads(kThreads + 1, [&](int t) {
        stress::Failures &fail = failures[size_t(t)];
        if (t == kThreads) {
            // Every handle has read the list before the file goes: a choice
            // takes as little as a write in place, so the others may be
            // through many before the last thread starts.
            while (started.load() < kThreads || choices.load() < kThreads * 4) stress::LetOthersRun();
            qvrtest::RemoveFile(ini_);
            return;
        }
        const TlsHandle h = InitializeQVRlagTls();
        started.fetch_add(1);
        fail.Check(SetMLGFile(h, qvrtest::Wide(mlg_).c_str()) == 1, "SetMLGFile");
        for (int i = 0; i < 3 * kChoicesPerPhase; ++i) {
            const int p = (t + i) % kLanguages;
            fail.Check(SetActiveLanguage(h, stress::IdOf(p)) == 1, "choice " + std::to_string(i) + " refused");
            fail.Check(stress::WideText(h, 1) == TextOf("T", p, 1), "choice " + std::to_string(i) + ": text");
            choices.fetch_add(1);
        }
        fail.Check(UnInitializeQVRlagTls(h) == 1, "release");
    });
    for (int t = 0; t <= kThreads; ++t) failures[size_t(t)].Report("thread " + std::to_string(t));

    if (!qvrtest::FileExists(ini_)) return;
    const std::string bytes = qvrtest::ReadFile(ini_);
    bool known = stress::IsStressIniWithDefault(bytes, kLanguages, stress::PositionValues(kLanguages));
    for (int p = 0; p < kLanguages; ++p)
        known = known || (writeMakesTheFile && bytes == "[main]\r\nDefaultLanguage=" + std::to_string(p) + "\r\n");
    EXPECT_TRUE(known) << "the file is neither gone nor holding a written value:\n" << bytes;
}

#if !defined(_WIN32)
// A choice of position `position` made in a child process whose files may
// not grow beyond 64 bytes, like a full disk (EFBIG, the signal ignored): 0
// when the choice held in the child (see the codes below).
int ChooseWithFilesCappedAt64Bytes(const std::string &mlg, int position) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        const TlsHandle h = InitializeQVRlagTls();
        if (SetMLGFile(h, qvrtest::Wide(mlg).c_str()) != 1) _exit(11);
        if (SetActiveLanguage(h, stress::IdOf(position)) != 1) _exit(12);
        if (stress::ActiveId(h) != stress::IdOf(position)) _exit(13);
        if (stress::WideText(h, 1) != TextOf("T", position, 1)) _exit(14);
        _exit(UnInitializeQVRlagTls(h) == 1 ? 0 : 15);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
#endif

TEST_F(IniFaults, DiskFullWhenTheFileIsWrittenKeepsTheOldFileWhole) {
#if defined(_WIN32)
    GTEST_SKIP() << "no per-process file size limit on Windows to make the write fail";
#else
    const char *codes = "(-1: the child crashed; 10: setrlimit, 12: refused, 13: not active, 14: wrong text)";
    // A value of another length needs a new file, which cannot be written.
    qvrtest::WriteFile(ini_, stress::StressIni(kLanguages, "00"));
    const std::string before = qvrtest::ReadFile(ini_);
    ASSERT_GT(before.size(), 64u);
    EXPECT_EQ(ChooseWithFilesCappedAt64Bytes(mlg_, 2), 0) << codes;
    EXPECT_EQ(qvrtest::ReadFile(ini_), before) << "the INI file was changed by the failed write";
    EXPECT_EQ(stress::DirectoryEntries(dir_.Root()).size(), 2u) << "the failed write left a file behind";

    // Without the limit the same choice is written.
    const TlsHandle h = InitializeQVRlagTls();
    EXPECT_EQ(SetActiveLanguage(h, stress::IdOf(2)), 1);
    EXPECT_EQ(qvrtest::ReadFile(ini_), stress::StressIni(kLanguages, "2"));
    EXPECT_EQ(UnInitializeQVRlagTls(h), 1);

    // A value of the same length is written into the file, which needs no
    // room: it is kept also on the full disk.
    EXPECT_EQ(ChooseWithFilesCappedAt64Bytes(mlg_, 1), 0) << codes;
    EXPECT_EQ(qvrtest::ReadFile(ini_), stress::StressIni(kLanguages, "1"));
    EXPECT_EQ(stress::DirectoryEntries(dir_.Root()).size(), 2u);
#endif
}

// ---- The INI lock held by another process -------------------------------------
// The lock that orders INI access among processes (the library's named mutex
// on Windows, flock() of the file elsewhere) is open to any process of the
// user: one may hold it for good, or, on Windows, take its name for an object
// of another kind. The library waits a bounded time, then reads without it
// and does not write; nothing hangs and the file stays as it was.

// Waits until `path` exists, for 60 seconds at most.
bool AwaitFile(const std::string &path) {
    for (int i = 0; i < 6000; ++i) {
        if (qvrtest::FileExists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Child: holds the INI lock of `ini` (mode "hold") or takes the mutex's name
// (mode "squat", Windows), says so by making `ready`, and lets go once
// `release` exists.
int LockChild(const std::string &mode, const std::string &ini, const std::string &ready, const std::string &release) {
#if defined(_WIN32)
    (void)ini;
    HANDLE object;
    if (mode == "squat") {
        object = CreateEventW(nullptr, TRUE, FALSE, L"Local\\QVRlangW.IniAccess");
        if (object == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
    } else {
        object = CreateMutexW(nullptr, FALSE, L"Local\\QVRlangW.IniAccess");
        if (object == nullptr || WaitForSingleObject(object, INFINITE) != WAIT_OBJECT_0) return 3;
    }
#else
    if (mode != "hold") return 3;
    int fd = open(ini.c_str(), O_RDONLY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) return 3;
#endif
    qvrtest::WriteFile(ready, std::string("held"));
    const bool released = AwaitFile(release);
#if defined(_WIN32)
    if (mode != "squat") ReleaseMutex(object);
    CloseHandle(object);
#else
    close(fd);
#endif
    return released ? 0 : 4;
}

// Child: what a host does while another process holds the lock; 0 when every
// answer is the one expected. With `ini`, the host names that INI file first.
int HostChild(const std::string &mlg, const std::string &ini) {
    const TlsHandle h = InitializeQVRlagTls();
    if (!ini.empty() && SetInitQVRlagIniFileW(h, qvrtest::Wide(ini).c_str()) != 1) return 9;
    if (stress::ActiveId(h) != stress::IdOf(0)) return 10;  // the list was read
    if (SetMLGFile(h, qvrtest::Wide(mlg).c_str()) != 1) return 11;
    for (int p : {2, 1, 2}) {
        if (SetActiveLanguage(h, stress::IdOf(p)) != 1) return 12;
        if (stress::ActiveId(h) != stress::IdOf(p)) return 13;
        if (stress::WideText(h, 1) != TextOf("T", p, 1)) return 14;
    }
    const TlsHandle again = InitializeQVRlagTls();
    if (stress::ActiveId(again) != stress::IdOf(0)) return 15;  // the file kept its value
    UnInitializeQVRlagTls(again);
    return UnInitializeQVRlagTls(h) == 1 ? 0 : 16;
}

// Waits until `path` exists or `child` has ended; true for the file.
bool AwaitFileFrom(qvrtest::ChildProcess &child, const std::string &path) {
    for (int i = 0; i < 6000; ++i) {
        if (qvrtest::FileExists(path)) return true;
        if (!child.Running()) return qvrtest::FileExists(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

const char kHostCodes[] =
    "(9: the INI file refused, 10: no list, 12: a choice refused, 13: not active, 14: wrong text, 15: the file changed)";

TEST_F(IniFaults, LockHeldByAnotherProcessDelaysButNeitherHangsNorCorrupts) {
    {
        const std::string mode = "hold";
        qvrtest::TempDir signals;
        const std::string ready = signals.Path("ready"), release = signals.Path("release");
        const std::string before = qvrtest::ReadFile(ini_);
        // The host is a process of its own, which has not used the lock yet
        // when the other one takes it (a name taken before the library made
        // its mutex stays taken).
        qvrtest::ChildProcess locker(qvrtest::SelfProgram(), {"--ini-lock-child", mode, ini_, ready, release});
        ASSERT_TRUE(locker.Started());
        ASSERT_TRUE(AwaitFileFrom(locker, ready)) << "the lock was not taken";
        qvrtest::ChildProcess host(qvrtest::SelfProgram(), {"--ini-host-child", mlg_});
        ASSERT_TRUE(host.Started());
        EXPECT_EQ(host.Wait(), 0) << kHostCodes;
        EXPECT_EQ(qvrtest::ReadFile(ini_), before) << "written without the lock";
        qvrtest::WriteFile(release, std::string("go"));
        EXPECT_EQ(locker.Wait(), 0);
        // With the lock free again, a choice is written.
        const TlsHandle h = InitializeQVRlagTls();
        EXPECT_EQ(SetActiveLanguage(h, stress::IdOf(1)), 1);
        EXPECT_EQ(qvrtest::ReadFile(ini_), stress::StressIni(kLanguages, "1"));
        EXPECT_EQ(SetActiveLanguage(h, stress::IdOf(0)), 1);
        EXPECT_EQ(UnInitializeQVRlagTls(h), 1);
        EXPECT_EQ(stress::DirectoryEntries(dir_.Root()).size(), 2u);
    }
}

// On Windows any process of the session can take the mutex's name for an
// object of another kind before the library makes its mutex: then the mutex
// cannot be had at all. Lists still load, choices hold in their handles, and
// nothing is written, so no write goes unguarded. The name stays taken while
// any process holds the mutex, this one included once it used the library:
// the test runs in a program run of its own (ctest entry stress_ini_squat),
// where the host is the first process to use the library.
TEST(IniSquat, MutexNameTakenByAnotherKindOfObject) {
#if !defined(_WIN32)
    GTEST_SKIP() << "elsewhere the lock is flock() of the INI file itself, held for good in LockHeldByAnotherProcess";
#else
    qvrtest::TempDir dir;
    const std::string ini = dir.Path("choices.ini"), mlg = dir.Path("texts.mlg");
    qvrtest::WriteFile(ini, stress::StressIni(kLanguages, "0"));
    qvrtest::WriteFile(mlg, stress::TaggedMlg("T", kLanguages, kNumbers));
    const std::string ready = dir.Path("ready"), release = dir.Path("release");
    qvrtest::ChildProcess squatter(qvrtest::SelfProgram(), {"--ini-lock-child", "squat", ini, ready, release});
    ASSERT_TRUE(squatter.Started());
    if (!AwaitFileFrom(squatter, ready))
        GTEST_SKIP() << "the mutex exists already (a process of this test used the library): run alone";
    {
        qvrtest::ChildProcess host(qvrtest::SelfProgram(), {"--ini-host-child", mlg, ini});
        ASSERT_TRUE(host.Started());
        EXPECT_EQ(host.Wait(), 0) << kHostCodes;
    }
    EXPECT_EQ(qvrtest::ReadFile(ini), stress::StressIni(kLanguages, "0")) << "written without the mutex";
    qvrtest::WriteFile(release, std::string("go"));
    EXPECT_EQ(squatter.Wait(), 0);
    // With the name free again, a choice is written.
    qvrtest::Session session;
    ASSERT_EQ(session.UseIni(ini), 1);
    EXPECT_EQ(SetActiveLanguage(session.handle(), stress::IdOf(2)), 1);
    EXPECT_EQ(qvrtest::ReadFile(ini), stress::StressIni(kLanguages, "2"));
#endif
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 6 && std::strcmp(argv[1], "--ini-lock-child") == 0) return LockChild(argv[2], argv[3], argv[4], argv[5]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--ini-host-child") == 0)
        return HostChild(argv[2], argc == 4 ? argv[3] : "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
