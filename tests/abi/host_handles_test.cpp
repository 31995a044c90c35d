// Handles as a host with several threads sees them through the exports: a
// handle belongs to the thread that made it, values that are no handle of the
// calling thread change nothing, and handles of one thread or of many threads
// are independent of each other.
//
// The INI file is the example list (English 1033 at position 0, Deutsch 1031
// at position 1, position 1 active), reached through the shared override. A
// second INI file lists one language under ID 2222: should a refused
// SetInitQVRlagIniFileW have switched to it after all, a handle made later
// reports 2222 as its active language.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Rec;
using qvrtest::Session;
using qvrtest::TempDir;
using qvrtest::WString;

constexpr int32_t kIdSentinel = 0x5A5A5A5A;
constexpr QvrWChar kUnitSentinel = static_cast<QvrWChar>(0xBEEF);
constexpr char kByteSentinel = static_cast<char>(0xCC);

// An MLG file whose text 1 is "<tag>-en" at position 0 and "<tag>-de" at
// position 1, and text 2 is "<tag>" at both.
std::vector<uint8_t> TaggedMlg(const std::string &tag) {
    std::vector<mlgw::MlgBlock> blocks(2);
    blocks[0].records = {Rec(1, tag + "-en"), Rec(2, tag)};
    blocks[1].records = {Rec(1, tag + "-de"), Rec(2, tag)};
    return mlgw::WriteMlg(blocks);
}

// The active language's ID, or kIdSentinel when none was stored (or the call
// answered 0).
int32_t ActiveId(TlsHandle handle) {
    int32_t id = kIdSentinel;
    GetActiveLanguage(handle, &id);
    return id;
}

// Text `number` as UTF-8 through GetLanguageStringA (the example list's code
// page 1252 holds the ASCII texts used here), or "<0>".
std::string AnsiText(TlsHandle handle, uint32_t number) {
    char buffer[64];
    if (GetLanguageStringA(handle, number, buffer, sizeof buffer) != 1) return "<0>";
    return buffer;
}

std::string WideText(TlsHandle handle, uint32_t number) {
    QvrWChar buffer[64];
    if (GetLanguageStringW(handle, number, buffer, 63) != 1) return "<0>";
    return qvrtest::ToUtf8(WString(buffer));
}

// One call of each handle-taking export, made with `handle` on the calling
// thread, with the result and whether its output was left alone.
struct Answer {
    std::string call;
    int32_t result;
    bool untouched;  // output buffer or ID still holds its sentinel
};

std::vector<Answer> CallEveryExport(TlsHandle handle, const WString &mlg, const WString &ini) {
    std::vector<Answer> answers;
    {
        int32_t id = kIdSentinel;
        int32_t r = GetActiveLanguage(handle, &id);
        answers.push_back({"GetActiveLanguage", r, id == kIdSentinel});
    }
    {
        QvrWChar buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), kUnitSentinel);
        int32_t r = GetLanguageStringW(handle, 1, buffer, 15);
        bool untouched = std::all_of(std::begin(buffer), std::end(buffer), [](QvrWChar c) { return c == kUnitSentinel; });
        answers.push_back({"GetLanguageStringW", r, untouched});
    }
    {
        char buffer[16];
        std::memset(buffer, kByteSentinel, sizeof buffer);
        int32_t r = GetLanguageStringA(handle, 1, buffer, sizeof buffer);
        bool untouched = std::all_of(std::begin(buffer), std::end(buffer), [](char c) { return c == kByteSentinel; });
        answers.push_back({"GetLanguageStringA", r, untouched});
    }
    answers.push_back({"SetActiveLanguage", SetActiveLanguage(handle, 1033), true});
    answers.push_back({"SetMLGFile", SetMLGFile(handle, mlg.c_str()), true});
    answers.push_back({"SetInitQVRlagIniFileW", SetInitQVRlagIniFileW(handle, ini.c_str()), true});
    answers.push_back({"UnInitializeQVRlagTls", UnInitializeQVRlagTls(handle), true});
    return answers;
}

void ExpectAllRefused(const std::vector<Answer> &answers, const std::string &where) {
    for (const Answer &a : answers) {
        EXPECT_EQ(a.result, 0) << where << ": " << a.call;
        EXPECT_TRUE(a.untouched) << where << ": " << a.call << " wrote its output";
    }
}

class HostHandles : public ::testing::Test {
  protected:
    void SetUp() override {
        ini_ = dir_.Path("example.ini");
        other_ = dir_.Path("other.ini");
        mlgA_ = dir_.Path("a.mlg");
        mlgB_ = dir_.Path("b.mlg");
        qvrtest::WriteFile(ini_, qvrtest::ini::ExampleIni());
        qvrtest::WriteFile(other_, qvrtest::ini::MakeIni("1", "0", {{"Other", "2222", "1252"}}));
        qvrtest::WriteFile(mlgA_, TaggedMlg("A"));
        qvrtest::WriteFile(mlgB_, TaggedMlg("B"));
        ASSERT_NE(session_.handle(), QVRLANGW_INVALID_HANDLE);
        ASSERT_EQ(session_.UseIni(ini_), 1);
    }

