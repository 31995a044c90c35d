// Where the INI file is found: the module-relative path, the process-shared
// override, and one file behind both default names.
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "config/ini_location.h"
#include "config/language_list.h"
#include "base/context.h"
#include "ini_fixtures.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::WString;
namespace ini = qvrtest::ini;

// Nonzero, so a unit that was never written can't pass for a terminator, and none of the paths
// used here contains it.
constexpr QvrWChar kSentinel = 0x5A5A;

// A path buffer of `capacity` units and guard units behind it, all sentinels.
struct PathBuffer {
    // The initialiser reads the parameter, not the member. For a capacity of 6 the vector holds 14
    // units, and units 6 to 13 are the guard.
    explicit PathBuffer(size_t capacity) : capacity(capacity), units(capacity + 8, kSentinel) {}
    QvrWChar *data() { return units.data(); }
    // Reads up to the first zero unit. The sentinels are nonzero, so this needs a buffer in which
    // a terminator has been written.
    WString Text() const { return WString(units.data()); }
    // Covers the usable part and the guard, so it holds only if the call under test stored
    // nothing, not even an empty string.
    bool Untouched() const {
        for (QvrWChar u : units)
            if (u != kSentinel) return false;
        return true;
    }
    // Looks only behind the capacity. What lies inside it may be anything, including sentinels
    // left after a short path.
    bool GuardIntact() const {
        for (size_t i = capacity; i < units.size(); ++i)
            if (units[i] != kSentinel) return false;
        return true;
    }
    size_t capacity;
    std::vector<QvrWChar> units;
};

// One call of ComposeModuleRelativePath and its outcome. The separator is a field, so both path
// styles are tested on either platform.
struct ComposeCase {
    const char *name;
    WString moduleFileName;
    QvrWChar separator;
    WString fileName;
    // Counted in units with the terminator: "/ab/c" has 5 units, so it fits a capacity of 6 and
    // fails with 5.
    uint32_t capacity;
    int result;
    WString path;  // when result is 1
};

// The part of the module name before its last separator is kept, then the separator and the file
// name follow. A name without that separator is kept whole as the directory, which is why
// "QVRlangW.dll" appears inside the expected path.
std::vector<ComposeCase> ComposeCases() {
    // A module name whose directory makes the composed path exactly fill
    // 2048 units with its terminator: directory + separator + 11 + 1 = 2048.
    WString fitDir = W("/") + WString(2034, 'd');
    WString fitName = fitDir + W("/module.so");
    WString fitPath = fitDir + W("/QVRLANG.INI");
    // The added 'e' makes the directory 2036 units long, so the path needs 2036 + 1 + 11 + 1 =
    // 2049 units, one more than the capacity.
    WString longName = fitDir + W("e/module.so");
    return {
        {"directory and file", W("/opt/app/libqvrlangw.so"), '/', W("QVRLANG.INI"), 2048, 1,
         W("/opt/app/QVRLANG.INI")},
        {"backslash separator", W("C:\\Prog\\Host\\QVRlangW.dll"), '\\', W("QVRlang.ini"), 2048, 1,
         W("C:\\Prog\\Host\\QVRlang.ini")},
        {"no separator in the name", W("QVRlangW.dll"), '\\', W("QVRLANG.INI"), 2048, 1,
         W("QVRlangW.dll\\QVRLANG.INI")},
        {"only the other separator", W("C:/x/QVRlangW.dll"), '\\', W("a.ini"), 2048, 1,
         W("C:/x/QVRlangW.dll\\a.ini")},
        {"module in the root", W("/libqvrlangw.so"), '/', W("QVRLANG.INI"), 2048, 1, W("/QVRLANG.INI")},
        {"last separator counts", W("/a/b/c/m.so"), '/', W("x"), 2048, 1, W("/a/b/c/x")},
        {"separator at the end", W("/a/b/"), '/', W("x"), 2048, 1, W("/a/b/x")},
        {"empty file name", W("/a/m.so"), '/', W(""), 2048, 1, W("/a/")},
        {"exactly fits 2048 with its terminator", fitName, '/', W("QVRLANG.INI"), 2048, 1, fitPath},
        {"one unit too long for 2048", longName, '/', W("QVRLANG.INI"), 2048, 0, W("")},
        {"small buffer, exact fit", W("/ab/m"), '/', W("c"), 6, 1, W("/ab/c")},
        {"small buffer, one short", W("/ab/m"), '/', W("c"), 5, 0, W("")},
    };
}

