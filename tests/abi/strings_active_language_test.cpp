// SetActiveLanguage and GetActiveLanguage through the exports of the shared
// library. The INI files are compared whole after each choice: the write of
// "DefaultLanguage" changes its value bytes and nothing else. Whether a lookup
// loaded the MLG file again is told by changing the file on disk in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

using qvrtest::ini::Language;
using qvrtest::Rec;
using qvrtest::Session;
using qvrtest::TempDir;

constexpr int32_t kIdSentinel = 0x5A5A5A5A;

const std::vector<Language> kExampleLanguages = {{"English", "1033", "1252"},
                                                    {"Deutsch // de", "0x0407", "1252 // ANSI"}};

// An MLG file of `count` blocks; block k holds text 1 "block k".
std::vector<uint8_t> NumberedBlocks(size_t count) {
    std::vector<mlgw::MlgBlock> blocks(count);
    for (size_t k = 0; k < count; ++k) blocks[k].records = {Rec(1, "block " + std::to_string(k))};
    return mlgw::WriteMlg(blocks);
}

class ActiveLanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(session_.handle(), QVRLANGW_INVALID_HANDLE);
        ini_ = dir_.Path("languages.ini");
        mlg_ = dir_.Path("example.mlg");
        qvrtest::WriteFile(mlg_, qvrtest::ExampleMlg());
        Use(qvrtest::ini::ExampleIni(), 1);
    }

    // Writes `ini`, loads the list from it (expecting `result`) and names the
    // MLG file again.
    void Use(const std::string &ini, int32_t result) {
        qvrtest::WriteFile(ini_, ini);
        ASSERT_EQ(session_.UseIni(ini_), result);
        ASSERT_EQ(session_.UseMlg(mlg_), 1);
    }

    int32_t Active() {
        int32_t id = kIdSentinel;
        EXPECT_EQ(GetActiveLanguage(session_.handle(), &id), 1);
        return id;
    }

    std::string Ini() { return qvrtest::ReadFile(ini_); }

    // What GetActiveLanguage stores on a new handle of this thread, which
    // reads the INI file afresh (kIdSentinel: nothing).
    int32_t FreshHandleActive() {
        const TlsHandle fresh = InitializeQVRlagTls();
        EXPECT_NE(fresh, QVRLANGW_INVALID_HANDLE);
        int32_t id = kIdSentinel;
        EXPECT_EQ(GetActiveLanguage(fresh, &id), 1);
        EXPECT_EQ(UnInitializeQVRlagTls(fresh), 1);
        return id;
    }

    TempDir dir_;
    Session session_;
    std::string ini_;
    std::string mlg_;
};

TEST_F(ActiveLanguageTest, GetStoresTheIdOfTheDefaultPosition) { EXPECT_EQ(Active(), 1031); }

TEST_F(ActiveLanguageTest, ChoosingAnotherLanguageRecordsItsPositionAndReloads) {
    ASSERT_EQ(session_.Text(7), "Nein");
    EXPECT_EQ(SetActiveLanguage(session_.handle(), 1033), 1);
    EXPECT_EQ(Ini(), qvrtest::ini::ExampleIni("0"));
    EXPECT_EQ(Active(), 1033);
    EXPECT_EQ(session_.Text(7), "No");
    EXPECT_EQ(session_.Text(3), "Yes");
    EXPECT_EQ(session_.Text(9), "<0>") << "block 0 has no text 9";
}

TEST_F(ActiveLanguageTest, ChoosingTheActiveLanguageWritesAgainWithoutReload) {
    ASSERT_EQ(session_.Text(9), "Größe");
    qvrtest::WriteFile(ini_, qvrtest::ini::ExampleIni("0"));
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    EXPECT_EQ(SetActiveLanguage(session_.handle(), 1031), 1);
    EXPECT_EQ(Ini(), qvrtest::ini::ExampleIni("1")) << "the position is written also when it did not change";
    EXPECT_EQ(session_.Text(9), "Größe") << "the loaded table was loaded again";
    EXPECT_EQ(Active(), 1031);
}

TEST_F(ActiveLanguageTest, UnknownIdChangesNothing) {
    ASSERT_EQ(session_.Text(9), "Größe");
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    const std::string before = Ini();
    for (int32_t id : {1041, 1032, 0, -1, 1033 + 65536}) {
        EXPECT_EQ(SetActiveLanguage(session_.handle(), id), 0) << "ID " << id;
        EXPECT_EQ(Ini(), before) << "ID " << id;
        EXPECT_EQ(Active(), 1031) << "ID " << id;
    }
    EXPECT_EQ(session_.Text(9), "Größe") << "an unknown ID made the table stale";
}

TEST_F(ActiveLanguageTest, LeavingAndReturningWithoutALookupReloads) {
    ASSERT_EQ(session_.Text(9), "Größe");
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    EXPECT_EQ(SetActiveLanguage(session_.handle(), 1033), 1);
    EXPECT_EQ(SetActiveLanguage(session_.handle(), 1031), 1);
    EXPECT_EQ(session_.Text(9), "Anders") << "block 1 was not loaded again";
    EXPECT_EQ(Ini(), qvrtest::ini::ExampleIni("1"));
}

TEST_F(ActiveLanguageTest, WithoutAListNothingIsChosen) {
    // Lang001 is missing: the load fails after "DefaultLanguage" was read.
    const std::string broken = qvrtest::ini::MakeIni("2", "1", {kExampleLanguages[0]});
    Use(broken, 0);
    for (int32_t id : {1033, 1031, 0}) EXPECT_EQ(SetActiveLanguage(session_.handle(), id), 0) << "ID " << id;
    EXPECT_EQ(Active(), kIdSentinel) << "GetActiveLanguage stored an ID without a list";
    EXPECT_EQ(Ini(), broken);
}

