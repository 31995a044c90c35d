// SetInitQVRlagIniFileW seen from inside: what it leaves in the shared
// override and in the caller's context, up to the longest path it takes.
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "config/ini_location.h"
#include "base/context.h"
#include "frame/handles.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::WString;
namespace ini = qvrtest::ini;
using ini::operator+;

// Each test gets a handle and context of its own, with the example list and an MLG file written to
// a temporary directory but not yet in use. The tests call the exports on the handle and read the
// outcome from the override block and from the context record.
class IniSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both come before InitializeQVRlagTls, so that the new context finds no list to load.
        // ListNotLoadedBeforeTheSwitch depends on languagesLoaded still being 0 here.
        ini::ClearOverride();
        ini::RemoveIniBesideModule();
        example_ = dir_.Path("example.ini");
        qvrtest::WriteFile(example_, ini::ExampleIni());
        mlg_ = dir_.Path("texts.mlg");
        qvrtest::WriteFile(mlg_, qvrtest::PositionMlg(3));
        handle_ = InitializeQVRlagTls();
        ASSERT_NE(handle_, QVRLANGW_INVALID_HANDLE);
        context_ = LookupContext(handle_);
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, and then the handle may be
        // invalid.
        if (handle_ != QVRLANGW_INVALID_HANDLE) UnInitializeQVRlagTls(handle_);
        ini::ClearOverride();
    }
    // The example list in force and loaded, an MLG file named and its texts read.
    void LoadExampleAndTexts() {
        ASSERT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(example_).c_str()), 1);
        ASSERT_EQ(SetMLGFile(handle_, qvrtest::Wide(mlg_).c_str()), 1);
        QvrWChar text[32];
        // Asking for a text makes sure that the strings are in memory, so that a later check can
        // tell a kept table from a dropped one.
        ASSERT_EQ(GetLanguageStringW(handle_, 1, text, 31), 1);
        ASSERT_EQ(context_->stringsStale, 0);
        ASSERT_NE(context_->strings, nullptr);
    }
    // Checks that a refused call touched neither the block nor the context: the override is in
    // force with the example's path, and the list, MLG path and strings are still those of
    // LoadExampleAndTexts.
    void ExpectExampleAndTextsKept(const std::string &where) {
        EXPECT_TRUE(ini::OverrideInForce()) << where;
        EXPECT_EQ(qvrtest::ToUtf8(ini::OverridePath()), example_) << where;
        EXPECT_EQ(context_->languagesLoaded, 1) << where;
        EXPECT_EQ(context_->languageCount, 2) << where;
        EXPECT_NE(context_->languages, nullptr) << where;
        ASSERT_NE(context_->mlgPath, nullptr) << where;
        EXPECT_EQ(qvrtest::ToUtf8(context_->mlgPath), mlg_) << where;
        EXPECT_NE(context_->strings, nullptr) << where;
        EXPECT_EQ(context_->stringsStale, 0) << where;
    }
    // What a failed reload leaves: the override off, the list, the MLG path
    // and the texts gone.
    void ExpectFailedReload(const WString &storedPath, const std::string &where) {
        EXPECT_FALSE(ini::OverrideInForce()) << where;
        // Switching the override off leaves its path in the block, so the flag and the text are
        // checked apart.
        EXPECT_EQ(ini::OverridePath(), storedPath) << where;
        EXPECT_EQ(context_->languagesLoaded, 0) << where;
        EXPECT_EQ(context_->languageCount, 0) << where;
        EXPECT_EQ(context_->languages, nullptr) << where;
        EXPECT_EQ(context_->mlgPath, nullptr) << where;
        EXPECT_EQ(context_->mlgPathLength, 0) << where;
        EXPECT_EQ(context_->strings, nullptr) << where;
        EXPECT_EQ(context_->stringsStale, 1) << where;
    }
    qvrtest::TempDir dir_;
    std::string example_, mlg_;
    TlsHandle handle_ = QVRLANGW_INVALID_HANDLE;
    LanguageContext *context_ = nullptr;
};

