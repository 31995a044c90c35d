// PlatIniWrite from several processes and threads at once, and readers running
// meanwhile; a lock that another process holds; writers killed mid-write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ini_test_util.h"

namespace {

using initest::Get;
using initest::Put;

// Runs `work(i)` for i in [0, processes) in child processes and for i in
// [processes, processes + threads) in threads of this process, all released
// at once; `alongside` runs in one more thread until they are done. Returns
// how many writers reported failures.
int RunWriters(int processes, int threads, const std::function<int(int)> &work,
               const std::function<void(const std::atomic<bool> &)> &alongside = nullptr) {
    // Starting signal for the children: each blocks in read() on this pipe until the parent has
    // forked all of them and writes one byte per child. The threads of this process wait on `go`
    // instead.
    int start[2];
    // Without the pipe nobody runs, so every writer counts as failed and the callers' check for 0
    // failures cannot pass by accident.
    if (pipe(start) != 0) return processes + threads;
    std::vector<pid_t> children;
    // Children are forked before this process starts threads, so that none
    // inherits a lock held by a thread.
    for (int i = 0; i < processes; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            // The child must drop its own copy of the write end. Otherwise its read() would never
            // report end of file if the parent went away without sending a byte.
            close(start[1]);
            char go;
            ssize_t got = read(start[0], &go, 1);
            // _exit leaves without running the exit handlers or flushing the stdio buffers
            // inherited from the parent. The count from work() is reduced to 0 or 1 because an
            // exit status keeps only 8 bits, where 256 failures would look like 0.
            _exit(got == 1 && work(i) == 0 ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    close(start[0]);
    std::atomic<bool> go{false}, done{false};
    // A fork that failed is a writer that never ran, so it counts from the start: 3 processes
    // asked for and 2 forked gives 1.
    std::atomic<int> failures{processes - static_cast<int>(children.size())};
    std::vector<std::thread> pool;
    for (int i = processes; i < processes + threads; ++i) {
        // `i` is captured by value because the loop changes it while the thread runs. The other
        // captures are references to locals that outlive the join below.
        pool.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            // A writer counts once, however many of its rounds went wrong.
            if (work(i) != 0) failures.fetch_add(1);
        });
    }
    std::thread side;
    // Started before the writers are released, so it can also meet the file in its initial state.
    if (alongside) side = std::thread([&] { alongside(done); });
    for (size_t i = 0; i < children.size(); ++i) {
        if (write(start[1], "g", 1) != 1) failures.fetch_add(1);
    }
    go.store(true);
    close(start[1]);
    for (std::thread &t : pool) t.join();
    // The children are reaped before `done` is set, so `alongside` keeps running for as long as
    // any process or thread may still write.
    for (pid_t pid : children) {
        int status = 0;
        // A child killed by a signal has no exit status, so WIFEXITED is tested before the status
        // is read.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failures.fetch_add(1);
    }
    done.store(true);
    if (side.joinable()) side.join();
    return failures.load();
}

// Splits at CRLF only. Empty lines in the middle are kept, but a final CRLF adds no empty line:
// "a\r\n\r\nb\r\n" gives "a", "" and "b". A last line without CRLF is kept too; `start` then
// passes the end and stops the loop.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(PosixIniConcurrency, ProcessesAndThreadsWritingAtOnceLoseNothing) {
    const int kProcesses = 3, kThreads = 3, kRounds = 25;
    // `head` and `rest` are the bytes on either side of the DefaultLanguage value. No writer may
    // alter them, so the final file must begin with head + value + rest.
    const std::string head = "[main]\r\nNumberLangs=2\r\nDefaultLanguage=";
    const std::string rest =
        "\r\n[Lang000]\r\nNAME=English\r\nID=1033\r\n[Lang001]\r\nNAME=Deutsch\r\nID=1031\r\n";
    qvrtest::TempDir dir;
    const std::string path = dir.Path("QVRlang.ini");
    qvrtest::WriteFile(path, head + "0" + rest);