TEST_F(ActiveLanguageTest, DefaultOutsideTheListIsBroughtInByAChoice) {
    struct Case {
        const char *defaultLanguage;
        const char *textBefore;  // text 1 of the block the default names
    };
    const Case cases[] = {{"7", "block 7"}, {"2", "block 2"}, {"-1", "<0>"}};
    for (const Case &c : cases) {
        const std::string what = std::string("DefaultLanguage ") + c.defaultLanguage;
        qvrtest::WriteFile(mlg_, NumberedBlocks(8));
        Use(qvrtest::ini::MakeIni("2", c.defaultLanguage, kExampleLanguages), 1);
        EXPECT_EQ(Active(), kIdSentinel) << what << ": an ID was stored for a position outside the list";
        EXPECT_EQ(session_.Text(1), c.textBefore) << what;
        EXPECT_EQ(SetActiveLanguage(session_.handle(), 1033), 1) << what;
        EXPECT_EQ(Active(), 1033) << what;
        EXPECT_EQ(session_.Text(1), "block 0") << what << ": the table was not made stale";
        EXPECT_EQ(Ini(), qvrtest::ini::MakeIni("2", "0", kExampleLanguages)) << what;
    }
}

TEST_F(ActiveLanguageTest, DuplicateIdsSelectTheFirstPosition) {
    const std::vector<Language> languages = {
        {"English", "1033", "1252"}, {"Deutsch", "1031", "1252"}, {"English again", "1033", "1252"}};
    qvrtest::WriteFile(mlg_, NumberedBlocks(3));
    Use(qvrtest::ini::MakeIni("3", "2", languages), 1);
    EXPECT_EQ(Active(), 1033);
    EXPECT_EQ(session_.Text(1), "block 2");
    EXPECT_EQ(SetActiveLanguage(session_.handle(), 1033), 1);
    EXPECT_EQ(session_.Text(1), "block 0") << "the choice did not move to the first position";
    EXPECT_EQ(Active(), 1033);
    EXPECT_EQ(Ini(), qvrtest::ini::MakeIni("3", "0", languages));
}

TEST_F(ActiveLanguageTest, ZeroAndNegativeIdsAreFound) {
    const std::vector<Language> languages = {
        {"Zero", "0", "1252"}, {"Minus five", "-5", "1252"}, {"Far", "-2147483647", "1252"}, {"Hex", "0x7FFFFFFF", "1252"}};
    qvrtest::WriteFile(mlg_, NumberedBlocks(4));
    Use(qvrtest::ini::MakeIni("4", "1", languages), 1);
    struct Case {
        int32_t id;
        int position;
    };
    const Case cases[] = {{0, 0}, {-2147483647, 2}, {-5, 1}, {2147483647, 3}, {0, 0}};
    for (const Case &c : cases) {
        const std::string what = "ID " + std::to_string(c.id);
        EXPECT_EQ(SetActiveLanguage(session_.handle(), c.id), 1) << what;
        EXPECT_EQ(Active(), c.id) << what;
        EXPECT_EQ(session_.Text(1), "block " + std::to_string(c.position)) << what;
        EXPECT_EQ(Ini(), qvrtest::ini::MakeIni("4", std::to_string(c.position), languages)) << what;
    }
}

// SetActiveLanguage answers 1 whether or not the INI file took the choice; a
// new handle, which reads the file afresh, tells the host which it was.
TEST_F(ActiveLanguageTest, ANewHandleTellsWhetherTheChoiceWasRecorded) {
    struct Case {
        const char *name;
        std::string fileAtTheChoice;  // the INI file when the language is chosen
        int32_t fresh;                // what a new handle then reports
    };
    std::string withoutKey = qvrtest::ini::ExampleIni();
    withoutKey.erase(withoutKey.find("DefaultLanguage=1\r\n"), std::string("DefaultLanguage=1\r\n").size());
    const Case cases[] = {
        {"a file that takes the choice", qvrtest::ini::ExampleIni(), 1033},
        {"a file without DefaultLanguage", withoutKey, kIdSentinel},  // its list does not load
    };
    for (const Case &c : cases) {
        Use(qvrtest::ini::ExampleIni(), 1);
        qvrtest::WriteFile(ini_, c.fileAtTheChoice);
        EXPECT_EQ(SetActiveLanguage(session_.handle(), 1033), 1) << c.name;
        EXPECT_EQ(Active(), 1033) << c.name << ": the choice holds for this handle";
        EXPECT_EQ(FreshHandleActive(), c.fresh) << c.name;
    }
}

TEST_F(ActiveLanguageTest, ReadOnlyIniKeepsItsValueButTheChoiceHolds) {
#if defined(_WIN32)
    const qvrtest::WString wide = qvrtest::Wide(ini_);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    // Wine keeps the attribute as the file's Unix write bits, which do not
    // stop a process running as root.
    if (FILE *f = _wfopen(wide.c_str(), L"r+b")) {
        fclose(f);
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets the read-only file be opened for writing (Wine as root)";
    }
#else
    ASSERT_EQ(chmod(ini_.c_str(), 0444), 0);
#endif
    ASSERT_EQ(session_.Text(7), "Nein");
    EXPECT_EQ(SetActiveLanguage(session_.handle(), 1033), 1);
    EXPECT_EQ(Ini(), qvrtest::ini::ExampleIni("1")) << "the read-only file was written";
    EXPECT_EQ(Active(), 1033);
    EXPECT_EQ(session_.Text(7), "No");
    EXPECT_EQ(FreshHandleActive(), 1031) << "a new handle tells that the choice was not recorded";
#if defined(_WIN32)
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    chmod(ini_.c_str(), 0600);
#endif
}

}  // namespace
