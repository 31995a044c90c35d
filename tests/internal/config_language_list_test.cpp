// The language list and the default language: LoadLanguageList,
// WriteDefaultLanguage and the section names, on INI
// files reached through the override and beside the module.
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "config/ini_location.h"
#include "config/language_list.h"
#include "base/context.h"
#include "ini_fixtures.h"
#include "platform/platform.h"
#include "string_table_fixture.h"
#include "test_support.h"

using namespace qvrcore;

// A count of 2147483647 languages asks for an array of gigabytes, which the
// heap refuses. The address sanitizer's heap aborts the program instead of
// answering null unless told otherwise, as here.
#if defined(__SANITIZE_ADDRESS__)
#define QVR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test of __has_feature stands in an #if of its own, because a preprocessor that does not know
// it could not parse the call even behind a defined() on the same line.
#define QVR_TEST_ASAN 1
#endif
#endif
#if defined(QVR_TEST_ASAN)
// The sanitizer's runtime looks this function up by its plain name at startup, hence the C
// linkage.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using qvrtest::WString;
namespace ini = qvrtest::ini;
using ini::Lang;
using ini::Lines;
using ini::Main;
using ini::operator+;

// previousIndex before a load, to tell "untouched" from "written".
constexpr int32_t kPreviousSentinel = 77;

// An entry as a test expects it, owning its name, whereas a LanguageEntry points to a name block
// that is freed with the list.
struct Language {
    WString name;
    int32_t id;
    int32_t codePage;
};

// What a load leaves. languagesLoaded equals result; languages is null
// exactly when the list is empty.
struct LoadExpectation {
    int result;
    int32_t activeIndex;
    // Stays at kPreviousSentinel when the load ended before it had read the default, and otherwise
    // equals activeIndex.
    int32_t previousIndex;
    std::vector<Language> languages;
};

// A failed load leaves no partial list, whatever sections it had already read, so the expected
// list is empty.
LoadExpectation Failed(int32_t activeIndex, int32_t previousIndex) { return {0, activeIndex, previousIndex, {}}; }
// activeIndex is reset to 0 at the start of a load, but previousIndex is written only once the
// default is read, so it still holds the 77 that Soil put there.
LoadExpectation FailedBeforeDefault() { return Failed(0, kPreviousSentinel); }

bool WideOpenExpected() { return PlatWideFileOpen() == 1; }

// A zero context with traces in every field that a load resets.
void Soil(LanguageContext *context) {
    // 55 here and 5 for useWideFileOpen are values that no load in these tests produces, so a
    // field that the load forgot to set shows up in ExpectState. No pointer is set, so the context
    // must come in zeroed.
    context->activeIndex = 55;
    context->previousIndex = kPreviousSentinel;
    context->stringsStale = 0;
    context->useWideFileOpen = 5;
    context->languagesLoaded = 1;
}

// Compares the whole state after a load, failed or not. The string fields are expected empty and
// stale in both cases, since a load drops the MLG path and the strings even when no new list
// comes.
void ExpectState(const LanguageContext &c, const LoadExpectation &e, const std::string &where) {
    EXPECT_EQ(c.languagesLoaded, e.result) << where;
    EXPECT_EQ(c.activeIndex, e.activeIndex) << where;
    EXPECT_EQ(c.previousIndex, e.previousIndex) << where;
    EXPECT_EQ(c.stringsStale, 1) << where;
    EXPECT_EQ(c.mlgPath, nullptr) << where;
    EXPECT_EQ(c.mlgPathLength, 0) << where;
    EXPECT_EQ(c.strings, nullptr) << where;
    EXPECT_EQ(c.stringCount, 0u) << where;
    EXPECT_EQ(c.useWideFileOpen, WideOpenExpected() ? 1 : 0) << where;
    // Fatal, because the loop below indexes the list by the expected size.
    ASSERT_EQ(c.languageCount, static_cast<int32_t>(e.languages.size())) << where;
    if (e.languages.empty()) {
        EXPECT_EQ(c.languages, nullptr) << where;
        return;
    }
    ASSERT_NE(c.languages, nullptr) << where;
    for (size_t i = 0; i < e.languages.size(); ++i) {
        const LanguageEntry &entry = c.languages[i];
        const Language &want = e.languages[i];
        ASSERT_NE(entry.name, nullptr) << where << ", position " << i;
        EXPECT_EQ(WString(entry.name), want.name) << where << ", position " << i;
        // The name block holds its text, the terminator and one more zero
        // unit; the sanitizer checks that the last one lies inside the block.
        EXPECT_EQ(entry.name[want.name.size()], 0) << where << ", position " << i;
        EXPECT_EQ(entry.name[want.name.size() + 1], 0) << where << ", position " << i;
        EXPECT_EQ(entry.id, want.id) << where << ", position " << i;
        EXPECT_EQ(entry.codePage, want.codePage) << where << ", position " << i;
    }
}