    // Every writer sets DefaultLanguage and its own key each round and reads
    // its key back: a write that started from contents older than another
    // writer's would take that writer's key back to an earlier round.
    int failures = RunWriters(kProcesses, kThreads, [&](int w) {
        int bad = 0;
        const std::string own = "W" + std::to_string(w);
        for (int r = 0; r < kRounds; ++r) {
            const std::string round = std::to_string(r);
            // Each comparison adds 1 when the call did not answer as wanted, so `bad` counts
            // failed steps and the writer goes on with its rounds.
            bad += Put(path, "main", "DefaultLanguage", "w" + std::to_string(w) + "r" + round) != 1;
            bad += Put(path, "writers", own, round) != 1;
            bad += Get(path, "writers", own).text != initest::U(round);
        }
        return bad;
    });
    EXPECT_EQ(failures, 0);

    // Whichever write of DefaultLanguage came last overall was also the last one of its writer, so
    // the value must end in "r24". "w2r24" is fine, while "w2r23" would mean that a later write
    // was lost.
    const std::string last = "r" + std::to_string(kRounds - 1);
    std::string dl = qvrtest::ToUtf8(Get(path, "main", "DefaultLanguage").text);
    bool oneOfTheLast = false;
    for (int w = 0; w < kProcesses + kThreads; ++w) oneOfTheLast |= dl == "w" + std::to_string(w) + last;
    EXPECT_TRUE(oneOfTheLast) << "DefaultLanguage=" << dl;

    std::string bytes = qvrtest::ReadFile(path);
    std::string expectedHead = head + dl + rest;
    ASSERT_EQ(bytes.compare(0, expectedHead.size(), expectedHead), 0) << initest::Show(bytes);
    std::vector<std::string> added = Lines(bytes.substr(expectedHead.size()));
    std::vector<std::string> expectedAdded = {"[writers]"};
    for (int w = 0; w < kProcesses + kThreads; ++w)
        expectedAdded.push_back("W" + std::to_string(w) + "=" + std::to_string(kRounds - 1));
    ASSERT_FALSE(added.empty());
    // The header is checked before sorting, since its place ahead of the keys is lost afterwards.
    EXPECT_EQ(added[0], "[writers]");
    // The order of the W keys depends on which writer came first, so both lists are sorted.
    // Equality then asks for exactly seven lines, the header and W0=24 to W5=24, which also rules
    // out a key written twice.
    std::sort(added.begin(), added.end());
    std::sort(expectedAdded.begin(), expectedAdded.end());
    EXPECT_EQ(added, expectedAdded) << initest::Show(bytes);
    // Whatever helper files the writes use, none may remain beside the INI file.
    EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{"QVRlang.ini"});
}

TEST(PosixIniConcurrency, WritersOfAMissingFileAtOnceCreateNothing) {
    const int kProcesses = 3, kThreads = 3, kRounds = 3;
    qvrtest::TempDir dir;
    const std::string path = dir.Path("new.ini");
    // Every writer finds no file, and none of them makes one.
    int failures = RunWriters(kProcesses, kThreads, [&](int w) {
        int bad = 0;
        for (int r = 0; r < kRounds; ++r) bad += Put(path, "writers", "W" + std::to_string(w), std::to_string(r)) != 0;
        return bad;
    });
    EXPECT_EQ(failures, 0) << "writes of a missing file answered 1";
    EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{});
}

