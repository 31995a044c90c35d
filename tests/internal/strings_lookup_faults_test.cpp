// SetMLGFile and the lookups seen behind the handle: when memory cannot be
// had, what memory the lookups obtain at all, and how the stale mark is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVRlangW.h"
#include "base/context.h"
#include "frame/handles.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::Session;
using qvrtest::TempDir;

constexpr char kByteSentinel = static_cast<char>(0xCC);

class LookupFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(session_.handle(), QVRLANGW_INVALID_HANDLE);
        ini_ = dir_.Path("faults.ini");
        mlg_ = dir_.Path("example.mlg");
        qvrtest::WriteFile(ini_, qvrtest::ini::ExampleIni());
        qvrtest::WriteFile(mlg_, qvrtest::ExampleMlg());
        ASSERT_EQ(session_.UseIni(ini_), 1);
        ASSERT_EQ(session_.UseMlg(mlg_), 1);
    }
    void TearDown() override { PlatFaultArm(kPlatFaultAlloc, 0); }

    LanguageContext *Context() { return LookupContext(session_.handle()); }

    // The context's own invariants, whatever happened to it.
    void ExpectConsistent(const std::string &what) {
        LanguageContext *c = Context();
        ASSERT_NE(c, nullptr) << what;
        EXPECT_EQ(c->mlgPath == nullptr, c->mlgPathLength == 0) << what;
        EXPECT_EQ(c->strings == nullptr, c->stringCount == 0) << what;
        EXPECT_EQ(c->languages == nullptr, c->languageCount == 0) << what;
        // A kept table finds as many numbers as it counts, each with its
        // text ended by a zero behind its length.
        uint32_t found = 0;
        for (uint32_t n = 0; n <= kMaxTextNumber; ++n) {
            const StringEntry *e = FindStringEntry(c->strings, n);
            if (e == nullptr) continue;
            ++found;
            EXPECT_EQ(e->text[e->length], 0) << what << ": number " << n;
        }
        EXPECT_EQ(found, c->stringCount) << what;
    }

    TempDir dir_;
    Session session_;
    std::string ini_;
    std::string mlg_;
};

TEST_F(LookupFaultTest, SetMlgFileWithoutMemoryForgetsThePath) {
    ASSERT_EQ(session_.Text(9), "Größe");
    PlatFaultArm(kPlatFaultAlloc, 1);
    EXPECT_EQ(session_.UseMlg(dir_.Path("other.mlg")), 0);
    PlatFaultArm(kPlatFaultAlloc, 0);
    LanguageContext *c = Context();
    EXPECT_EQ(c->mlgPath, nullptr);
    EXPECT_EQ(c->mlgPathLength, 0);
    EXPECT_EQ(c->stringsStale, 1);
    // Every lookup tries to load, stops for want of a path, and the earlier
    // table answers.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(session_.Text(9), "Größe") << "lookup " << i;
        EXPECT_EQ(c->stringsStale, 1) << "lookup " << i;
    }
    // Naming the file again is a new path, so it loads.
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    EXPECT_EQ(session_.UseMlg(mlg_), 1);
    EXPECT_EQ(session_.Text(9), "Anders");
    EXPECT_EQ(c->stringsStale, 0);
}

// The narrow lookup converts straight from the table: with every allocation
// failing it still answers with the whole text, and it asked for no memory.
TEST_F(LookupFaultTest, AnsiLookupNeedsNoMemory) {
    ASSERT_EQ(session_.Text(9), "Größe");
    std::vector<char> buffer(16, kByteSentinel);
    PlatFaultArm(kPlatFaultAlloc, 1);
    EXPECT_EQ(GetLanguageStringA(session_.handle(), 9, buffer.data(), 16), 1);
    EXPECT_EQ(PlatFaultCalls(kPlatFaultAlloc), 0u) << "the narrow lookup obtained memory";
    PlatFaultArm(kPlatFaultAlloc, 0);
    EXPECT_EQ(qvrtest::Hex(std::string(buffer.data(), 6)), "47 72 F6 DF 65 00");
    for (size_t i = 6; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kByteSentinel) << "byte " << i;
}

