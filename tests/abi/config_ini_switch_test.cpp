// SetInitQVRlagIniFileW through the exports of the shared library: which INI
// file the calling handle, fresh handles and other threads' handles use
// afterwards, and what the caller's handle still serves.
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <thread>

#if !defined(_WIN32)
#include <errno.h>
#include <sys/stat.h>
#endif

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::WString;
namespace ini = qvrtest::ini;
using ini::Lang;
using ini::Lines;
using ini::Main;
using ini::operator+;

constexpr int32_t kIdSentinel = 0x5A5A5A5A;

// The language ID a handle made now starts with: tells which INI file is in
// force (kIdSentinel when the file found has no list).
int32_t FreshHandleLanguage() {
    TlsHandle handle = InitializeQVRlagTls();
    if (handle == QVRLANGW_INVALID_HANDLE) return -12345;
    int32_t id = ini::ActiveLanguage(handle, kIdSentinel).id;
    UnInitializeQVRlagTls(handle);
    return id;
}

class AbiIniSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        ini::RemoveIniBesideModule();
        ini::SwitchOverrideOff(dir_.Path("none.ini"));
        example_ = dir_.Path("example.ini");
        qvrtest::WriteFile(example_, ini::ExampleIni());
        other_ = dir_.Path("other.ini");
        qvrtest::WriteFile(other_, Lines(Main("2", "1") + Lang(0, "Suomi", "1035", "1252") +
                                         Lang(1, "Svenska", "1053", "1252")));
        mlg_ = qvrtest::Wide(dir_.Path("texts.mlg"));
        qvrtest::WriteFile(dir_.Path("texts.mlg"), qvrtest::PositionMlg(3));
        handle_ = InitializeQVRlagTls();
        ASSERT_NE(handle_, QVRLANGW_INVALID_HANDLE);
    }
    void TearDown() override {
        if (handle_ != QVRLANGW_INVALID_HANDLE) UnInitializeQVRlagTls(handle_);
        ini::SwitchOverrideOff(dir_.Path("none.ini"));
        ini::RemoveIniBesideModule();
    }
    // The example list in force on the handle, with the MLG file named.
    void UseExample() {
        ASSERT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(example_).c_str()), 1);
        ASSERT_EQ(SetMLGFile(handle_, mlg_.c_str()), 1);
        ASSERT_EQ(ini::LookupW(handle_, 1), qvrtest::ToWString(qvrtest::BlockText(1)));
    }
    // The handle still has the example list and its texts.
    void ExpectExampleKept(const std::string &where) {
        EXPECT_EQ(ini::ActiveLanguage(handle_).id, 1031) << where;
        EXPECT_EQ(ini::LookupW(handle_, 1), qvrtest::ToWString(qvrtest::BlockText(1))) << where;
        EXPECT_EQ(FreshHandleLanguage(), 1031) << where << ": the override is no longer in force";
    }
    // After a failed switch: no list, no MLG file, no override.
    void ExpectFailedSwitch(const std::string &where) {
        ini::ActiveAnswer active = ini::ActiveLanguage(handle_, kIdSentinel);
        EXPECT_EQ(active.result, 1) << where;
        EXPECT_EQ(active.id, kIdSentinel) << where;
        EXPECT_EQ(SetActiveLanguage(handle_, 1031), 0) << where;
        bool untouched = false;
        EXPECT_EQ(ini::LookupW(handle_, 1, &untouched), std::nullopt) << where << ": the MLG file was kept";
        EXPECT_TRUE(untouched) << where;
        // The texts come back from block 0 once the file is named again.
        EXPECT_EQ(SetMLGFile(handle_, mlg_.c_str()), 1) << where;
        EXPECT_EQ(ini::LookupW(handle_, 1), qvrtest::ToWString(qvrtest::BlockText(0))) << where;
        // A fresh handle reads the file beside the module.
        EXPECT_EQ(FreshHandleLanguage(), 7777) << where << ": an override is still in force";
    }
    // A list of its own beside the module, to tell the default location.
    void PutIniBesideModule() {
        beside_.emplace(Lines(Main("1", "0") + Lang(0, "Beside", "7777", "1252")));
    }
    qvrtest::TempDir dir_;
    std::string example_, other_;
    WString mlg_;
    TlsHandle handle_ = QVRLANGW_INVALID_HANDLE;
    std::optional<ini::IniBesideModule> beside_;
};

TEST_F(AbiIniSwitch, NullPathKeepsTheOverride) {
    UseExample();
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, nullptr), 0);
    ExpectExampleKept("null path");
}

TEST_F(AbiIniSwitch, HandleOfAnotherThreadIsRefused) {
    UseExample();
    const WString other = qvrtest::Wide(other_);
    int32_t result = -1;
    std::thread([&] { result = SetInitQVRlagIniFileW(handle_, other.c_str()); }).join();
    EXPECT_EQ(result, 0);
    ExpectExampleKept("handle of another thread");
}

TEST_F(AbiIniSwitch, ValidPathPutsTheNewListInForce) {
    UseExample();
    ASSERT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(other_).c_str()), 1);
    EXPECT_EQ(ini::ActiveLanguage(handle_).id, 1053);
    EXPECT_EQ(FreshHandleLanguage(), 1053);
    // The new list is the one languages are chosen from.
    EXPECT_EQ(SetActiveLanguage(handle_, 1031), 0);
    EXPECT_EQ(SetActiveLanguage(handle_, 1035), 1);
    EXPECT_EQ(ini::ActiveLanguage(handle_).id, 1035);
    // And the new file is the one the choice is recorded in.
    EXPECT_NE(qvrtest::ReadFile(other_).find("DefaultLanguage=0\r\n"), std::string::npos);
    EXPECT_EQ(qvrtest::ReadFile(example_), ini::ExampleIni());
}