TEST(PosixIniConcurrency, ReadersNeverSeeAHalfWrittenFile) {
    const int kProcesses = 2, kThreads = 2, kRounds = 30;
    const std::string head = "[main]\r\nDefaultLanguage=";
    std::string rest = "\r\n[pad]\r\n";
    for (int i = 0; i < 1500; ++i) rest += "Pad" + std::to_string(i) + "=" + std::string(40, 'p') + "\r\n";
    rest += "[tail]\r\nEnd=yes\r\n";
    qvrtest::TempDir dir;
    const std::string path = dir.Path("t.ini");
    qvrtest::WriteFile(path, head + "0" + rest);

    // Values of several lengths, so that every write changes the file's size.
    auto valueOf = [](int w, int r) { return std::string(1 + (r * 7) % 50, static_cast<char>('a' + w)); };
    auto valid = [](const std::string &v) {
        return v == "0" || (!v.empty() && v[0] >= 'a' && v[0] <= 'z' &&
                            v.find_first_not_of(v[0]) == std::string::npos);
    };
    long reads = 0, torn = 0;
    std::string firstTorn;
    int failures = RunWriters(
        kProcesses, kThreads,
        [&](int w) {
            int bad = 0;
            for (int r = 0; r < kRounds; ++r) bad += Put(path, "main", "DefaultLanguage", valueOf(w, r)) != 1;
            return bad;
        },
        [&](const std::atomic<bool> &done) {
            for (long i = 0; i < 1000000 && !done.load(); ++i) {
                ++reads;
                // The bytes as a reader that takes the file's shared lock, as
                // the library's reads do, sees them: a change written in place
                // is whole for it (one that takes no lock may meet one half
                // made).
                std::string bytes;
                {
                    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                    char chunk[8192];
                    if (fd >= 0 && flock(fd, LOCK_SH) == 0)
                        for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
                            bytes.append(chunk, static_cast<size_t>(got));
                    if (fd >= 0) close(fd);
                }
                size_t end = bytes.find("\r\n", head.size());
                bool whole = bytes.compare(0, head.size(), head) == 0 && end != std::string::npos &&
                             valid(bytes.substr(head.size(), end - head.size())) &&
                             bytes.compare(end, std::string::npos, rest) == 0;
                bool parsed = Get(path, "tail", "End").text == u"yes" &&
                              valid(qvrtest::ToUtf8(Get(path, "main", "DefaultLanguage").text));
                if (!whole || !parsed) {
                    if (torn++ == 0) firstTorn = bytes.substr(0, 200);
                }
            }
        });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "first: " << initest::Show(firstTorn);
}

}  // namespace

namespace {

// A process that holds the lock of `path` (flock, exclusive or shared) until
// it is let go; any process that can open the file can do that.
class LockHolder {
  public:
    LockHolder(const std::string &path, int op) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release_[1]);
            int fd = open(path.c_str(), O_RDONLY);
            char go = fd >= 0 && flock(fd, op) == 0 ? 'y' : 'n';
            if (write(ready[1], &go, 1) != 1) _exit(1);
            ssize_t got = read(release_[0], &go, 1);  // until let go, or the parent ends
            _exit(got >= 0 ? 0 : 1);
        }
        close(ready[1]);
        close(release_[0]);
        char go = 'n';
        held_ = read(ready[0], &go, 1) == 1 && go == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool Held() const { return held_; }
    void Release() {
        if (pid_ <= 0) return;
        close(release_[1]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// A lock held for good by another process: a read goes on without it after
// the wait, a write fails and leaves the file as it was, and once one wait
// ran out the next accesses do not wait again. Once the lock is free the
// writes work again. The bound itself is not timed here.
TEST(PosixIniLocks, ALockHeldForGoodDelaysOnceAndCorruptsNothing) {
    for (int op : {LOCK_EX, LOCK_SH}) {
        SCOPED_TRACE(op == LOCK_EX ? "exclusive" : "shared");
        qvrtest::TempDir dir;
        const std::string path = dir.Path("t.ini");
        const std::string bytes = "[main]\nDefaultLanguage=0\nk=v\n";
        qvrtest::WriteFile(path, bytes);
        LockHolder holder(path, op);
        ASSERT_TRUE(holder.Held());
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(Get(path, "main", "DefaultLanguage").text, u"0") << round;
            EXPECT_EQ(Put(path, "main", "DefaultLanguage", "1"), 0) << round;
            EXPECT_EQ(PlatIniReplace(initest::U(path).c_str(), u"main", u"DefaultLanguage", u"ERROR", u"22"), 0) << round;
            EXPECT_EQ(qvrtest::ReadFile(path), bytes) << round;
        }
        holder.Release();
        EXPECT_EQ(Put(path, "main", "DefaultLanguage", "1"), 1);
        EXPECT_EQ(Get(path, "main", "DefaultLanguage").text, u"1");
        EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{"t.ini"});
    }
}