const Language kEnglish{W("English"), 1033, 1252};
const Language kDeutsch{W("Deutsch"), 1031, 1252};

// Starts and ends each test without an override and without an INI file beside the module. The
// fixture's name hides qvrcore's type of the same name, which is why the tests below write
// qvrcore::LanguageList for the result record.
class LanguageList : public ::testing::Test {
  protected:
    void SetUp() override {
        ini::ClearOverride();
        ini::RemoveIniBesideModule();
    }
    void TearDown() override {
        // A test that stopped at a fatal assertion may have left a fault armed, which would then
        // strike in the tests after it.
        PlatFaultArm(kPlatFaultAlloc, 0);
        PlatFaultArm(kPlatFaultIniWrite, 0);
        ini::ClearOverride();
        ini::RemoveIniBesideModule();
    }
    // Writes `contents` as a file of its own and puts it in force.
    std::string UseIni(const std::string &contents) {
        // The counter gives every call a new file name, case0.ini, case1.ini and so on, so the
        // rows of one test do not overwrite each other's files.
        std::string path = dir_.Path("case" + std::to_string(files_++) + ".ini");
        qvrtest::WriteFile(path, contents);
        ini::SetOverride(path);
        return path;
    }
    qvrtest::TempDir dir_;
    int files_ = 0;
};

TEST_F(LanguageList, ExampleFileThroughTheOverride) {
    UseIni(ini::ExampleIni());
    LanguageContext context{};
    Soil(&context);
    EXPECT_EQ(LoadLanguageList(&context), 1);
    ExpectState(context, {1, 1, 1, {kEnglish, kDeutsch}}, "example file");
    // Frees what the context holds but not the record itself, so it serves for this one on the
    // stack as well as for those on the heap, which need PlatLocalFree afterwards.
    ReleaseContext(&context);
}

TEST_F(LanguageList, ExampleFileBesideTheModule) {
    // SetUp left no override in force, so the load has to fall back to the file beside the module.
    ini::IniBesideModule file(ini::ExampleIni());
    auto *context = static_cast<LanguageContext *>(PlatLocalAlloc(sizeof(LanguageContext)));
    ASSERT_NE(context, nullptr);
    Soil(context);
    EXPECT_EQ(LoadLanguageList(context), 1);
    ExpectState(*context, {1, 1, 1, {kEnglish, kDeutsch}}, "example file beside the module");
    ReleaseContext(context);
    PlatLocalFree(context);
}

struct LoadCase {
    const char *name;
    std::optional<std::string> contents;  // nullopt: no file at all
    LoadExpectation expected;
};

