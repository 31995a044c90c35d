// The MLG file changing under a handle between lookups, and while another
// thread looks texts up. The outcomes the loader promises:
//   - the file cannot be opened or read (deleted, a directory, a FIFO, a size
//     of 512 MiB or more): the table of the last successful load answers, and
//     the table stays stale, so the next lookup tries the file again;
//   - the contents are refused (truncated): no text is found until a load
//     succeeds, again tried at every lookup;
//   - the file replaced while the table is not stale: nothing is read; the
//     new contents arrive with the next change of the active position.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "stress_support.h"
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using stress::AnsiOf;
using stress::TextOf;

constexpr int kLanguages = 2;
const std::vector<uint16_t> kNumbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Sets the size of the file at `path`, cutting or extending it in place.
bool Resize(const std::string &path, uint64_t size) {
#if defined(_WIN32)
    HANDLE f = CreateFileW(qvrtest::Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    bool ok = SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && SetEndOfFile(f);
    CloseHandle(f);
    return ok;
#else
    if (!qvrtest::FileExists(path)) qvrtest::WriteFile(path, std::string());
    return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
#endif
}

bool MakeDirectory(const std::string &path) {
#if defined(_WIN32)
    return CreateDirectoryW(qvrtest::Wide(path).c_str(), nullptr) != 0;
#else
    return mkdir(path.c_str(), 0755) == 0;
#endif
}

bool RemoveDir(const std::string &path) {
#if defined(_WIN32)
    return RemoveDirectoryW(qvrtest::Wide(path).c_str()) != 0;
#else
    return rmdir(path.c_str()) == 0;
#endif
}

class MlgFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        qvrtest::WriteFile(ini_, stress::StressIni(kLanguages, "0"));
        ASSERT_EQ(session_.UseIni(ini_), 1);
        a_ = stress::TaggedMlg("A", kLanguages, kNumbers);
        b_ = stress::TaggedMlg("B", kLanguages, kNumbers);
        qvrtest::WriteFile(mlg_, a_);
        ASSERT_EQ(session_.UseMlg(mlg_), 1);
        ASSERT_EQ(Text(1), TextOf("A", 0, 1));
    }

    std::string Text(uint32_t n) { return stress::WideText(session_.handle(), n); }
    std::string Ansi(uint32_t n) { return stress::AnsiText(session_.handle(), n); }
    void Choose(int position) { ASSERT_EQ(SetActiveLanguage(session_.handle(), stress::IdOf(position)), 1); }

    qvrtest::TempDir dir_;
    const std::string ini_ = dir_.Path("faults.ini");
    const std::string mlg_ = dir_.Path("texts.mlg");
    std::vector<uint8_t> a_, b_;
    qvrtest::Session session_;
};

TEST_F(MlgFaults, DeletedFileKeepsTheEarlierTableAndIsTriedAgainAtEveryLookup) {
    Choose(1);  // stale: the next lookup loads
    qvrtest::RemoveFile(mlg_);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Text(1), TextOf("A", 0, 1)) << "round " << round << ": the earlier table must answer";
        EXPECT_EQ(Ansi(3), AnsiOf("A", 0, 3)) << "round " << round;
        EXPECT_EQ(Text(99), "<0>");
    }
    // No failure clears the stale mark: the file is read as soon as it is back.
    qvrtest::WriteFile(mlg_, b_);
    EXPECT_EQ(Text(1), TextOf("B", 1, 1));
    EXPECT_EQ(Ansi(6), AnsiOf("B", 1, 6));
}

TEST_F(MlgFaults, FileThatCannotBeReadKeepsTheEarlierTable) {
    struct Case {
        const char *what;
        bool (*make)(const std::string &path);
    };
    const Case cases[] = {
        {"a directory", [](const std::string &path) { return MakeDirectory(path); }},
        // Sparse where the file system allows; refused by its size alone.
        {"a file of 512 MiB", [](const std::string &path) { return Resize(path, uint64_t(1) << 29); }},
        {"a file of 4 GiB and one byte", [](const std::string &path) { return Resize(path, (uint64_t(1) << 32) + 1); }},
    };
    int position = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qvrtest::WriteFile(mlg_, a_);
        Choose(1 - position);  // away and back: stale either way
        Choose(position);
        ASSERT_EQ(Text(2), TextOf("A", position, 2));
        position = 1 - position;
        Choose(position);
        qvrtest::RemoveFile(mlg_);
        ASSERT_TRUE(c.make(mlg_));
        EXPECT_EQ(Text(2), TextOf("A", 1 - position, 2)) << "the earlier table must answer";
        EXPECT_EQ(Text(2), TextOf("A", 1 - position, 2)) << "and again";
        RemoveDir(mlg_);
        qvrtest::RemoveFile(mlg_);
        qvrtest::WriteFile(mlg_, b_);
        EXPECT_EQ(Text(2), TextOf("B", position, 2)) << "the table stayed stale";
    }
}