// Writers killed at any moment (SIGKILL, as a host that is ended): the file
// is always one of the values written, whole, and no temporary file of the
// library stays beside it after the next write.
TEST(PosixIniLocks, WritersKilledAtAnyMomentLeaveTheFileWholeAndNothingBehind) {
    qvrtest::TempDir dir;
    const std::string path = dir.Path("QVRLANG.INI");
    auto fileWith = [](const std::string &value) {
        std::string s = "[main]\r\nNumberLangs=2\r\nDefaultLanguage=" + value + "\r\n";
        for (int i = 0; i < 200; ++i) s += "[Lang" + std::to_string(i) + "]\r\nNAME=Language " + std::to_string(i) + "\r\n";
        return s;
    };
    // Values of one and of two digits: changes in place and by a new file.
    const std::vector<std::string> values = {"0", "1", "10", "11", "2"};
    qvrtest::WriteFile(path, fileWith("0"));
    std::mt19937 random(5);
    for (int kill_ = 0; kill_ < 60; ++kill_) {
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (unsigned i = 0;; ++i) Put(path, "main", "DefaultLanguage", values[i % values.size()]);
        }
        usleep(static_cast<useconds_t>(random() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string now = qvrtest::ReadFile(path);
        bool whole = false;
        for (const std::string &v : values) whole = whole || now == fileWith(v);
        ASSERT_TRUE(whole) << "after kill " << kill_ << ": " << initest::Show(now.substr(0, 80));
    }
    // What a killed write may have left is the next write's to remove.
    ASSERT_EQ(Put(path, "main", "DefaultLanguage", "10"), 1);
    ASSERT_EQ(Put(path, "main", "DefaultLanguage", "1"), 1);
    EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{"QVRLANG.INI"});
    EXPECT_EQ(qvrtest::ReadFile(path), fileWith("1"));
}

// The library's temporary file of a target (left by a killed write on a file
// system without unnamed temporary files) is removed by the next write; a
// file of that name that is not the caller's, or has other links, is not.
TEST(PosixIniLocks, TheNextWriteRemovesOnlyItsOwnStaleTemporaryFile) {
    struct Row {
        const char *name;
        bool link;     // the stale name is a second link of another file
        bool symlink;  // a symbolic link
        bool removed;
    };
    const Row rows[] = {
        {"a file of the caller's", false, false, true},
        {"a second link of another file", true, false, false},
        {"a symbolic link", false, true, false},
    };
    for (const Row &row : rows) {
        qvrtest::TempDir dir;
        const std::string path = dir.Path("t.ini");
        const std::string stale = dir.Path(".t.ini.qvrlangw.tmp");
        qvrtest::WriteFile(path, std::string("[main]\nDefaultLanguage=0\n"));
        qvrtest::WriteFile(dir.Path("other"), std::string("keep"));
        if (row.link) {
            ASSERT_EQ(link(dir.Path("other").c_str(), stale.c_str()), 0);
        } else if (row.symlink) {
            ASSERT_EQ(symlink("other", stale.c_str()), 0);
        } else {
            qvrtest::WriteFile(stale, std::string("[main]\nDefaultLanguage=7"));
        }
        ASSERT_EQ(Put(path, "main", "DefaultLanguage", "1"), 1) << row.name;  // in place
        EXPECT_EQ(initest::StateOf(stale, false).exists, !row.removed) << row.name;
        ASSERT_EQ(Put(path, "main", "DefaultLanguage", "12"), 1) << row.name;  // by a new file
        EXPECT_EQ(qvrtest::ReadFile(path), "[main]\nDefaultLanguage=12\n") << row.name;
        EXPECT_EQ(qvrtest::ReadFile(dir.Path("other")), "keep") << row.name;
    }
}

}  // namespace