    // What the shared state looks like from a handle made now: the active ID
    // of the list it loaded (1031 while the example INI is the override and
    // its default position is 1).
    int32_t FreshHandleActiveId() {
        TlsHandle h = InitializeQVRlagTls();
        int32_t id = ActiveId(h);
        UnInitializeQVRlagTls(h);
        return id;
    }

    TempDir dir_;
    std::string ini_, other_, mlgA_, mlgB_;
    Session session_;  // after dir_: switches the override off before the files go
};

TEST_F(HostHandles, HandleOfAnotherThreadIsRefusedThereAndStillWorksAtHome) {
    const TlsHandle handle = session_.handle();
    ASSERT_EQ(session_.UseMlg(mlgA_), 1);
    ASSERT_EQ(WideText(handle, 1), "A-de");
    const std::string iniBefore = qvrtest::ReadFile(ini_);

    std::vector<Answer> answers;
    std::thread other([&] { answers = CallEveryExport(handle, qvrtest::Wide(mlgB_), qvrtest::Wide(other_)); });
    other.join();
    ExpectAllRefused(answers, "on another thread");

    // Nothing changed: the MLG file, the active language, the INI file (no
    // "DefaultLanguage" written), the override, and the handle is not released.
    EXPECT_EQ(WideText(handle, 1), "A-de");
    EXPECT_EQ(AnsiText(handle, 1), "A-de");
    EXPECT_EQ(ActiveId(handle), 1031);
    EXPECT_EQ(qvrtest::ReadFile(ini_), iniBefore);
    EXPECT_EQ(FreshHandleActiveId(), 1031) << "the override was changed by the other thread";
    EXPECT_EQ(SetActiveLanguage(handle, 1033), 1);
    EXPECT_EQ(WideText(handle, 1), "A-en");
}

TEST_F(HostHandles, ValuesThatAreNoHandleAreRefusedByEveryExport) {
    // A handle that was released (no InitializeQVRlagTls since, so its index
    // is not handed out again), -1, and indexes that were never allocated.
    const TlsHandle released = InitializeQVRlagTls();
    ASSERT_NE(released, QVRLANGW_INVALID_HANDLE);
    ASSERT_EQ(UnInitializeQVRlagTls(released), 1);
    struct Case {
        const char *what;
        TlsHandle value;
    };
    const Case cases[] = {
        {"released", released},
        {"-1", QVRLANGW_INVALID_HANDLE},
        {"1000", 1000},
        {"0x7FFFFFFF", 0x7FFFFFFFu},
        {"0x80000000", 0x80000000u},
    };
    const std::string iniBefore = qvrtest::ReadFile(ini_);
    for (const Case &c : cases) {
        ExpectAllRefused(CallEveryExport(c.value, qvrtest::Wide(mlgB_), qvrtest::Wide(other_)), c.what);
        EXPECT_EQ(FreshHandleActiveId(), 1031) << c.what << ": the override was changed";
    }
    EXPECT_EQ(qvrtest::ReadFile(ini_), iniBefore) << "an INI file was written";
    EXPECT_EQ(ActiveId(session_.handle()), 1031);
}

TEST_F(HostHandles, SecondReleaseAnswersZero) {
    TlsHandle handle = InitializeQVRlagTls();
    ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
    ASSERT_EQ(SetMLGFile(handle, qvrtest::Wide(mlgA_).c_str()), 1);
    ASSERT_EQ(WideText(handle, 1), "A-de");
    EXPECT_EQ(UnInitializeQVRlagTls(handle), 1);
    EXPECT_EQ(UnInitializeQVRlagTls(handle), 0);
    EXPECT_EQ(WideText(handle, 1), "<0>") << "a released handle still finds its texts";
}

