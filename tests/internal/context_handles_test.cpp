// Handle creation and release seen from inside: the context a new handle
// gets, and the failures of InitializeQVRlagTls, which leave no slot and no
// record behind (the record would show in the leak check).
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "config/ini_location.h"
#include "base/context.h"
#include "frame/handles.h"
#include "ini_fixtures.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::WString;
namespace ini = qvrtest::ini;
using ini::Lang;
using ini::Lines;
using ini::Main;
using ini::operator+;

bool WideOpenExpected() { return PlatWideFileOpen() == 1; }

class Handles : public ::testing::Test {
  protected:
    void SetUp() override {
        ini::ClearOverride();
        ini::RemoveIniBesideModule();
    }
    void TearDown() override {
        // Arming with 0 switches a fault off. Doing it for the three kinds used here keeps an
        // armed fault from failing allocations in the next test.
        for (PlatFault kind : {kPlatFaultAlloc, kPlatFaultSlotAlloc, kPlatFaultSlotSet}) PlatFaultArm(kind, 0);
        ini::ClearOverride();
        ini::RemoveIniBesideModule();
    }
    qvrtest::TempDir dir_;
};

// One INI setup and the context it must give. `contents` is used only when `where` names a file.
struct InitCase {
    const char *name;
    enum { kNoFile, kBesideModule, kOverride } where;
    std::string contents;
    int32_t languageCount;
    // Checked apart from the list: it can be 2 while languageCount is 0, or 7 with three
    // languages, so it is no proof of a valid index.
    int32_t activeIndex;
    int32_t languagesLoaded;
};

TEST_F(Handles, ContextOfANewHandle) {
    const InitCase rows[] = {
        {"no INI file at all", InitCase::kNoFile, "", 0, 0, 0},
        {"example file through the override", InitCase::kOverride, ini::ExampleIni(), 2, 1, 1},
        {"example file beside the module", InitCase::kBesideModule, ini::ExampleIni(), 2, 1, 1},
        {"ACP missing in Lang001, default 2", InitCase::kBesideModule,
         Lines(Main("3", "2") + Lang(0, "English", "1033", "1252") + Lang(1, "Deutsch", "1031", std::nullopt) +
               Lang(2, "Francais", "1036", "1252")),
         0, 2, 0},
        {"DefaultLanguage missing", InitCase::kOverride,
         Lines(Main("1", std::nullopt) + Lang(0, "English", "1033", "1252")), 0, 0, 0},
        {"DefaultLanguage 7 beyond three languages", InitCase::kOverride,
         Lines(Main("3", "7") + Lang(0, "A", "1", "1") + Lang(1, "B", "2", "2") + Lang(2, "C", "3", "3")), 3, 7, 1},
    };
    // Gives each override row a file name of its own: init0.ini, init1.ini and so on.
    int file = 0;
    for (const InitCase &row : rows) {
        ini::ClearOverride();
        // Declared inside the loop so that it lives through the creation and checks of its row and
        // is destroyed before the next row starts.
        std::optional<ini::IniBesideModule> beside;
        if (row.where == InitCase::kBesideModule) beside.emplace(row.contents);
        if (row.where == InitCase::kOverride) {
            std::string path = dir_.Path("init" + std::to_string(file++) + ".ini");
            qvrtest::WriteFile(path, row.contents);
            ini::SetOverride(path);
        }
        TlsHandle handle = InitializeQVRlagTls();
        ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE) << row.name;
        LanguageContext *c = LookupContext(handle);
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->languageCount, row.languageCount) << row.name;
        // Comparing two conditions checks both directions: no array without languages, and no
        // languages without an array.
        EXPECT_EQ(c->languages == nullptr, row.languageCount == 0) << row.name;
        EXPECT_EQ(c->activeIndex, row.activeIndex) << row.name;
        EXPECT_EQ(c->previousIndex, row.activeIndex) << row.name;
        EXPECT_EQ(c->stringsStale, 1) << row.name;
        EXPECT_EQ(c->mlgPathLength, 0) << row.name;
        EXPECT_EQ(c->mlgPath, nullptr) << row.name;
        EXPECT_EQ(c->stringCount, 0u) << row.name;
        EXPECT_EQ(c->strings, nullptr) << row.name;
        EXPECT_EQ(c->useWideFileOpen, WideOpenExpected() ? 1 : 0) << row.name;
        EXPECT_EQ(c->languagesLoaded, row.languagesLoaded) << row.name;
        EXPECT_EQ(UnInitializeQVRlagTls(handle), 1) << row.name;
        // The release ends the life of the record, so `c` must not be read from here on; only the
        // handle is looked up again.
        EXPECT_EQ(LookupContext(handle), nullptr) << row.name;
    }
}

