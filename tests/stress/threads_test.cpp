// Many threads at once, each with handles of its own, taking random roads
// through the exports: choosing languages (every choice is written to the one
// INI file all of them share), naming one of three MLG files, looking texts up
// wide and narrow, releasing handles and making new ones, and trying the
// handles of other threads. Every answer is checked against what the thread's
// own record of its handles says it must be. Afterwards the INI file is the
// fixture with one of the written positions in "DefaultLanguage", and nothing
// else lies in its directory.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "stress_support.h"
#include "test_support.h"

namespace {

using stress::AnsiOf;
using stress::TextOf;

constexpr int kThreads = 12;
constexpr int kSteps = 500;
constexpr int kHandlesPerThread = 3;
constexpr int kLanguages = 3;
const char *const kTags[] = {"A", "B", "C"};
constexpr int kFiles = 3;

// Numbers with texts, and numbers between and beyond them without.
const std::vector<uint16_t> kPresent = {1, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 65535};
const uint32_t kAbsent[] = {0, 2, 4, 100, 65534, 65536 + 1, 0xFFFFFFFFu};

// A small generator per thread, so that each run takes the same roads.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// What a thread knows about one of its handles.
struct Held {
    TlsHandle handle = QVRLANGW_INVALID_HANDLE;
    int file = -1;  // index into kTags; -1 while none is named
    int position = 0;
};

TEST(StressThreads, RandomRoadsOnManyThreadsWithTheirOwnHandles) {
    qvrtest::TempDir dir;
    std::vector<std::string> mlg;
    for (int f = 0; f < kFiles; ++f) {
        mlg.push_back(dir.Path(std::string(kTags[f]) + ".mlg"));
        qvrtest::WriteFile(mlg.back(), stress::TaggedMlg(kTags[f], kLanguages, kPresent));
    }
    const std::string ini = dir.Path("stress.ini");
    qvrtest::WriteFile(ini, stress::StressIni(kLanguages, "0"));
    qvrtest::Session main;
    ASSERT_EQ(main.UseIni(ini), 1);

    // Every thread's handles, for the others to try.
    std::vector<std::atomic<uint32_t>> published(kThreads * kHandlesPerThread);
    for (auto &p : published) p.store(QVRLANGW_INVALID_HANDLE);
    std::vector<stress::Failures> failures(kThreads);
    std::atomic<int> ready{0};

    stress::RunOnThreads(kThreads, [&](int t) {
        stress::Failures &fail = failures[size_t(t)];
        Random random{0x9E3779B9u * uint32_t(t + 1)};
        Held held[kHandlesPerThread];

        auto make = [&](int k) {
            Held &h = held[k];
            h = Held();
            h.handle = InitializeQVRlagTls();
            fail.Check(h.handle != QVRLANGW_INVALID_HANDLE, "no handle");
            // Other threads write the default meanwhile: any listed position.
            const int32_t id = stress::ActiveId(h.handle);
            fail.Check(id >= stress::IdOf(0) && id < stress::IdOf(kLanguages), "new handle has active ID " + std::to_string(id));
            h.position = id - stress::IdOf(0);
            published[size_t(t * kHandlesPerThread + k)].store(h.handle);
        };
        auto mine = [&](uint32_t value) {
            for (const Held &h : held)
                if (h.handle == value) return true;
            return false;
        };

        ready.fetch_add(1);
        while (ready.load() < kThreads) stress::LetOthersRun();
        for (int k = 0; k < kHandlesPerThread; ++k) make(k);

        for (int step = 0; step < kSteps; ++step) {
            const int k = int(random.Below(kHandlesPerThread));
            Held &h = held[k];
            const std::string where = "step " + std::to_string(step) + ", handle " + std::to_string(k) + ": ";
            switch (random.Below(9)) {
                case 0: {
                    const int p = int(random.Below(kLanguages));
                    fail.Check(SetActiveLanguage(h.handle, stress::IdOf(p)) == 1, where + "SetActiveLanguage refused");
                    h.position = p;
                    fail.Check(stress::ActiveId(h.handle) == stress::IdOf(p), where + "active ID after the choice");
                    break;
                }
                case 1: {
                    const int f = int(random.Below(kFiles));
                    fail.Check(SetMLGFile(h.handle, qvrtest::Wide(mlg[size_t(f)]).c_str()) == 1, where + "SetMLGFile refused");
                    h.file = f;
                    break;
                }
                case 2:
                case 3:
                case 4:
                case 5: {
                    const bool narrow = random.Below(3) == 0;
                    const bool present = random.Below(4) != 0;
                    const uint32_t n = present ? kPresent[random.Below(uint32_t(kPresent.size()))]
                                               : kAbsent[random.Below(sizeof kAbsent / sizeof kAbsent[0])];
                    std::string expected = "<0>";
                    if (present && h.file >= 0)
                        expected = narrow ? AnsiOf(kTags[h.file], h.position, n) : TextOf(kTags[h.file], h.position, n);
                    const std::string got = narrow ? stress::AnsiText(h.handle, n) : stress::WideText(h.handle, n);
                    fail.Check(got == expected, where + (narrow ? "narrow" : "wide") + " text " + std::to_string(n) +
                                                    " is '" + got + "', expected '" + expected + "'");
                    break;
                }
                case 6: {
                    const TlsHandle old = h.handle;
                    fail.Check(UnInitializeQVRlagTls(old) == 1, where + "release refused");
                    fail.Check(stress::WideText(old, kPresent[0]) == "<0>", where + "a released handle still answers");
                    make(k);
                    break;
                }
                default: {
                    const uint32_t other = published[random.Below(uint32_t(published.size()))].load();
                    if (mine(other)) break;
                    fail.Check(stress::WideText(other, kPresent[0]) == "<0>" && SetActiveLanguage(other, stress::IdOf(0)) == 0 &&
                                   stress::ActiveId(other) == -2,
                               where + "the handle " + std::to_string(other) + " of another thread answered");
                    break;
                }
            }
        }
        for (int k = 0; k < kHandlesPerThread; ++k) {
            published[size_t(t * kHandlesPerThread + k)].store(QVRLANGW_INVALID_HANDLE);
            fail.Check(UnInitializeQVRlagTls(held[k].handle) == 1, "final release refused");
        }
    });
    for (int t = 0; t < kThreads; ++t) failures[size_t(t)].Report("thread " + std::to_string(t));

    std::string value;
    EXPECT_TRUE(stress::IsStressIniWithDefault(qvrtest::ReadFile(ini), kLanguages, stress::PositionValues(kLanguages), &value))
        << "the INI file is no longer the fixture with a written position:\n"
        << qvrtest::ReadFile(ini);
    std::vector<std::string> entries = stress::DirectoryEntries(dir.Root());
    EXPECT_EQ(entries.size(), size_t(kFiles + 1)) << "files left beside the INI file";
}

}  // namespace
