// The shared override block: what a read makes of every state the block can
// be in, writes and switch-offs, a write whose writer died, and reads that
// never see a torn path while writes go on in other threads, or in another
// process (this program again, with --read-override).
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "config/ini_location.h"
#include "config/ini_override.h"
#include "ini_fixtures.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::WString;
namespace ini = qvrtest::ini;

constexpr QvrWChar kSentinel = 0x5A5A;
constexpr uint32_t kLongest = kOverridePathCapacity - 1;

// Puts the block into a state by its bytes, as another process could leave it.
void SetBlock(uint32_t state, const WString &units) {
    SharedIniOverride *shared = SharedOverride();
    for (uint32_t i = 0; i < kOverridePathCapacity; ++i)
        shared->overridePath[i] = i < units.size() ? units[i] : QvrWChar{0};
    shared->overrideSet = static_cast<int32_t>(state);
}

uint32_t State() { return static_cast<uint32_t>(SharedOverride()->overrideSet); }

// ReadIniOverride into a buffer of sentinels with guard units behind it.
struct ReadAnswer {
    int result;
    WString text;
    bool untouched;     // no unit written
    bool onlyThePath;   // nothing written after the terminator
};
ReadAnswer Read() {
    std::vector<QvrWChar> buffer(kOverridePathCapacity + 8, kSentinel);
    ReadAnswer answer{ReadIniOverride(buffer.data()), WString(), true, true};
    for (QvrWChar u : buffer) answer.untouched = answer.untouched && u == kSentinel;
    if (answer.result == 1) {
        answer.text = WString(buffer.data());
        for (size_t i = answer.text.size() + 1; i < buffer.size(); ++i)
            answer.onlyThePath = answer.onlyThePath && buffer[i] == kSentinel;
    }
    return answer;
}

// A path of the longest length whose every unit tells `tag` and its position,
// so that a copy mixing two of them differs from both.
WString TaggedPath(char tag) {
    WString path;
    for (uint32_t i = 0; i < kLongest; ++i) path.push_back(static_cast<QvrWChar>(tag + (i % 7)));
    return path;
}

class IniOverride : public ::testing::Test {
  protected:
    void SetUp() override { ini::ClearOverride(); }
    void TearDown() override { ini::ClearOverride(); }
};

TEST_F(IniOverride, ReadOfEveryBlockState) {
    const WString full(kOverridePathCapacity, 'p');
    struct Row {
        const char *name;
        uint32_t state;
        WString units;
        int result;
        WString text;  // when result is 1
    };
    const Row rows[] = {
        {"zero-filled block", 0, W(""), 0, W("")},
        {"in force, no write yet counted", 1, W("/a/own.ini"), 1, W("/a/own.ini")},
        {"in force after writes", (7u << 2) | 1, W("rel.ini"), 1, W("rel.ini")},
        {"in force with an empty path", (7u << 2) | 1, W(""), 1, W("")},
        {"in force after the count wrapped", 0xFFFFFFFDu, W("wrapped.ini"), 1, W("wrapped.ini")},
        {"off, a path stored", 7u << 2, W("/a/own.ini"), 0, W("")},
        {"a write under way", (7u << 2) | 2, W("/a/own.ini"), 0, W("")},
        {"under way and in force at once", (7u << 2) | 3, W("/a/own.ini"), 0, W("")},
        {"in force, no terminator in the block", 1, full, 1, WString(kLongest, 'p')},
    };
    for (const Row &row : rows) {
        SetBlock(row.state, row.units);
        const ReadAnswer answer = Read();
        EXPECT_EQ(answer.result, row.result) << row.name;
        if (row.result == 1) {
            EXPECT_EQ(answer.text, row.text) << row.name;
            EXPECT_TRUE(answer.onlyThePath) << row.name << ": written past the terminator";
        } else {
            EXPECT_TRUE(answer.untouched) << row.name << ": the buffer was written";
        }
        EXPECT_EQ(State(), row.state) << row.name << ": a read changed the block";
    }
}

TEST_F(IniOverride, WriteClearAndWriteAgain) {
    ASSERT_EQ(WriteIniOverride(W("/first/own.ini")), 1);
    EXPECT_EQ(Read().text, W("/first/own.ini"));
    const uint32_t first = State();

    ClearIniOverride();
    EXPECT_EQ(Read().result, 0);
    EXPECT_EQ(ini::OverridePath(), W("/first/own.ini")) << "the path stays while the override is off";
    ClearIniOverride();
    EXPECT_EQ(Read().result, 0) << "a second switch-off";

    ASSERT_EQ(WriteIniOverride(W("b")), 1);
    EXPECT_EQ(Read().text, W("b")) << "a shorter path over a longer one";
    EXPECT_NE(State(), first) << "each write moves the state on";
}

TEST_F(IniOverride, PathLengthAtTheLimit) {
    ASSERT_EQ(WriteIniOverride(W("/kept.ini")), 1);
    const uint32_t before = State();
    for (size_t units : {size_t{kLongest + 1}, size_t{kLongest + 100}}) {
        const WString tooLong(units, 'x');
        EXPECT_EQ(WriteIniOverride(tooLong.c_str()), 0) << units;
        EXPECT_EQ(State(), before) << units << ": a refused write changed the state";
        EXPECT_EQ(Read().text, W("/kept.ini")) << units;
    }
    const WString longest(kLongest, 'y');
    ASSERT_EQ(WriteIniOverride(longest.c_str()), 1);
    EXPECT_EQ(Read().text, longest);
    EXPECT_EQ(SharedOverride()->overridePath[kLongest], 0) << "the terminator in the block's last unit";
}

