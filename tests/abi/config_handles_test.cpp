// New handles through the exports of the shared library: what a handle can do
// when no INI file exists, when the example list is loaded, and when the list
// failed to load after the default position was read.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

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

class AbiHandles : public ::testing::Test {
  protected:
    void SetUp() override {
        ini::RemoveIniBesideModule();
        ini::SwitchOverrideOff(dir_.Path("none.ini"));
        mlg_ = dir_.Path("texts.mlg");
        qvrtest::WriteFile(mlg_, qvrtest::PositionMlg(3));
    }
    void TearDown() override {
        ini::SwitchOverrideOff(dir_.Path("none.ini"));
        ini::RemoveIniBesideModule();
    }
    WString Mlg() const { return qvrtest::Wide(mlg_); }
    qvrtest::TempDir dir_;
    std::string mlg_;
};

// What a handle without a language list answers: no ID, no language to
// choose, no ANSI text; wide texts from the block of `position`.
void ExpectNoList(TlsHandle handle, const WString &mlg, int position, const std::string &where) {
    ini::ActiveAnswer active = ini::ActiveLanguage(handle, kIdSentinel);
    EXPECT_EQ(active.result, 1) << where;
    EXPECT_EQ(active.id, kIdSentinel) << where << ": an ID was stored";
    for (int32_t id : {0, 1033, 1031, -1}) EXPECT_EQ(SetActiveLanguage(handle, id), 0) << where << ", ID " << id;

    bool untouched = false;
    EXPECT_EQ(ini::LookupW(handle, 1, &untouched), std::nullopt) << where << ": a text before SetMLGFile";
    EXPECT_TRUE(untouched) << where;

    ASSERT_EQ(SetMLGFile(handle, mlg.c_str()), 1) << where;
    EXPECT_EQ(ini::LookupW(handle, 1), qvrtest::ToWString(qvrtest::BlockText(position))) << where;
    EXPECT_EQ(ini::LookupW(handle, 2), WString(W("two"))) << where;
    char ansi[32] = "sentinel";
    EXPECT_EQ(GetLanguageStringA(handle, 1, ansi, sizeof ansi), 0) << where;
    EXPECT_EQ(std::string(ansi), "sentinel") << where;
}

TEST_F(AbiHandles, NoIniFileAtAll) {
    TlsHandle handle = InitializeQVRlagTls();
    ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
    ExpectNoList(handle, Mlg(), 0, "no INI file");
    // Choosing a language wrote nothing: no INI file appeared.
    EXPECT_FALSE(qvrtest::FileExists(ini::BesideModule("QVRLANG.INI")));
    EXPECT_FALSE(qvrtest::FileExists(ini::BesideModule("QVRlang.ini")));
    EXPECT_EQ(UnInitializeQVRlagTls(handle), 1);
    EXPECT_EQ(UnInitializeQVRlagTls(handle), 0);
}

TEST_F(AbiHandles, ListFailedAfterTheDefaultWasRead) {
    // Three languages, default position 2, but no ACP for position 1: no
    // list, and position 2 is still the block wide lookups read.
    const std::string contents = Lines(Main("3", "2") + Lang(0, "English", "1033", "1252") +
                                       Lang(1, "Deutsch", "1031", std::nullopt) + Lang(2, "Francais", "1036", "1252"));
    {
        ini::IniBesideModule file(contents);
        TlsHandle handle = InitializeQVRlagTls();
        ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
        ExpectNoList(handle, Mlg(), 2, "INI beside the module");
        EXPECT_EQ(qvrtest::ReadFile(file.Path()), contents) << "the file was written";
        EXPECT_EQ(UnInitializeQVRlagTls(handle), 1);
    }
    // The same file named through the switch: the reload fails the same way.
    std::string path = dir_.Path("broken.ini");
    qvrtest::WriteFile(path, contents);
    TlsHandle handle = InitializeQVRlagTls();
    ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
    EXPECT_EQ(SetInitQVRlagIniFileW(handle, qvrtest::Wide(path).c_str()), 0);
    ExpectNoList(handle, Mlg(), 2, "INI through the switch");
    EXPECT_EQ(UnInitializeQVRlagTls(handle), 1);
}

TEST_F(AbiHandles, ExampleListThroughTheSwitch) {
    std::string path = dir_.Path("example.ini");
    qvrtest::WriteFile(path, ini::ExampleIni());
    TlsHandle handle = InitializeQVRlagTls();
    ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
    ASSERT_EQ(SetInitQVRlagIniFileW(handle, qvrtest::Wide(path).c_str()), 1);

    ini::ActiveAnswer active = ini::ActiveLanguage(handle);
    EXPECT_EQ(active.result, 1);
    EXPECT_EQ(active.id, 1031);
    ASSERT_EQ(SetMLGFile(handle, Mlg().c_str()), 1);
    EXPECT_EQ(ini::LookupW(handle, 1), qvrtest::ToWString(qvrtest::BlockText(1)));
    char ansi[32] = {};
    ASSERT_EQ(GetLanguageStringA(handle, 1, ansi, sizeof ansi), 1);
    EXPECT_EQ(std::string(ansi), "block 1");

    // Choosing English moves to block 0 and records position 0 in the file.
    EXPECT_EQ(SetActiveLanguage(handle, 1033), 1);
    EXPECT_EQ(ini::ActiveLanguage(handle).id, 1033);
    EXPECT_EQ(ini::LookupW(handle, 1), qvrtest::ToWString(qvrtest::BlockText(0)));
    std::string expected = ini::ExampleIni();
    expected.replace(expected.find("DefaultLanguage=1"), 17, "DefaultLanguage=0");
    EXPECT_EQ(qvrtest::ReadFile(path), expected);

    // A second handle of the thread loads the same file, and so starts there.
    TlsHandle second = InitializeQVRlagTls();
    ASSERT_NE(second, QVRLANGW_INVALID_HANDLE);
    EXPECT_NE(second, handle);
    EXPECT_EQ(ini::ActiveLanguage(second).id, 1033);
    EXPECT_EQ(UnInitializeQVRlagTls(second), 1);
    EXPECT_EQ(ini::ActiveLanguage(handle).id, 1033);
    EXPECT_EQ(UnInitializeQVRlagTls(handle), 1);
}

TEST_F(AbiHandles, ExampleListBesideTheModule) {
    ini::IniBesideModule file(ini::ExampleIni());
    TlsHandle handle = InitializeQVRlagTls();
    ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
    EXPECT_EQ(ini::ActiveLanguage(handle).id, 1031);
    ASSERT_EQ(SetMLGFile(handle, Mlg().c_str()), 1);
    EXPECT_EQ(ini::LookupW(handle, 1), qvrtest::ToWString(qvrtest::BlockText(1)));
    // The default is recorded in the same file, under the other default name.
    EXPECT_EQ(SetActiveLanguage(handle, 1033), 1);
    std::string expected = ini::ExampleIni();
    expected.replace(expected.find("DefaultLanguage=1"), 17, "DefaultLanguage=0");
    EXPECT_EQ(qvrtest::ReadFile(file.Path()), expected);
    EXPECT_EQ(UnInitializeQVRlagTls(handle), 1);
}

}  // namespace