TEST_F(AbiIniSwitch, TextsOnlyAfterTheMlgFileIsNamedAgain) {
    UseExample();
    ASSERT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(other_).c_str()), 1);
    for (uint32_t number : {1u, 2u, 3u}) {
        bool untouched = false;
        EXPECT_EQ(ini::LookupW(handle_, number, &untouched), std::nullopt) << "text " << number;
        EXPECT_TRUE(untouched) << "text " << number;
    }
    char ansi[16] = "sentinel";
    EXPECT_EQ(GetLanguageStringA(handle_, 1, ansi, sizeof ansi), 0);
    EXPECT_EQ(std::string(ansi), "sentinel");
    // The same path as before names the file again.
    ASSERT_EQ(SetMLGFile(handle_, mlg_.c_str()), 1);
    EXPECT_EQ(ini::LookupW(handle_, 1), qvrtest::ToWString(qvrtest::BlockText(1)));
    ASSERT_EQ(GetLanguageStringA(handle_, 1, ansi, sizeof ansi), 1);
    EXPECT_EQ(std::string(ansi), "block 1");
}

TEST_F(AbiIniSwitch, PathNamingNoFileSwitchesTheOverrideOffForEveryone) {
    PutIniBesideModule();
    UseExample();
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(dir_.Path("missing.ini")).c_str()), 0);
    ExpectFailedSwitch("path naming no file");
}

TEST_F(AbiIniSwitch, EmptyTextIsTakenAndTheReloadAttempted) {
    PutIniBesideModule();
    UseExample();
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, W("")), 0);
    ExpectFailedSwitch("empty text");
}

TEST_F(AbiIniSwitch, PathOfTheLongestLengthIsTaken) {
    PutIniBesideModule();
    UseExample();
    const std::string path = ini::PathOfLength(dir_, 1356);
    ASSERT_EQ(path.size(), 1356u);
    // Its file does not exist: the reload fails, which only a path that was
    // taken gets to.
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(path).c_str()), 0);
    ExpectFailedSwitch("path of 1356 units");
}

#if !defined(_WIN32)
// Makes the directories on the way to `path`, then the file.
bool WriteFileMakingDirectories(const std::string &path, const std::string &contents) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    qvrtest::WriteFile(path, contents);
    return true;
}
#endif

TEST_F(AbiIniSwitch, FileUnderAPathOfTheLongestLengthIsUsed) {
#if defined(_WIN32)
    GTEST_SKIP() << "the profile API reads no file whose full path exceeds MAX_PATH, so a path of 1356 "
                    "units cannot name a file it reads";
#else
    UseExample();
    const std::string path = ini::PathOfLength(dir_, 1356);
    ASSERT_EQ(path.size(), 1356u);
    ASSERT_TRUE(WriteFileMakingDirectories(path, qvrtest::ReadFile(other_)));
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(path).c_str()), 1);
    EXPECT_EQ(ini::ActiveLanguage(handle_).id, 1053);
    EXPECT_EQ(FreshHandleLanguage(), 1053);
#endif
}

TEST_F(AbiIniSwitch, LongerPathIsRefusedBeforeAnythingChanges) {
    PutIniBesideModule();
    UseExample();
    // Refused by its length alone: whether a file has that name or not, the
    // override, the list and the MLG file stay.
    const std::string path = ini::PathOfLength(dir_, 1357);
    ASSERT_EQ(path.size(), 1357u);
    EXPECT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(path).c_str()), 0);
    ExpectExampleKept("path of 1357 units");
}

TEST_F(AbiIniSwitch, OtherThreadsKeepTheirListButRecordInTheNewFile) {
    // A handle of another thread, made while the example is in force.
    ASSERT_EQ(SetInitQVRlagIniFileW(handle_, qvrtest::Wide(example_).c_str()), 1);
    std::promise<void> made, switched;
    std::future<void> switchedSeen = switched.get_future();
    int32_t startId = 0, chooseOld = -1, chooseNew = -1, endId = 0;
    std::thread worker([&] {
        TlsHandle mine = InitializeQVRlagTls();
        startId = ini::ActiveLanguage(mine).id;
        made.set_value();
        switchedSeen.wait();
        chooseNew = SetActiveLanguage(mine, 1035);  // only in the new file
        chooseOld = SetActiveLanguage(mine, 1033);  // in the list it has
        endId = ini::ActiveLanguage(mine).id;
        UnInitializeQVRlagTls(mine);
    });
    made.get_future().wait();
    const bool ok = SetInitQVRlagIniFileW(handle_, qvrtest::Wide(other_).c_str()) == 1;
    switched.set_value();
    worker.join();
    ASSERT_TRUE(ok);

    EXPECT_EQ(startId, 1031);
    EXPECT_EQ(chooseNew, 0);
    EXPECT_EQ(chooseOld, 1);
    EXPECT_EQ(endId, 1033);
    // Its choice, position 0 of its own list, went into the file now in force.
    EXPECT_NE(qvrtest::ReadFile(other_).find("DefaultLanguage=0\r\n"), std::string::npos);
    EXPECT_EQ(qvrtest::ReadFile(example_), ini::ExampleIni());
}

}  // namespace