std::vector<LoadCase> LoadCases() {
    const auto en = Lang(0, "English", "1033", "1252");
    // The same language as kDeutsch in another spelling: 0x0407 is 4 * 256 + 7 = 1031, and the
    // comments behind the name and the code page are cut off. Rows that use it therefore also test
    // hex numbers and comments.
    const auto de = Lang(1, "Deutsch // de", "0x0407", "1252 // ANSI");
    const auto fr = Lang(2, "Francais", "1036", "1252");
    const Language kFrancais{W("Francais"), 1036, 1252};
    // 255 units arrive of a 300-unit name; the cut falls before the z's.
    const std::string longName = std::string(200, 'n') + "\t\t" + std::string(53, 'm') + std::string(45, 'z');
    // 200 n's, two tabs and 53 m's make up the 255 units that arrive. Cleaning turns the two tabs
    // into one blank, so 254 units remain, and the 45 z's are lost.
    const WString longNameCleaned = WString(200, 'n') + W(" ") + WString(53, 'm');
    // The load reads NumberLangs, then DefaultLanguage, then the sections, and a failure shows how
    // far it came: FailedBeforeDefault() for the first two, Failed(d, d) with the default d once
    // the sections or the array are reached. A value of exactly ERROR counts as a missing key,
    // while "ERROR // x" and "error" are ordinary text. Text that is no number reads as 0, which
    // is too few languages for NumberLangs but a valid default. The default is not held against
    // the list: 7 and -1 are stored as they stand.
    return {
        {"no file", std::nullopt, FailedBeforeDefault()},
        {"NumberLangs missing", Lines(Main(std::nullopt, "1") + en + de), FailedBeforeDefault()},
        {"NumberLangs 0", Lines(Main("0", "1") + en + de), FailedBeforeDefault()},
        {"NumberLangs -2", Lines(Main("-2", "1") + en + de), FailedBeforeDefault()},
        {"NumberLangs a word", Lines(Main("two", "1") + en + de), FailedBeforeDefault()},
        {"NumberLangs empty", Lines(Main("", "1") + en + de), FailedBeforeDefault()},
        {"NumberLangs ERROR", Lines(Main("ERROR", "1") + en + de), FailedBeforeDefault()},
        {"NumberLangs 0x80000000 (negative)", Lines(Main("0x80000000", "1") + en + de), FailedBeforeDefault()},
        {"NumberLangs 0x3", Lines(Main("0x3", "1") + en + de + fr), {1, 1, 1, {kEnglish, kDeutsch, kFrancais}}},
        {"NumberLangs with a comment", Lines(Main("2 // two", "1") + en + de), {1, 1, 1, {kEnglish, kDeutsch}}},
        {"NumberLangs error in small letters", Lines(Main("error", "1") + en + de), FailedBeforeDefault()},
        {"DefaultLanguage missing", Lines(Main("2", std::nullopt) + en + de), FailedBeforeDefault()},
        {"DefaultLanguage ERROR", Lines(Main("2", "ERROR") + en + de), FailedBeforeDefault()},
        {"DefaultLanguage empty", Lines(Main("2", "") + en + de), {1, 0, 0, {kEnglish, kDeutsch}}},
        {"DefaultLanguage a word", Lines(Main("2", "first") + en + de), {1, 0, 0, {kEnglish, kDeutsch}}},
        {"DefaultLanguage 7 beyond the list", Lines(Main("2", "7") + en + de), {1, 7, 7, {kEnglish, kDeutsch}}},
        {"DefaultLanguage -1", Lines(Main("2", "-1") + en + de), {1, -1, -1, {kEnglish, kDeutsch}}},
        {"DefaultLanguage hex with comment", Lines(Main("2", "0x1 // c") + en + de), {1, 1, 1, {kEnglish, kDeutsch}}},
        {"NAME missing in the last section", Lines(Main("2", "1") + en + Lang(1, std::nullopt, "1031", "1252")),
         Failed(1, 1)},
        {"ID missing in the last section", Lines(Main("2", "1") + en + Lang(1, "Deutsch", std::nullopt, "1252")),
         Failed(1, 1)},
        {"ACP missing in the last section", Lines(Main("2", "1") + en + Lang(1, "Deutsch", "1031", std::nullopt)),
         Failed(1, 1)},
        {"ACP missing in the middle, default 2",
         Lines(Main("3", "2") + en + Lang(1, "Deutsch", "1031", std::nullopt) + fr), Failed(2, 2)},
        {"NumberLangs 3 with two sections", Lines(Main("3", "1") + en + de), Failed(1, 1)},
        {"NAME ERROR", Lines(Main("2", "0") + en + Lang(1, "ERROR", "1031", "1252")), Failed(0, 0)},
        {"NAME ERROR with a comment",
         Lines(Main("2", "0") + en + Lang(1, "ERROR // x", "1031", "1252")),
         {1, 0, 0, {kEnglish, {W("ERROR"), 1031, 1252}}}},
        {"NAME error in small letters", Lines(Main("1", "0") + Lang(0, "error", "5", "6")),
         {1, 0, 0, {{W("error"), 5, 6}}}},
        {"NAME empty", Lines(Main("1", "0") + Lang(0, "", "5", "6")), {1, 0, 0, {{W(""), 5, 6}}}},
        {"NAME of blanks", Lines(Main("1", "0") + Lang(0, "\" \t \"", "5", "6")), {1, 0, 0, {{W(""), 5, 6}}}},
        {"NAME a lone quote", Lines(Main("1", "0") + Lang(0, "\"", "5", "6")), {1, 0, 0, {{W(""), 5, 6}}}},
        {"NAME a comment only", Lines(Main("1", "0") + Lang(0, "// none", "5", "6")), {1, 0, 0, {{W(""), 5, 6}}}},
        {"NAME of 300 units", Lines(Main("1", "0") + Lang(0, longName, "5", "6")),
         {1, 0, 0, {{longNameCleaned, 5, 6}}}},
        {"duplicate IDs", Lines(Main("2", "1") + Lang(0, "A", "7", "1250") + Lang(1, "B", "7", "1251")),
         {1, 1, 1, {{W("A"), 7, 1250}, {W("B"), 7, 1251}}}},
        {"ID and ACP of any value", Lines(Main("1", "0") + Lang(0, "X", "-5", "0")), {1, 0, 0, {{W("X"), -5, 0}}}},
        {"NumberLangs 1 with three sections", Lines(Main("1", "0") + en + de + fr), {1, 0, 0, {kEnglish}}},
        {"NumberLangs 2147483647", Lines(Main("2147483647", "1") + en + de), Failed(1, 1)},
        {"a section of another number is not read",
         Lines(Main("2", "0") + en + Lang(10, "Ten", "10", "10") + Lang(1, "One", "1", "1")),
         {1, 0, 0, {kEnglish, {W("One"), 1, 1}}}},
    };
}