TEST(ComposeModuleRelativePath, Rows) {
    for (const ComposeCase &c : ComposeCases()) {
        PathBuffer buffer(c.capacity);
        int result = ComposeModuleRelativePath(buffer.data(), c.capacity, c.moduleFileName.c_str(), c.separator,
                                               c.fileName.c_str());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_TRUE(buffer.GuardIntact()) << c.name << ": written past the capacity";
        if (c.result == 1) {
            EXPECT_EQ(buffer.Text(), c.path) << c.name;
            EXPECT_EQ(buffer.units[c.path.size()], 0) << c.name;
        } else {
            // A path that does not fit is refused before anything is stored: the caller gets
            // neither a cut path nor an empty one.
            EXPECT_TRUE(buffer.Untouched()) << c.name << ": the buffer was written";
        }
    }
}

// The override is state shared by the whole process, so it is cleared on both sides of each test.
// TearDown also runs after a failed ASSERT, so an armed allocation fault does not reach the next
// test.
class IniLocation : public ::testing::Test {
  protected:
    void SetUp() override { ini::ClearOverride(); }
    void TearDown() override {
        PlatFaultArm(kPlatFaultAlloc, 0);
        ini::ClearOverride();
    }
};

TEST_F(IniLocation, OverrideIsUsedUnchanged) {
    // The empty path is a case of its own: while the override is in force it is returned as it is,
    // with no fallback to the module's directory.
    const WString paths[] = {W("/some/where/own.ini"), W("relative.ini"), W("sub/dir/x.INI"), W(""),
                             W("C:\\host\\cfg.ini")};
    for (const WString &p : paths) {
        ini::SetOverride(p);
        // Taken before the call, to show below that resolving leaves the flag as it was.
        const int32_t state = SharedOverride()->overrideSet;
        PathBuffer buffer(kIniPathCapacity);
        EXPECT_EQ(ResolveIniPath(buffer.data(), kLanguageListIniName), 1) << qvrtest::ToUtf8(p);
        EXPECT_EQ(buffer.Text(), p);
        EXPECT_TRUE(buffer.GuardIntact());
        // The override is read, never written.
        EXPECT_EQ(ini::OverridePath(), p);
        EXPECT_EQ(SharedOverride()->overrideSet, state);
        EXPECT_TRUE(ini::OverrideInForce());
    }
}

TEST_F(IniLocation, OverrideWithoutTerminatorIsCutAtItsEnd) {
    // A block that another process is rewriting may hold no terminator: the
    // copy stays within the block and is terminated at its last unit.
    SharedIniOverride *shared = SharedOverride();
    // Fills the block to its last unit, leaving no zero to stop at.
    for (uint32_t i = 0; i < kOverridePathCapacity; ++i) shared->overridePath[i] = 'p';
    shared->overrideSet = 1;
    PathBuffer buffer(kIniPathCapacity);
    EXPECT_EQ(ResolveIniPath(buffer.data(), kLanguageListIniName), 1);
    // The last of the kOverridePathCapacity units gives way to the terminator, so one 'p' fewer
    // comes back.
    EXPECT_EQ(buffer.Text(), WString(kOverridePathCapacity - 1, 'p'));
}