TEST_F(MlgFaults, FifoInPlaceOfTheFileIsNotWaitedFor) {
#if defined(_WIN32)
    GTEST_SKIP() << "no FIFOs in the Windows file system";
#else
    // Opening a FIFO for reading waits for a writer; the loader must not.
    // (Were it to wait, this test would hang until ctest's timeout.)
    Choose(1);
    qvrtest::RemoveFile(mlg_);
    ASSERT_EQ(mkfifo(mlg_.c_str(), 0644), 0);
    EXPECT_EQ(Text(4), TextOf("A", 0, 4)) << "the earlier table must answer";
    qvrtest::RemoveFile(mlg_);
    qvrtest::WriteFile(mlg_, b_);
    EXPECT_EQ(Text(4), TextOf("B", 1, 4));
#endif
}

TEST_F(MlgFaults, TruncatedFileEmptiesTheTableUntilItIsWholeAgain) {
    // Cuts inside the header, the offset table, the blocks and the last
    // record of position 1, the one loaded.
    const uint64_t cuts[] = {0, 1, 7, 8, 12, 17, 30, uint64_t(a_.size()) / 2, uint64_t(a_.size()) - 1};
    const int position = 1;
    for (uint64_t cut : cuts) {
        SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
        Choose(0);  // away and back: stale either way
        Choose(position);
        ASSERT_TRUE(Resize(mlg_, cut));
        for (uint16_t n : {uint16_t(1), uint16_t(12)}) {
            EXPECT_EQ(Text(n), "<0>") << "text " << n;
            EXPECT_EQ(Ansi(n), "<0>") << "text " << n;
        }
        qvrtest::WriteFile(mlg_, a_);
        EXPECT_EQ(Text(1), TextOf("A", position, 1)) << "the table stayed stale";
        EXPECT_EQ(Text(12), TextOf("A", position, 12));
    }
}

TEST_F(MlgFaults, FileReplacedWhileTheTableIsFreshIsReadAtTheNextChange) {
    ASSERT_TRUE(stress::ReplaceWhole(mlg_, b_));
    EXPECT_EQ(Text(5), TextOf("A", 0, 5)) << "the file is not watched";
    EXPECT_EQ(session_.UseMlg(mlg_), 1);
    EXPECT_EQ(Text(5), TextOf("A", 0, 5)) << "naming the same path again reads nothing";
    Choose(0);
    EXPECT_EQ(Text(5), TextOf("A", 0, 5)) << "choosing the active language again reads nothing";
    Choose(1);
    EXPECT_EQ(Text(5), TextOf("B", 1, 5));
    Choose(0);
    EXPECT_EQ(Text(5), TextOf("B", 0, 5));
}

// One thread replaces the file whole, cuts it in place and deletes it, over
// and over, while another changes the active position before every few
// lookups, so that loads keep happening. A failed load leaves the table stale,
// so each lookup may follow a load of its own: every answer must be a whole
// text that the number has in one of the two files (of either position, as
// an earlier table may answer), or nothing.
TEST_F(MlgFaults, FileChangingWhileAnotherThreadLooksUp) {
    constexpr int kChanges = 1000;
    std::atomic<bool> done{false};
    std::atomic<int> replaced{0};
    stress::Failures failures;
    int answers[2] = {0, 0};  // lookups that found a text, that found none

    auto writer = [&](int) {
        for (int i = 0; i < kChanges; ++i) {
            switch (i % 4) {
                case 0:
                case 1:
                    if (stress::ReplaceWhole(mlg_, i % 4 == 0 ? a_ : b_)) replaced.fetch_add(1);
                    break;
                case 2:
                    Resize(mlg_, uint64_t(i * 7) % a_.size());
                    break;
                default:
                    qvrtest::RemoveFile(mlg_);
                    break;
            }
            stress::LetOthersRun();
        }
        done.store(true);
    };
    auto reader = [&](int) {
        TlsHandle h = InitializeQVRlagTls();
        failures.Check(SetMLGFile(h, qvrtest::Wide(mlg_).c_str()) == 1, "SetMLGFile");
        for (int round = 0; !done.load() || round < 50; ++round) {
            failures.Check(SetActiveLanguage(h, stress::IdOf(round % 2)) == 1, "SetActiveLanguage");
            for (int k = 0; k < 3; ++k) {
                const uint16_t n = kNumbers[size_t(round + 5 * k) % kNumbers.size()];
                const std::string t = stress::WideText(h, n);
                bool valid = t == "<0>";
                for (const char *tag : {"A", "B"})
                    for (int p = 0; p < kLanguages; ++p) valid = valid || t == TextOf(tag, p, n);
                failures.Check(valid, "round " + std::to_string(round) + ": text " + std::to_string(n) + " is '" + t + "'");
                ++answers[t == "<0>" ? 1 : 0];
            }
        }
        failures.Check(UnInitializeQVRlagTls(h) == 1, "release");
    };
    stress::RunOnThreads(2, [&](int i) { i == 0 ? writer(i) : reader(i); });
    failures.Report("reader");
    EXPECT_GT(replaced.load(), 0) << "the writer never replaced the file";
    EXPECT_GT(answers[0], 0) << "no lookup found a text";

    // Once the file is whole and left alone, the next load answers in full.
    qvrtest::RemoveFile(mlg_);
    qvrtest::WriteFile(mlg_, b_);
    Choose(1);
    for (uint16_t n : kNumbers) EXPECT_EQ(Text(n), TextOf("B", 1, n));
}

}  // namespace