TEST_F(LanguageList, RowsOfFilesAndTheStateTheyLeave) {
    for (const LoadCase &c : LoadCases()) {
        // A row without contents puts a path in force that names no file, instead of having no
        // override at all.
        if (c.contents) UseIni(*c.contents);
        else ini::SetOverride(dir_.Path("missing.ini"));
        LanguageContext context{};
        Soil(&context);
        EXPECT_EQ(LoadLanguageList(&context), c.expected.result) << c.name;
        ExpectState(context, c.expected, c.name);
        // Needed after failed loads as well as good ones, so that the leak check sees only what
        // the load itself lost.
        ReleaseContext(&context);
    }
}

// The entry point by path: where each load stops, what it read on the way,
// and what reading on without a default changes.
TEST_F(LanguageList, ReadLanguageListSaysWhereItStopped) {
    const auto en = Lang(0, "English", "1033", "1252");
    const auto de = Lang(1, "Deutsch", "1031", "1252");
    struct Row {
        const char *name;
        std::string contents;
        uint32_t flags;
        int result;
        // Tells more than the result: a list read on without a default gives result 1 and still
        // has the stop kListNoDefault.
        LanguageListStop stop;
        // numberLangs is the count as read, even when it is refused, and 0 when the key is
        // missing. failedPosition is the section that ended the load, or -1 when the load did not
        // end in a section.
        int32_t numberLangs, failedPosition, count, defaultRead;
    };
    // With three languages announced, no default and two sections, reading on gets as far as
    // position 2 and stops there for want of a name. That later stop replaces kListNoDefault, and
    // the two entries already read are dropped, so count is 0.
    const Row rows[] = {
        {"complete", Lines(Main("2", "1") + en + de), 0, 1, kListComplete, 2, -1, 2, 1},
        {"no NumberLangs", Lines(Main(std::nullopt, "1") + en), 0, 0, kListNoCount, 0, -1, 0, 0},
        {"NumberLangs -1", Lines(Main("-1", "1") + en), 0, 0, kListCountBelowOne, -1, -1, 0, 0},
        {"no default", Lines(Main("2", std::nullopt) + en + de), 0, 0, kListNoDefault, 2, -1, 0, 0},
        {"no default, read on", Lines(Main("2", std::nullopt) + en + de), kListReadWithoutDefault, 1, kListNoDefault,
         2, -1, 2, 0},
        {"no default, read on, then a section missing", Lines(Main("3", std::nullopt) + en + de),
         kListReadWithoutDefault, 0, kListNoName, 3, 2, 0, 0},
        {"section missing", Lines(Main("3", "0") + en + de), 0, 0, kListNoName, 3, 2, 0, 1},
        {"ID missing", Lines(Main("2", "0") + en + Lang(1, "Deutsch", std::nullopt, "1252")), 0, 0, kListNoId, 2, 1,
         0, 1},
        {"ACP missing", Lines(Main("2", "0") + Lang(0, "English", "1033", std::nullopt) + de), 0, 0,
         kListNoCodePage, 2, 0, 0, 1},
        {"array too large", Lines(Main("2147483647", "0") + en), 0, 0, kListNoMemory, 2147483647, -1, 0, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const WString path = qvrtest::Wide(UseIni(r.contents));
        qvrcore::LanguageList list;
        // ReadLanguageList must set every field itself. Were one left alone on an early stop, the
        // filler would show in the checks, and FreeListEntries would be handed a wild pointer.
        std::memset(&list, 0x5A, sizeof list);  // overwritten whatever it held
        EXPECT_EQ(ReadLanguageList(path.c_str(), r.flags, &list), r.result);
        EXPECT_EQ(list.stop, r.stop);
        EXPECT_EQ(list.numberLangs, r.numberLangs);
        EXPECT_EQ(list.failedPosition, r.failedPosition);
        EXPECT_EQ(list.count, r.count);
        // The pointer is null exactly when the count is 0, so a failed load has nothing for the
        // caller to free.
        EXPECT_EQ(list.entries == nullptr, r.count == 0);
        EXPECT_EQ(list.defaultRead, r.defaultRead);
        // Called on failed lists too. It leaves the record empty, with a null pointer and a count
        // of 0.
        FreeListEntries(&list);
        EXPECT_EQ(list.entries, nullptr);
        EXPECT_EQ(list.count, 0);
    }
}

TEST_F(LanguageList, OverrideNamingNoFileAndNoFileBesideTheModule) {
    // Neither route finds a file: the same state as any failure at NumberLangs.
    for (bool viaOverride : {true, false}) {
        // The other route finds nothing because SetUp removed the file beside the module.
        if (viaOverride) ini::SetOverride(dir_.Path("absent.ini"));
        else ini::ClearOverride();
        LanguageContext context{};
        Soil(&context);
        EXPECT_EQ(LoadLanguageList(&context), 0);
        ExpectState(context, FailedBeforeDefault(), viaOverride ? "override" : "beside the module");
    }
}

TEST_F(LanguageList, ThousandAndOneLanguages) {
    // Positions count from 0, so the default 1000 is the last of the 1001 languages.
    std::vector<std::string> lines = Main("1001", "1000");
    for (int i = 0; i <= 1000; ++i)
        lines = lines + Lang(i, "L" + std::to_string(i), std::to_string(5000 + i), std::to_string(i));
    UseIni(Lines(lines));
    LanguageContext context{};
    Soil(&context);
    ASSERT_EQ(LoadLanguageList(&context), 1);
    ASSERT_EQ(context.languageCount, 1001);
    EXPECT_EQ(context.activeIndex, 1000);
    // Positions on both sides of a change in the number of digits, where the section names go from
    // Lang099 to Lang100 and from Lang999 to Lang1000, and the two ends of the list.
    for (int i : {0, 12, 99, 100, 999, 1000}) {
        const LanguageEntry &entry = context.languages[i];
        EXPECT_EQ(qvrtest::ToUtf8(entry.name), "L" + std::to_string(i));
        EXPECT_EQ(entry.id, 5000 + i);
        EXPECT_EQ(entry.codePage, i);
    }
    ReleaseContext(&context);
}

TEST_F(LanguageList, SectionNames) {
    // The number is padded with zeros to three characters, and a minus sign counts as one of them:
    // 12 gives 012 and -5 gives -05. Longer numbers are written in full, so the longest name, that
    // of INT32_MIN, takes 15 units and a terminator.
    const struct {
        int32_t position;
        const char *name;
    } rows[] = {{0, "Lang000"},    {1, "Lang001"},     {12, "Lang012"},         {99, "Lang099"},
                {100, "Lang100"},  {999, "Lang999"},   {1000, "Lang1000"},      {12345, "Lang12345"},
                {-1, "Lang-01"},   {-5, "Lang-05"},    {2147483647, "Lang2147483647"},
                {INT32_MIN, "Lang-2147483648"}};
    for (const auto &row : rows) {
        QvrWChar out[32];
        // Filled with a unit other than zero, so that a missing terminator would bring filler into
        // the compared text.
        for (QvrWChar &u : out) u = 0x5A5A;
        FormatSectionName(row.position, out);
        EXPECT_EQ(qvrtest::ToUtf8(out), row.name) << row.position;
    }
}

TEST_F(LanguageList, LoadFreesWhatTheContextHeld) {
    // A list, a path and a table from before: the load frees them all (the
    // leak check sees any that stay) and leaves only what it loaded.
    std::string good = UseIni(ini::ExampleIni());
    std::string bad = dir_.Path("bad.ini");
    // Two languages are announced but only one section follows, so the load reads the default 1
    // and then fails at position 1. By then it must already have freed the old list.
    qvrtest::WriteFile(bad, Lines(Main("2", "1") + Lang(0, "English", "1033", "1252")));
    for (const std::string &path : {good, bad}) {
        auto *context = static_cast<LanguageContext *>(PlatLocalAlloc(sizeof(LanguageContext)));
        ASSERT_NE(context, nullptr);
        // Set again in each round, because the round before ended with its own path in force.
        ini::SetOverride(good);
        ASSERT_EQ(LoadLanguageList(context), 1);  // the example: a list of two
        // The load frees this block as if SetMLGFile had put it there, so it has to come from the
        // allocator that the context's path is freed with.
        context->mlgPath = static_cast<QvrWChar *>(PlatGlobalAlloc(8 * sizeof(QvrWChar)));
        context->mlgPath[0] = 'x';
        context->mlgPathLength = 1;
        const auto table = qvrtest::MakeStringTable({{1, W("abc")}, {2, W("def")}}, 1);
        context->strings = table.first;
        context->stringCount = table.second;
        // Marks the table as current, so that the 1 expected afterwards must have been written by
        // the load.
        context->stringsStale = 0;

        ini::SetOverride(path);
        int result = LoadLanguageList(context);
        if (path == good) {
            EXPECT_EQ(result, 1);
            ExpectState(*context, {1, 1, 1, {kEnglish, kDeutsch}}, "reloaded example");
        } else {
            EXPECT_EQ(result, 0);
            ExpectState(*context, Failed(1, 1), "reload that fails in the sections");
        }
        ReleaseContext(context);
        PlatLocalFree(context);
    }
}

// Every allocation of a full load of the example file fails in turn. Each
// time the load either fails into one of its documented states or, where the
// failure only cost a cleaning or a number, succeeds with a value that says
// so; nothing leaks either way.
void FaultSweep(bool viaOverride, const std::string &overridePath) {
    const std::string where = viaOverride ? "through the override" : "beside the module";
    uint32_t n = 1;
    // Runs until a load finishes without reaching allocation n. If a load makes 12 allocations,
    // the rounds 1 to 12 each fail one of them, and round 13 passes untouched and ends the sweep.
    for (;; ++n) {
        if (viaOverride) ini::SetOverride(overridePath);
        else ini::ClearOverride();
        auto *context = static_cast<LanguageContext *>(PlatLocalAlloc(sizeof(LanguageContext)));
        ASSERT_NE(context, nullptr);
        Soil(context);
        // Armed only after the context has been allocated, so that n counts the allocations of the
        // load alone.
        PlatFaultArm(kPlatFaultAlloc, n);
        int result = LoadLanguageList(context);
        uint32_t calls = PlatFaultCalls(kPlatFaultAlloc);
        // Disarmed before the checks and the next round's context, whose allocations are not to
        // fail.
        PlatFaultArm(kPlatFaultAlloc, 0);
        const std::string at = where + ", allocation " + std::to_string(n) + " failing";
        // True when the load made at least n allocations, which means that the nth was refused.
        const bool hit = calls >= n;

        EXPECT_EQ(context->languagesLoaded, result) << at;
        EXPECT_EQ(context->stringsStale, 1) << at;
        EXPECT_EQ(context->mlgPath, nullptr) << at;
        EXPECT_EQ(context->strings, nullptr) << at;
        if (!hit) {
            // The load ran through without reaching allocation n.
            EXPECT_EQ(result, 1) << at;
            ExpectState(*context, {1, 1, 1, {kEnglish, kDeutsch}}, at);
        } else if (result == 0) {
            EXPECT_EQ(context->languageCount, 0) << at;
            EXPECT_EQ(context->languages, nullptr) << at;
            // Before the default was read, or after it (its number may have
            // come out 0 when its copy could not be had).
            bool beforeDefault = context->activeIndex == 0 && context->previousIndex == kPreviousSentinel;
            // The default was stored in both fields before the load failed. It is the example's 1,
            // or 0 if the copy of that number was the allocation refused.
            bool afterDefault = context->previousIndex == context->activeIndex &&
                                (context->activeIndex == 1 || context->activeIndex == 0);
            EXPECT_TRUE(beforeDefault || afterDefault)
                << at << ": activeIndex " << context->activeIndex << ", previousIndex " << context->previousIndex;
        } else {
            // A number whose copy failed reads 0; a name whose cleaning
            // failed is cut at its comment but keeps its blanks.
            ASSERT_EQ(context->languageCount, 2) << at;
            ASSERT_NE(context->languages, nullptr) << at;
            EXPECT_TRUE(context->activeIndex == 1 || context->activeIndex == 0) << at << ": activeIndex " << context->activeIndex;
            EXPECT_EQ(context->previousIndex, context->activeIndex) << at;
            const LanguageEntry &en = context->languages[0];
            const LanguageEntry &de = context->languages[1];
            ASSERT_NE(en.name, nullptr) << at;
            ASSERT_NE(de.name, nullptr) << at;
            EXPECT_EQ(WString(en.name), W("English")) << at;
            WString deName(de.name);
            // The blank stood between the name and its comment. Cutting the comment needs no
            // memory, but removing the blank does, so it stays when that allocation fails.
            EXPECT_TRUE(deName == W("Deutsch") || deName == W("Deutsch ")) << at << ": " << qvrtest::ToUtf8(deName);
            EXPECT_TRUE(en.id == 1033 || en.id == 0) << at;
            EXPECT_TRUE(de.id == 1031 || de.id == 0) << at;
            EXPECT_TRUE(en.codePage == 1252 || en.codePage == 0) << at;
            EXPECT_TRUE(de.codePage == 1252 || de.codePage == 0) << at;
        }
        ReleaseContext(context);
        PlatLocalFree(context);
        // A fatal failure inside ExpectState returns only from that function, so the loop has to
        // ask for it. The context is released before the loop is left.
        if (!hit || ::testing::Test::HasFatalFailure()) break;
        // Keeps the sweep from running on without end if the load's count of allocations grew
        // along with n.
        ASSERT_LT(n, 1000u) << where << ": the load never ran out of allocations";
    }
    // The sweep passed through the allocations of the path, the numbers, the
    // names and the array: more than a handful.
    EXPECT_GT(n, 8u) << where;
}

TEST_F(LanguageList, EveryAllocationFailingInTurnThroughTheOverride) {
    std::string path = UseIni(ini::ExampleIni());
    FaultSweep(true, path);
}

TEST_F(LanguageList, EveryAllocationFailingInTurnBesideTheModule) {
    ini::IniBesideModule file(ini::ExampleIni());
    FaultSweep(false, "");
}

struct ReadDefaultCase {
    const char *name;
    std::optional<std::string> value;  // nullopt: the key is absent
    // Expected both as the return value and as defaultRead. The file's one section is complete, so
    // nothing but the default can make the load fail.
    int result;
    int32_t position;  // stored when result is 1
};

// How the list load takes "DefaultLanguage".
TEST_F(LanguageList, DefaultLanguageRows) {
    // "0x10 // c" gives 16 once the comment is cut. An empty value and a word count as present and
    // read as 0, as does ERROR with a comment behind it, while ERROR alone is taken for a missing
    // key.
    const ReadDefaultCase rows[] = {
        {"absent", std::nullopt, 0, 0}, {"ERROR", "ERROR", 0, 0},   {"empty", "", 1, 0},
        {"7", "7", 1, 7},               {"-1", "-1", 1, -1},        {"hex and comment", "0x10 // c", 1, 16},
        {"a word", "one", 1, 0},        {"ERROR // x", "ERROR // x", 1, 0},
    };
    for (const ReadDefaultCase &row : rows) {
        const WString path = qvrtest::Wide(UseIni(Lines(Main("1", row.value) + Lang(0, "A", "1", "1"))));
        qvrcore::LanguageList list;
        EXPECT_EQ(ReadLanguageList(path.c_str(), 0, &list), row.result) << row.name;
        EXPECT_EQ(list.defaultRead, row.result) << row.name;
        // Without a default the position has no meaning, so it is not compared.
        if (row.result == 1) {
            EXPECT_EQ(list.defaultPosition, row.position) << row.name;
        }
        FreeListEntries(&list);
    }
}

// The fixture of the default write, in the form the profile API writes.
std::string WriteFixture(const std::string &defaultLine) {
    std::vector<std::string> lines{"[main]", "NumberLangs=2"};
    // An empty text leaves the key out altogether, which is not the same as "DefaultLanguage="
    // with an empty value.
    if (!defaultLine.empty()) lines.push_back(defaultLine);
    return Lines(lines + Lang(0, "English", "1033", "1252") + Lang(1, "Deutsch", "1031", "1252"));
}

// The position is not held against NumberLangs: the fixture has the positions 0 and 1, yet 2 and
// 1000 are written as given.
TEST_F(LanguageList, WriteDefaultLanguageReplacesTheWholeValue) {
    const struct {
        const char *name;
        const char *before;
        int32_t position;
        const char *after;
    } rows[] = {
        {"hex value with a comment", "DefaultLanguage=0x1 // c", 2, "DefaultLanguage=2"},
        {"the same value again", "DefaultLanguage=1", 1, "DefaultLanguage=1"},
        {"empty value", "DefaultLanguage=", 0, "DefaultLanguage=0"},
        {"many digits", "DefaultLanguage=0", 1000, "DefaultLanguage=1000"},
    };
    for (const auto &row : rows) {
        std::string path = UseIni(WriteFixture(row.before));
        EXPECT_EQ(WriteDefaultLanguage(row.position), 1) << row.name;
        // Compares the file as a whole, so the write may change the value of this one line and
        // nothing else, neither the order of the lines nor the sections.
        EXPECT_EQ(qvrtest::ReadFile(path), WriteFixture(row.after)) << row.name;
    }
}

TEST_F(LanguageList, WriteDefaultLanguageCreatesNothing) {
    // The key absent: nothing is written, not even the key; a value of
    // exactly ERROR (also quoted) reads as absent, so it stays too.
    for (const char *line : {"", "DefaultLanguage=ERROR", "DefaultLanguage=\"ERROR\""}) {
        std::string path = UseIni(WriteFixture(line));
        EXPECT_EQ(WriteDefaultLanguage(1), 0) << line;
        EXPECT_EQ(qvrtest::ReadFile(path), WriteFixture(line)) << line;
    }
    // With a comment behind it the value is no longer exactly ERROR, so the key counts as present,
    // and the write replaces the value and its comment together.
    std::string path = UseIni(WriteFixture("DefaultLanguage=ERROR // not absent"));
    EXPECT_EQ(WriteDefaultLanguage(1), 1);
    EXPECT_EQ(qvrtest::ReadFile(path), WriteFixture("DefaultLanguage=1"));

    // No file: none is made.
    std::string missing = dir_.Path("never.ini");
    ini::SetOverride(missing);
    EXPECT_EQ(WriteDefaultLanguage(1), 0);
    EXPECT_FALSE(qvrtest::FileExists(missing));

    // No file beside the module either.
    ini::ClearOverride();
    // With the override off the write turns to the file beside the module, which SetUp has
    // removed.
    EXPECT_EQ(WriteDefaultLanguage(1), 0);
    EXPECT_FALSE(qvrtest::FileExists(ini::BesideModule("QVRlang.ini")));
}

TEST_F(LanguageList, WriteDefaultLanguageRefusedByThePlatform) {
    std::string path = UseIni(WriteFixture("DefaultLanguage=1"));
    // Makes the first INI write fail. The key exists in the file, so the call gets past its check
    // for the key and reaches the write.
    PlatFaultArm(kPlatFaultIniWrite, 1);
    EXPECT_EQ(WriteDefaultLanguage(0), 0);
    // Shows that the write was really attempted, and that the 0 above does not come from an
    // earlier way out.
    EXPECT_GE(PlatFaultCalls(kPlatFaultIniWrite), 1u);
    PlatFaultArm(kPlatFaultIniWrite, 0);
    EXPECT_EQ(qvrtest::ReadFile(path), WriteFixture("DefaultLanguage=1"));
}

TEST_F(LanguageList, WriteDefaultLanguageOnAReadOnlyFile) {
    std::string path = UseIni(WriteFixture("DefaultLanguage=1"));
#if defined(_WIN32)
    WString w = qvrtest::Wide(path);
    // The Windows calls take wchar_t, so the units are copied one by one into a string of that
    // type.
    std::wstring wide(w.begin(), w.end());
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    // Wine maps the attribute to the Unix permission bits, which the super
    // user is not held to: there the profile API writes the file all the same.
    if (FILE *probe = _wfopen(wide.c_str(), L"r+b")) {
        fclose(probe);
        // Comes before GTEST_SKIP, which returns from the test, so that the temporary directory
        // can still be deleted.
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets the user write a read-only file (Wine run as root), so the "
                        "profile API does not refuse the write";
    }
#else
    // Refused for every user, the super user included.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
#endif
    EXPECT_EQ(WriteDefaultLanguage(0), 0);
    EXPECT_EQ(qvrtest::ReadFile(path), WriteFixture("DefaultLanguage=1"));
#if defined(_WIN32)
    // Windows does not delete a file that is marked read-only. On Unix the removal depends on the
    // rights to the directory, so the mode set by chmod can stay.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

}  // namespace