// Fails creation at one step per row. A probe slot taken beforehand tells which index the creation
// will use, so that a slot left allocated can be noticed afterwards.
TEST_F(Handles, FailedCreationLeavesNoSlotAndNoRecord) {
    const struct {
        const char *name;
        PlatFault kind;
    } rows[] = {
        {"no slot", kPlatFaultSlotAlloc},
        {"no record", kPlatFaultAlloc},  // the record is the first block asked for
        {"record not stored in the slot", kPlatFaultSlotSet},
    };
    for (const auto &row : rows) {
        // The index the next slot gets: free again after a failed creation.
        uint32_t probe = PlatSlotAlloc();
        ASSERT_NE(probe, kPlatNoSlot);
        // Must be freed before the creation, which is expected to receive this same index. The
        // comparison with `again` relies on nothing else taking a slot in between.
        ASSERT_EQ(PlatSlotFree(probe), 1);

        PlatFaultArm(row.kind, 1);
        TlsHandle handle = InitializeQVRlagTls();
        // Read before disarming, so that the count covers this creation alone.
        uint32_t calls = PlatFaultCalls(row.kind);
        PlatFaultArm(row.kind, 0);
        EXPECT_GE(calls, 1u) << row.name << ": the fault was not reached";
        EXPECT_EQ(handle, QVRLANGW_INVALID_HANDLE) << row.name;
        EXPECT_EQ(PlatSlotGet(probe), nullptr) << row.name;

        uint32_t again = PlatSlotAlloc();
        EXPECT_EQ(again, probe) << row.name << ": the slot stayed allocated";
        // EXPECT_EQ does not stop the test, so `again` may be kPlatNoSlot here and must not be
        // freed then.
        if (again != kPlatNoSlot) PlatSlotFree(again);

        // The next creation works as usual.
        TlsHandle next = InitializeQVRlagTls();
        ASSERT_NE(next, QVRLANGW_INVALID_HANDLE) << row.name;
        EXPECT_NE(LookupContext(next), nullptr) << row.name;
        EXPECT_EQ(UnInitializeQVRlagTls(next), 1) << row.name;
    }
}

// Fails one later allocation per round. Creation must still succeed, with either the whole list of
// two languages or none of it.
TEST_F(Handles, FaultsInsideTheLoadStillGiveAHandle) {
    std::string path = dir_.Path("example.ini");
    qvrtest::WriteFile(path, ini::ExampleIni());
    ini::SetOverride(path);
    // Allocation 1 is the record; every later one belongs to the list load.
    for (uint32_t n = 2;; ++n) {
        PlatFaultArm(kPlatFaultAlloc, n);
        TlsHandle handle = InitializeQVRlagTls();
        uint32_t calls = PlatFaultCalls(kPlatFaultAlloc);
        PlatFaultArm(kPlatFaultAlloc, 0);
        ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE) << "allocation " << n << " failing";
        LanguageContext *c = LookupContext(handle);
        ASSERT_NE(c, nullptr) << "allocation " << n << " failing";
        EXPECT_EQ(c->languagesLoaded == 1, c->languageCount == 2) << "allocation " << n << " failing";
        EXPECT_EQ(c->languages == nullptr, c->languageCount == 0) << "allocation " << n << " failing";
        // Copied because the record is gone after the release, while the value is needed below.
        const int32_t loaded = c->languagesLoaded;
        EXPECT_EQ(UnInitializeQVRlagTls(handle), 1) << "allocation " << n << " failing";
        // Fewer than n calls means that the armed allocation was never reached and nothing failed.
        // With 9 allocations in all, rounds 2 to 9 fail one each and round 10 ends the loop.
        if (calls < n) {
            // Past the last allocation: the load went through.
            EXPECT_EQ(loaded, 1);
            // Ending at 9 or later proves that allocations 2 to 8 each failed once; an earlier end
            // would mean the load was barely exercised.
            EXPECT_GT(n, 8u);
            break;
        }
        // Stops the loop if the allocation count never falls below n.
        ASSERT_LT(n, 1000u);
    }
}

}  // namespace