TEST_F(HostHandles, TwoHandlesOnOneThreadKeepTheirOwnFileAndLanguage) {
    const TlsHandle first = session_.handle();
    Session second;
    ASSERT_NE(second.handle(), QVRLANGW_INVALID_HANDLE);
    ASSERT_NE(second.handle(), first);
    EXPECT_EQ(ActiveId(second.handle()), 1031) << "a handle made after the switch loads the override's list";

    ASSERT_EQ(session_.UseMlg(mlgA_), 1);
    ASSERT_EQ(second.UseMlg(mlgB_), 1);
    // Each choice also writes the INI file's default; neither handle follows
    // the other's choice.
    ASSERT_EQ(SetActiveLanguage(second.handle(), 1031), 1);
    ASSERT_EQ(SetActiveLanguage(first, 1033), 1);

    struct Expect {
        const char *what;
        TlsHandle handle;
        int32_t id;
        const char *text1;
        const char *text2;
    };
    const Expect both[] = {{"first", first, 1033, "A-en", "A"}, {"second", second.handle(), 1031, "B-de", "B"}};
    for (int round = 0; round < 2; ++round) {
        for (const Expect &e : both) {
            EXPECT_EQ(ActiveId(e.handle), e.id) << e.what << ", round " << round;
            EXPECT_EQ(WideText(e.handle, 1), e.text1) << e.what << ", round " << round;
            EXPECT_EQ(AnsiText(e.handle, 1), e.text1) << e.what << ", round " << round;
            EXPECT_EQ(WideText(e.handle, 2), e.text2) << e.what << ", round " << round;
        }
    }

    // Switching the first handle's language or file leaves the second alone.
    ASSERT_EQ(SetActiveLanguage(first, 1031), 1);
    ASSERT_EQ(SetMLGFile(first, qvrtest::Wide(mlgB_).c_str()), 1);
    EXPECT_EQ(WideText(first, 1), "B-de");
    ASSERT_EQ(SetActiveLanguage(first, 1033), 1);
    EXPECT_EQ(WideText(first, 1), "B-en");
    EXPECT_EQ(WideText(second.handle(), 1), "B-de");
    EXPECT_EQ(ActiveId(second.handle()), 1031);

    // Releasing one leaves the other working. (The third starts at the
    // position the first handle's last choice wrote as the default.)
    TlsHandle third = InitializeQVRlagTls();
    ASSERT_NE(third, QVRLANGW_INVALID_HANDLE);
    ASSERT_EQ(SetMLGFile(third, qvrtest::Wide(mlgA_).c_str()), 1);
    ASSERT_EQ(WideText(third, 1), "A-en");
    EXPECT_EQ(UnInitializeQVRlagTls(third), 1);
    EXPECT_EQ(WideText(third, 1), "<0>");
    EXPECT_EQ(WideText(second.handle(), 1), "B-de");
    EXPECT_EQ(WideText(first, 1), "B-en");
}

// Counts threads in and lets them all go once the last has arrived.
class Gate {
  public:
    explicit Gate(int parties) : waiting_(parties) {}
    void ArriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) opened_.notify_all();
        else opened_.wait(lock, [this] { return waiting_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    int waiting_;
};

TEST_F(HostHandles, ManyThreadsEachWithTheirOwnHandlesAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kHandlesPerThread = 2;
    constexpr int kRounds = 50;
    std::vector<std::string> mlgs;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kHandlesPerThread; ++k) {
            const std::string tag = "T" + std::to_string(t) + "H" + std::to_string(k);
            mlgs.push_back(dir_.Path(tag + ".mlg"));
            qvrtest::WriteFile(mlgs.back(), TaggedMlg(tag));
        }
    }

    // Every thread's handles, published once all are made, so that each thread
    // tries the others' while they are alive (no index can be handed out twice).
    std::vector<TlsHandle> handles(kThreads * kHandlesPerThread, QVRLANGW_INVALID_HANDLE);
    std::vector<std::vector<std::string>> failures(kThreads);
    Gate made(kThreads), tried(kThreads);

    auto work = [&](int t) {
        std::vector<std::string> &fail = failures[t];
        TlsHandle *mine = &handles[t * kHandlesPerThread];
        for (int k = 0; k < kHandlesPerThread; ++k) {
            mine[k] = InitializeQVRlagTls();
            if (mine[k] == QVRLANGW_INVALID_HANDLE || ActiveId(mine[k]) != 1031 ||
                SetMLGFile(mine[k], qvrtest::Wide(mlgs[t * kHandlesPerThread + k]).c_str()) != 1)
                fail.push_back("handle " + std::to_string(k) + " not set up");
        }
        made.ArriveAndWait();
        for (int round = 0; round < kRounds && fail.empty(); ++round) {
            for (int k = 0; k < kHandlesPerThread; ++k) {
                const std::string tag = "T" + std::to_string(t) + "H" + std::to_string(k);
                const std::string got = (round % 2 == 0) ? WideText(mine[k], 1) : AnsiText(mine[k], 1);
                if (got != tag + "-de") fail.push_back("round " + std::to_string(round) + ": " + tag + " read '" + got + "'");
            }
            for (size_t other = 0; other < handles.size(); ++other) {
                if (other / kHandlesPerThread == static_cast<size_t>(t)) continue;
                if (WideText(handles[other], 1) != "<0>")
                    fail.push_back("the handle of thread " + std::to_string(other / kHandlesPerThread) + " answered");
            }
        }
        tried.ArriveAndWait();
        for (int k = 0; k < kHandlesPerThread; ++k)
            if (UnInitializeQVRlagTls(mine[k]) != 1) fail.push_back("release of handle " + std::to_string(k));
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    for (std::thread &th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (const std::string &f : failures[t]) ADD_FAILURE() << "thread " << t << ": " << f;
    EXPECT_EQ(std::set<TlsHandle>(handles.begin(), handles.end()).size(), handles.size())
        << "two live handles with one value";
}

}  // namespace