TEST_F(IniOverride, WriteWhoseWriterDiedIsTakenOver) {
    // The state of a process that died while it copied its path.
    SetBlock((41u << 2) | 2, W("/half/writ"));
    EXPECT_EQ(Read().result, 0) << "a write under way reads as no override";
    ASSERT_EQ(WriteIniOverride(W("/new/own.ini")), 1);
    EXPECT_EQ(Read().text, W("/new/own.ini"));
    EXPECT_EQ(State() & 3u, 1u);
}

TEST_F(IniOverride, ResolutionAndTheBoxFollowTheBlock) {
    ASSERT_EQ(WriteIniOverride(W("/own/cfg.ini")), 1);
    std::vector<QvrWChar> path(kIniPathCapacity, kSentinel);
    ASSERT_EQ(ResolveIniPath(path.data(), kLanguageListIniName), 1);
    EXPECT_EQ(WString(path.data()), W("/own/cfg.ini"));
    ClearIniOverride();
    ASSERT_EQ(ResolveIniPath(path.data(), kLanguageListIniName), 1);
    EXPECT_EQ(qvrtest::ToUtf8(WString(path.data())), ini::BesideModule("QVRLANG.INI"));
}

// ---- Reads while writes go on -------------------------------------------------------

// Tells what every read saw, from any number of threads.
struct Seen {
    std::atomic<uint64_t> first{0}, second{0}, none{0}, torn{0};
    void Count(const ReadAnswer &answer, const WString &a, const WString &b) {
        if (answer.result != 1) ++none;
        else if (answer.text == a) ++first;
        else if (answer.text == b) ++second;
        else ++torn;
    }
};

// Reads on `readers` threads while `writers` threads write: writer k writes
// paths[k] and, when it is the only writer, paths[1 - k] in turn.
void ReadWhileWriting(int writers, int readers, int writes, Seen &seen) {
    const WString paths[2] = {TaggedPath('A'), TaggedPath('a')};
    std::atomic<int> writing{writers};
    qvrtest::RunOnThreads(writers + readers, [&](int index) {
        if (index < writers) {
            for (int i = 0; i < writes; ++i) {
                const WString &path = paths[writers == 1 ? i % 2 : index];
                WriteIniOverride(path.c_str());
                qvrtest::LetOthersRun();
            }
            --writing;
            return;
        }
        // At least one read after the last write, so that every reader sees a
        // whole path at least once. A reader lets the others run after each
        // read as the writers do: on fewer cores than threads, readers that
        // never yield keep the writers waiting for whole time slices.
        bool last = false;
        while (!last) {
            last = writing == 0;
            seen.Count(Read(), paths[0], paths[1]);
            qvrtest::LetOthersRun();
        }
    });
}

TEST_F(IniOverride, ReadsNeverSeeATornPathWhileOneThreadWrites) {
    Seen seen;
    ReadWhileWriting(1, 3, 20000, seen);
    EXPECT_EQ(seen.torn, 0u) << "whole: " << seen.first << " + " << seen.second << ", none: " << seen.none;
    EXPECT_GT(seen.first + seen.second, 0u) << "no read saw a path at all";
}

TEST_F(IniOverride, ReadsNeverSeeATornPathWhileTwoThreadsWrite) {
    Seen seen;
    ReadWhileWriting(2, 2, 10000, seen);
    EXPECT_EQ(seen.torn, 0u) << "whole: " << seen.first << " + " << seen.second << ", none: " << seen.none;
    const ReadAnswer last = Read();
    ASSERT_EQ(last.result, 1);
    EXPECT_TRUE(last.text == TaggedPath('A') || last.text == TaggedPath('a')) << "the block holds a mixed path";
}

// What the reading process answers.
enum ReaderExit { kReaderSawBoth = 0, kReaderSawTorn = 1, kReaderMissedOne = 2 };
constexpr int kReaderWantsEach = 100;
constexpr uint64_t kReaderMaxReads = 20000000;

// The child: reads until it has seen each of the two paths whole a number of
// times, or gives up after a bound on its reads.
int ReaderChild() {
    const WString a = TaggedPath('A'), b = TaggedPath('a');
    Seen seen;
    for (uint64_t i = 0; i < kReaderMaxReads; ++i) {
        seen.Count(Read(), a, b);
        if (seen.torn != 0) {
            fprintf(stderr, "reader: a torn path after %llu reads\n", static_cast<unsigned long long>(i));
            return kReaderSawTorn;
        }
        if (seen.first >= kReaderWantsEach && seen.second >= kReaderWantsEach) return kReaderSawBoth;
    }
    fprintf(stderr, "reader: whole %llu + %llu, none %llu\n", static_cast<unsigned long long>(seen.first.load()),
            static_cast<unsigned long long>(seen.second.load()), static_cast<unsigned long long>(seen.none.load()));
    return kReaderMissedOne;
}

TEST_F(IniOverride, ReadsInAnotherProcessNeverSeeATornPath) {
    qvrtest::ChildProcess reader(qvrtest::SelfProgram(), {"--read-override"});
    ASSERT_TRUE(reader.Started());
    const WString paths[2] = {TaggedPath('A'), TaggedPath('a')};
    // Writes until the reader is done; the bound only stops a reader that hangs.
    int writes = 0;
    for (; writes < 50000000 && (writes % 64 != 0 || reader.Running()); ++writes) {
        WriteIniOverride(paths[writes % 2].c_str());
        qvrtest::LetOthersRun();
    }
    EXPECT_EQ(reader.Wait(), kReaderSawBoth) << "after " << writes << " writes (1: torn path, 2: missed a path)";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--read-override") == 0) return ReaderChild();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
