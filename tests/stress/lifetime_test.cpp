// Every handle's lifetime, over and over, through the exports: made, loaded
// (MLG file named, texts looked up), languages switched, INI files switched
// (to another list, to none, back), released. Several handles live at once,
// on the main thread and on short-lived threads. The results are checked as
// they go; the leak checks of the test command (LeakSanitizer in the
// sanitizer build, valgrind over this program) then show that everything a
// handle owned went with it.
#include <gtest/gtest.h>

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

constexpr int kRounds = 12;
const std::vector<uint16_t> kNumbers = {1, 2, 3, 300};

class Lifetime : public ::testing::Test {
  protected:
    void SetUp() override {
        qvrtest::WriteFile(iniThree_, stress::StressIni(3, "0"));
        qvrtest::WriteFile(iniTwo_, stress::StressIni(2, "1"));
        qvrtest::WriteFile(mlgA_, stress::TaggedMlg("A", 3, kNumbers));
        qvrtest::WriteFile(mlgB_, stress::TaggedMlg("B", 3, kNumbers));
    }

    // One handle's whole life; every check is told to `fail`. The INI
    // switches change the override of the whole process, so only lives that
    // run alone make them (`switchIni`); the others find the three-language
    // file in force.
    void Life(int round, bool switchIni, stress::Failures &fail) {
        const std::string at = "round " + std::to_string(round) + ": ";
        const TlsHandle h = InitializeQVRlagTls();
        fail.Check(h != QVRLANGW_INVALID_HANDLE, at + "no handle");
        if (switchIni)
            fail.Check(SetInitQVRlagIniFileW(h, qvrtest::Wide(iniThree_).c_str()) == 1, at + "three-language INI refused");
        fail.Check(SetMLGFile(h, qvrtest::Wide(mlgA_).c_str()) == 1, at + "SetMLGFile");
        const int start = stress::ActiveId(h) - stress::IdOf(0);
        for (uint16_t n : kNumbers) {
            fail.Check(stress::WideText(h, n) == TextOf("A", start, n), at + "wide text " + std::to_string(n));
            fail.Check(stress::AnsiText(h, n) == AnsiOf("A", start, n), at + "narrow text " + std::to_string(n));
        }
        for (int p : {2, 1, 0}) {
            fail.Check(SetActiveLanguage(h, stress::IdOf(p)) == 1, at + "choice " + std::to_string(p));
            fail.Check(stress::WideText(h, 300) == TextOf("A", p, 300), at + "text after choice " + std::to_string(p));
        }
        fail.Check(SetMLGFile(h, qvrtest::Wide(mlgB_).c_str()) == 1, at + "second SetMLGFile");
        fail.Check(stress::AnsiText(h, 3) == AnsiOf("B", 0, 3), at + "text of the second file");
        if (!switchIni) {
            fail.Check(UnInitializeQVRlagTls(h) == 1, at + "release refused");
            return;
        }

        // Another list: the MLG file is forgotten until it is named again.
        fail.Check(SetInitQVRlagIniFileW(h, qvrtest::Wide(iniTwo_).c_str()) == 1, at + "two-language INI refused");
        fail.Check(stress::WideText(h, 1) == "<0>", at + "texts kept across the INI switch");
        fail.Check(SetMLGFile(h, qvrtest::Wide(mlgA_).c_str()) == 1, at + "SetMLGFile after the switch");
        fail.Check(stress::WideText(h, 2) == TextOf("A", 1, 2), at + "text of the two-language default");
        fail.Check(SetActiveLanguage(h, stress::IdOf(2)) == 0, at + "a language of the other list was taken");

        // No INI file at all, then the first one again.
        fail.Check(SetInitQVRlagIniFileW(h, qvrtest::Wide(missing_).c_str()) == 0, at + "a missing INI was taken");
        fail.Check(stress::ActiveId(h) == -1, at + "a list without a file");
        fail.Check(SetMLGFile(h, qvrtest::Wide(mlgB_).c_str()) == 1, at + "SetMLGFile without a list");
        fail.Check(stress::WideText(h, 1) == TextOf("B", 0, 1), at + "block 0 without a list");
        fail.Check(SetInitQVRlagIniFileW(h, qvrtest::Wide(iniThree_).c_str()) == 1, at + "back to three languages");
        fail.Check(stress::ActiveId(h) == stress::IdOf(0), at + "the default the choices wrote");

        fail.Check(UnInitializeQVRlagTls(h) == 1, at + "release refused");
        fail.Check(UnInitializeQVRlagTls(h) == 0 && stress::WideText(h, 1) == "<0>", at + "the released handle answers");
    }

    qvrtest::TempDir dir_;
    const std::string iniThree_ = dir_.Path("three.ini");
    const std::string iniTwo_ = dir_.Path("two.ini");
    const std::string missing_ = dir_.Path("missing.ini");
    const std::string mlgA_ = dir_.Path("a.mlg");
    const std::string mlgB_ = dir_.Path("b.mlg");
};

TEST_F(Lifetime, HandlesMadeUsedAndReleasedOverAndOver) {
    stress::Failures fail;
    // A handle that lives through all rounds beside the short-lived ones.
    qvrtest::Session keeper;
    ASSERT_EQ(keeper.UseIni(iniThree_), 1);
    ASSERT_EQ(keeper.UseMlg(mlgB_), 1);
    for (int round = 0; round < kRounds; ++round) {
        Life(round, true, fail);
        // More lives at once on threads of their own, each ending with its
        // thread.
        std::vector<stress::Failures> onThreads(2);
        stress::RunOnThreads(2, [&](int t) { Life(round, false, onThreads[size_t(t)]); });
        onThreads[0].Report("thread 0");
        onThreads[1].Report("thread 1");
        EXPECT_EQ(stress::WideText(keeper.handle(), 300), TextOf("B", 0, 300)) << "round " << round;
    }
    fail.Report("main thread");
}

}  // namespace