TEST_F(IniSwitch, SuccessPutsThePathInForceAndReloads) {
    LoadExampleAndTexts();
    ExpectExampleAndTextsKept("after the first switch");
    // Once more with another file: the texts go, the new list comes.
    std::string other = dir_.Path("other.ini");
    // One language with an id the example does not have, where the example gives two, so a list
    // left over from the first switch would fail the checks on languageCount and on the id.
    qvrtest::WriteFile(other, ini::Lines(ini::Main("1", "0") + ini::Lang(0, "Suomi", "1035", "1252")));
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(other).c_str()), 1);
    EXPECT_TRUE(ini::OverrideInForce());
    EXPECT_EQ(qvrtest::ToUtf8(ini::OverridePath()), other);
    EXPECT_EQ(context_->languagesLoaded, 1);
    ASSERT_EQ(context_->languageCount, 1);
    EXPECT_EQ(context_->languages[0].id, 1035);
    EXPECT_EQ(context_->mlgPath, nullptr);
    EXPECT_EQ(context_->strings, nullptr);
    EXPECT_EQ(context_->stringsStale, 1);
}

// A null path is refused before the override is written, unlike the empty text further down, which
// counts as a path.
TEST_F(IniSwitch, NullPathChangesNothing) {
    LoadExampleAndTexts();
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, nullptr), 0);
    ExpectExampleAndTextsKept("null path");
}

TEST_F(IniSwitch, HandleOfAnotherThreadChangesNothing) {
    LoadExampleAndTexts();
    const WString other = qvrtest::Wide(dir_.Path("other.ini"));
    int32_t result = -1;
    // The call runs in a thread that did not create the handle. The result starts at -1, so a 0
    // can only come from the call, and the join makes it ready to read.
    std::thread([&] { result = SetInitQVRlagIniFileW(handle_, other.c_str()); }).join();
    EXPECT_EQ(result, 0);
    ExpectExampleAndTextsKept("handle of another thread");
}

// A result of 0 does not mean that nothing changed. Here the path passes the checks and is stored,
// and then the reload fails and takes the old list, MLG path and strings with it.
TEST_F(IniSwitch, PathNamingNoFileIsStoredAndSwitchesTheOverrideOff) {
    LoadExampleAndTexts();
    const WString missing = qvrtest::Wide(dir_.Path("missing.ini"));
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, missing.c_str()), 0);
    ExpectFailedReload(missing, "path naming no file");
    // The load ended before the default was read: previousIndex still holds
    // the example's default.
    EXPECT_EQ(context_->activeIndex, 0);
    EXPECT_EQ(context_->previousIndex, 1);
}

// The block ends up holding an empty path with the override off, the same state as after any other
// path whose reload fails.
TEST_F(IniSwitch, EmptyTextIsStoredAndTheReloadAttempted) {
    LoadExampleAndTexts();
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, W("")), 0);
    ExpectFailedReload(W(""), "empty text");
}

TEST_F(IniSwitch, LongestPathIsTaken) {
    LoadExampleAndTexts();
    const std::string path = ini::PathOfLength(dir_, kOverridePathCapacity - 1);
    // The block has room for 1357 units including the terminator, so 1356 is the longest text, and
    // index 1356, checked at the end, is the block's last unit.
    ASSERT_EQ(path.size(), 1356u);
    const WString wide = qvrtest::Wide(path);
    // The file need not exist: the path is stored all the same.
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, wide.c_str()), 0);
    ExpectFailedReload(wide, "path of 1356 units");
    EXPECT_EQ(SharedOverride()->overridePath[1356], 0);
}

TEST_F(IniSwitch, LongerPathIsRefusedBeforeAnythingChanges) {
    LoadExampleAndTexts();
    // 1357 is the first length that leaves no room for the terminator. The example stays in force
    // after each refusal, so the length must be checked before the block is written and before the
    // context is released.
    for (size_t units : {size_t{1357}, size_t{1358}, size_t{4000}}) {
        const std::string path = ini::PathOfLength(dir_, units);
        ASSERT_EQ(path.size(), units);
        EXPECT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(path).c_str()), 0) << units;
        ExpectExampleAndTextsKept("path of " + std::to_string(units) + " units");
    }
}

TEST_F(IniSwitch, ListNotLoadedBeforeTheSwitch) {
    // A context whose list failed to load: the switch loads it.
    ASSERT_EQ(context_->languagesLoaded, 0);
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(example_).c_str()), 1);
    EXPECT_EQ(context_->languagesLoaded, 1);
    EXPECT_EQ(context_->languageCount, 2);
    // The example's default language, taken over by the load that the switch started.
    EXPECT_EQ(context_->activeIndex, 1);
}

}  // namespace