TEST_F(IniLocation, OverrideFlagCountsOnlyWhenOne) {
    ini::SetOverride(W("/elsewhere/own.ini"));
    // Set after SetOverride, which puts the override in force. A path is present and the flag is
    // nonzero, yet only the value 1 selects it, so a plain truth test in ResolveIniPath would fail
    // here.
    SharedOverride()->overrideSet = 2;
    PathBuffer buffer(kIniPathCapacity);
    ASSERT_EQ(ResolveIniPath(buffer.data(), kLanguageListIniName), 1);
    EXPECT_EQ(buffer.Text(), qvrtest::Wide(ini::BesideModule("QVRLANG.INI")));
}

TEST_F(IniLocation, WithoutOverrideTheModuleDirectory) {
    // The static library's module is the test program.
    const struct {
        const QvrWChar *defaultName;
        const char *expectedName;
    } rows[] = {{kLanguageListIniName, "QVRLANG.INI"}};
    for (const auto &row : rows) {
        PathBuffer resolved(kIniPathCapacity);
        EXPECT_EQ(ResolveIniPath(resolved.data(), row.defaultName), 1) << row.expectedName;
        EXPECT_EQ(qvrtest::ToUtf8(resolved.Text()), ini::BesideModule(row.expectedName));
        // With no override, ResolveIniPath must give exactly what BuildModuleRelativePath gives
        // for the same name.
        PathBuffer built(kIniPathCapacity);
        EXPECT_EQ(BuildModuleRelativePath(built.data(), row.defaultName), 1);
        EXPECT_EQ(built.Text(), resolved.Text());
    }
}

TEST_F(IniLocation, WithoutScratchNothingIsBuilt) {
    PathBuffer built(kIniPathCapacity);
    PlatFaultArm(kPlatFaultAlloc, 1);
    EXPECT_EQ(BuildModuleRelativePath(built.data(), kLanguageListIniName), 0);
    // Shows that an allocation was really attempted, so the 0 above comes from its failure and not
    // from an earlier exit.
    EXPECT_GE(PlatFaultCalls(kPlatFaultAlloc), 1u);
    EXPECT_TRUE(built.Untouched());

    PathBuffer resolved(kIniPathCapacity);
    // Armed anew, so that the second call meets a failing allocation whatever the first one used
    // up.
    PlatFaultArm(kPlatFaultAlloc, 1);
    EXPECT_EQ(ResolveIniPath(resolved.data(), kLanguageListIniName), 0);
    EXPECT_TRUE(resolved.Untouched());
    PlatFaultArm(kPlatFaultAlloc, 0);
}

// A file beside the module under the name "qvrlang.ini", matching neither
// default name exactly: both the list load and the default write reach it.
TEST_F(IniLocation, BothDefaultNamesReachOneFile) {
    ini::IniBesideModule file(ini::ExampleIni(), "qvrlang.ini");
    LanguageContext context{};
    ASSERT_EQ(LoadLanguageList(&context), 1);
    EXPECT_EQ(context.languageCount, 2);
    EXPECT_EQ(context.activeIndex, 1);

    // The argument is an index into the language list, like activeIndex, not a language
    // identifier.
    ASSERT_EQ(WriteDefaultLanguage(0), 1);
    std::string expected = ini::ExampleIni();
    // "DefaultLanguage=1" is 17 characters long. Comparing the whole file shows that the write
    // changed this one digit and kept all other bytes.
    expected.replace(expected.find("DefaultLanguage=1"), 17, "DefaultLanguage=0");
    EXPECT_EQ(qvrtest::ReadFile(file.Path()), expected);
#if !defined(_WIN32)
    // No file of the exact names was made beside it.
    EXPECT_FALSE(qvrtest::FileExists(ini::BesideModule("QVRLANG.INI")));
    // Left out on Windows, where file names ignore case and both checks would find "qvrlang.ini"
    // itself.
    EXPECT_FALSE(qvrtest::FileExists(ini::BesideModule("QVRlang.ini")));
#endif

    // Loads again into the same context. The index going from 1 to 0 shows that the load reads the
    // file the write changed.
    ASSERT_EQ(LoadLanguageList(&context), 1);
    EXPECT_EQ(context.activeIndex, 0);
    ReleaseContext(&context);
}

}  // namespace