TEST_F(LookupFaultTest, LookupsOfALoadedTableObtainNoMemory) {
    ASSERT_EQ(session_.Text(9), "Größe");
    PlatFaultArm(kPlatFaultAlloc, UINT32_MAX);  // count only
    QvrWChar wide[16];
    for (uint32_t n : {3u, 7u, 9u, 8u}) GetLanguageStringW(session_.handle(), n, wide, 15);
    EXPECT_EQ(PlatFaultCalls(kPlatFaultAlloc), 0u) << "the wide lookup obtained memory";
    char ansi[16];
    for (int32_t size : {16, 3, 0}) EXPECT_EQ(GetLanguageStringA(session_.handle(), 9, ansi, size), 1);
    EXPECT_EQ(PlatFaultCalls(kPlatFaultAlloc), 0u) << "the narrow lookup obtained memory";
    PlatFaultArm(kPlatFaultAlloc, 0);
}

// Only a stale mark of exactly 1 makes a lookup load.
TEST_F(LookupFaultTest, StaleMarkCountsOnlyWhenItHoldsOne) {
    ASSERT_EQ(session_.Text(9), "Größe");
    qvrtest::WriteFile(mlg_, qvrtest::ChangedExampleMlg());
    for (int32_t mark : {2, -1, 0x100}) {
        Context()->stringsStale = mark;
        EXPECT_EQ(session_.Text(9), "Größe") << "stringsStale " << mark << " made the lookup load";
        EXPECT_EQ(Context()->stringsStale, mark);
    }
    Context()->stringsStale = 1;
    EXPECT_EQ(session_.Text(9), "Anders");
    EXPECT_EQ(Context()->stringsStale, 0);
}

// The N-th allocation along a host's road fails, for N = 1, 2, ... until the
// road makes fewer than N. Each call answers as documented for its failure,
// the context stays consistent, and once memory is back the road works again.
// Leaks show in the sanitizer build.
TEST_F(LookupFaultTest, AllocationFailureAnywhereAlongTheRoad) {
    bool reachedEnd = false;
    for (uint32_t n = 1; n < 200 && !reachedEnd; ++n) {
        const std::string what = "allocation " + std::to_string(n) + " failing";
        qvrtest::WriteFile(ini_, qvrtest::ini::ExampleIni());
        ASSERT_EQ(session_.UseIni(ini_), 1) << what;  // forgets the MLG path and the table
        PlatFaultArm(kPlatFaultAlloc, n);
        const int32_t named = session_.UseMlg(mlg_);
        const std::string before = session_.Text(9);
        char ansi[16];
        std::fill(ansi, ansi + 16, kByteSentinel);
        const int32_t ansiResult = GetLanguageStringA(session_.handle(), 9, ansi, 16);
        const int32_t chosen = SetActiveLanguage(session_.handle(), 1033);
        const std::string after = session_.Text(7);
        reachedEnd = PlatFaultCalls(kPlatFaultAlloc) < n;
        PlatFaultArm(kPlatFaultAlloc, 0);

        ExpectConsistent(what);
        EXPECT_EQ(chosen, 1) << what << ": choosing a language needs no memory of the road";
        // A text is right or absent, or after a load that failed before the
        // contents, the text of the table loaded before ("Nein" of position 1).
        EXPECT_TRUE(before == "Größe" || before == "<0>") << what << ": " << before;
        EXPECT_TRUE(after == "No" || after == "<0>" || after == "Nein") << what << ": " << after;
        if (ansiResult == 1) {
            EXPECT_EQ(std::string(ansi), "Gr\xF6\xDF" "e") << what;
        } else {
            for (char b : ansi) EXPECT_EQ(b, kByteSentinel) << what << ": a failed ANSI lookup wrote";
        }
        if (reachedEnd) {
            EXPECT_EQ(named, 1) << what;
            EXPECT_EQ(before, "Größe") << what;
            EXPECT_EQ(ansiResult, 1) << what;
            EXPECT_EQ(after, "No") << what;
        }
        // With memory back, naming the file again brings the road back.
        qvrtest::WriteFile(mlg_, qvrtest::ExampleMlg());
        EXPECT_EQ(session_.UseMlg(mlg_), 1) << what;
        EXPECT_EQ(session_.Text(7), "No") << what;
    }
    EXPECT_TRUE(reachedEnd) << "the road kept meeting failures";
}

}  // namespace
