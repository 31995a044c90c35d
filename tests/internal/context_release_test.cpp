// The context record's own operations: ReleaseContext, FreeStringTable and the
// choice of how the MLG file is opened. Blocks freed twice or left behind
// show up under the address sanitizer's leak check.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/context.h"
#include "platform/platform.h"
#include "string_table_fixture.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::WString;

QvrWChar *GlobalText(const WString &text) {
    auto *block = static_cast<QvrWChar *>(PlatGlobalAlloc((text.size() + 1) * sizeof(QvrWChar)));
    EXPECT_NE(block, nullptr);
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(QvrWChar));
    return block;
}

// A context owning a list of three languages (the last without a name, as a
// load that stopped half way leaves it), an MLG path and a table of four texts.
void FillContext(LanguageContext *context) {
    context->languageCount = 3;
    context->languages = static_cast<LanguageEntry *>(PlatGlobalAlloc(3 * sizeof(LanguageEntry)));
    ASSERT_NE(context->languages, nullptr);
    context->languages[0] = {GlobalText(W("English")), 1033, 1252};
    context->languages[1] = {GlobalText(W("Deutsch")), 1031, 1252};
    context->languages[2] = {nullptr, 7, 0};
    context->mlgPath = GlobalText(W("texts.mlg"));
    context->mlgPathLength = 9;
    // Two texts behind the table, two in a further chunk, on two pages.
    const auto table = qvrtest::MakeStringTable({{10, W("text")}, {11, W("text")}, {300, W("text")}, {301, W("text")}}, 2);
    ASSERT_NE(table.first, nullptr);
    context->strings = table.first;
    context->stringCount = table.second;
}

void ExpectOwnsNothing(const LanguageContext &c) {
    EXPECT_EQ(c.languageCount, 0);
    EXPECT_EQ(c.languages, nullptr);
    EXPECT_EQ(c.mlgPathLength, 0);
    EXPECT_EQ(c.mlgPath, nullptr);
    EXPECT_EQ(c.stringCount, 0u);
    EXPECT_EQ(c.strings, nullptr);
    EXPECT_EQ(c.languagesLoaded, 0);
}

TEST(ReleaseContext, NullContextIsAccepted) { ReleaseContext(nullptr); }

TEST(ReleaseContext, EmptyContextKeepsPositionsAndFlags) {
    LanguageContext context{};
    context.activeIndex = 5;
    context.previousIndex = -6;
    context.stringsStale = 1;
    context.useWideFileOpen = 1;
    context.languagesLoaded = 1;
    ReleaseContext(&context);
    ExpectOwnsNothing(context);
    EXPECT_EQ(context.activeIndex, 5);
    EXPECT_EQ(context.previousIndex, -6);
    EXPECT_EQ(context.stringsStale, 1);
    EXPECT_EQ(context.useWideFileOpen, 1);
}

TEST(ReleaseContext, FullContextFreesEverythingItOwns) {
    // From the local heap, as a handle's context is.
    auto *context = static_cast<LanguageContext *>(PlatLocalAlloc(sizeof(LanguageContext)));
    ASSERT_NE(context, nullptr);
    FillContext(context);
    context->activeIndex = 1;
    context->previousIndex = 0;
    context->stringsStale = 0;
    context->useWideFileOpen = 1;
    context->languagesLoaded = 1;

    ReleaseContext(context);
    ExpectOwnsNothing(*context);
    EXPECT_EQ(context->activeIndex, 1);
    EXPECT_EQ(context->previousIndex, 0);
    EXPECT_EQ(context->stringsStale, 0);
    EXPECT_EQ(context->useWideFileOpen, 1);

    // Releasing again is harmless: nothing is freed twice.
    ReleaseContext(context);
    ExpectOwnsNothing(*context);
    PlatLocalFree(context);
}

TEST(FreeStringTable, TableOfALoadThatStoppedHalfWayIsFreed) {
    // Pages of its own for some numbers, no further chunk yet, and no entry
    // filled: where the load stopped, nothing has to be freed one by one.
    auto *table = static_cast<StringTable *>(PlatGlobalAllocUnfilled(sizeof(StringTable) + 64));
    ASSERT_NE(table, nullptr);
    for (const StringEntry *&page : table->pages) page = kEmptyStringPage;
    table->chunks = nullptr;
    table->pages[3] = static_cast<const StringEntry *>(PlatGlobalAlloc(kStringPageSlots * sizeof(StringEntry)));
    table->pages[200] = static_cast<const StringEntry *>(PlatGlobalAlloc(kStringPageSlots * sizeof(StringEntry)));
    FreeStringTable(table);
}

TEST(FreeStringTable, NullTableIsAccepted) { FreeStringTable(nullptr); }

TEST(FreeStringTable, TablesWithTextsInEveryKindOfMemoryAreFreed) {
    const std::vector<qvrtest::TableText> texts = {{0, W("a")}, {65535, W("bb")}, {7, W("")}, {7, W("again")}};
    for (size_t inChunk : {size_t(0), size_t(2), texts.size()}) FreeStringTable(qvrtest::MakeStringTable(texts, inChunk).first);
}

// The version rule behind the platform's answer is the Win32 layer's
// (tests/win32/platform_layer_test.cpp).
TEST(DetectWideFileOpen, SetsTheFlagByThePlatformsAnswer) {
    const bool wide = PlatWideFileOpen() == 1;
    // A value other than 0 or 1 shows whether the flag was left alone.
    LanguageContext context{};
    context.useWideFileOpen = 7;
    DetectWideFileOpen(&context);
    EXPECT_EQ(context.useWideFileOpen, wide ? 1 : 7) << "the platform answers " << PlatWideFileOpen();
    context.useWideFileOpen = 1;
    DetectWideFileOpen(&context);
    EXPECT_EQ(context.useWideFileOpen, 1);
}

}  // namespace
