// LoadStringTable on contexts filled by the test: the example file, a table of
// files with one defect each, sorting, text decoding, the opening phase (both
// file routes, sizes, faults) and the allocation fault loop.
//
// Every failing load is checked for its class:
//   kept     opening failure: the previous table (same pointer, same count)
//            and stringsStale as they were
//   emptied  content failure: strings null, stringCount 0, stringsStale as it was
//   loaded   the result 1, the expected entries, stringsStale 0
// stringsStale is primed with a value that is neither 0 nor 1 before a load,
// so that any write to it on a failing path shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/context.h"
#include "mlg_fixtures.h"
#include "mlg_reader.h"
#include "platform/platform.h"
#include "strings/mlg_format.h"
#include "strings/mlg_loader.h"
#include "test_support.h"

using namespace qvrcore;

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using qvrtest::Rec;
using qvrtest::TempDir;
using qvrtest::U16;
using qvrtest::Wide;
using qvrtest::WString;

constexpr int32_t kStaleSentinel = 0x5A;

#if defined(_WIN32)
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

struct Entry {
    uint32_t id;
    uint32_t aux;
    std::u16string text;
    bool operator==(const Entry &o) const { return id == o.id && aux == o.aux && text == o.text; }
};

std::string Describe(const std::vector<Entry> &entries) {
    std::string out;
    for (const Entry &e : entries) {
        WString w(e.text.begin(), e.text.end());
        out += "(" + std::to_string(e.id) + ", aux " + std::to_string(e.aux) + ", \"" + qvrtest::ToUtf8(w) + "\") ";
    }
    return out.empty() ? "(none)" : out;
}

const std::vector<Entry> kExample0 = {{3, 258, u"Yes"}, {7, 0, u"No"}};
const std::vector<Entry> kExample1 = {{3, 0, u"Ja"}, {7, 0, u"Nein"}, {9, 0, U16("Größe")}};

// A zero-filled context owned by the test; ReleaseContext frees what it owns.
class TestContext {
  public:
    TestContext() { std::memset(&context_, 0, sizeof context_); }
    ~TestContext() { ReleaseContext(&context_); }
    TestContext(const TestContext &) = delete;
    TestContext &operator=(const TestContext &) = delete;

    LanguageContext *operator->() { return &context_; }
    LanguageContext *get() { return &context_; }

    // Records `path` the way SetMLGFile does: a global-heap copy and its length.
    void SetPath(const WString &path) {
        ClearPath();
        auto *copy = static_cast<QvrWChar *>(PlatGlobalAlloc((path.size() + 1) * sizeof(QvrWChar)));
        ASSERT_NE(copy, nullptr);
        std::copy(path.begin(), path.end(), copy);
        copy[path.size()] = 0;
        context_.mlgPath = copy;
        context_.mlgPathLength = static_cast<int32_t>(path.size());
    }
    void SetPath(const std::string &utf8) { SetPath(Wide(utf8)); }
    void ClearPath() {
        PlatGlobalFree(context_.mlgPath);
        context_.mlgPath = nullptr;
        context_.mlgPathLength = 0;
    }

    // The texts the table finds, by number, each read up to its first zero
    // code unit. Every entry's length must be that text's length (the
    // lookups copy by it), and the count the numbers found.
    std::vector<Entry> Entries() const {
        std::vector<Entry> out;
        for (uint32_t n = 0; n <= kMaxTextNumber; ++n) {
            const StringEntry *e = FindStringEntry(context_.strings, n);
            if (e == nullptr) continue;
            const QvrWChar *units = e->text;
            std::u16string text;
            for (size_t k = 0; units[k] != 0; ++k) text.push_back(static_cast<char16_t>(units[k]));
            EXPECT_EQ(e->length, text.size()) << "number " << n << ": length";
            out.push_back({n, e->aux, text});
        }
        EXPECT_EQ(out.size(), context_.stringCount) << "the count of numbers found";
        EXPECT_EQ(FindStringEntry(context_.strings, kMaxTextNumber + 1), nullptr);
        return out;
    }

  private:
    LanguageContext context_;
};

enum class Outcome { kKept, kEmptied, kLoaded };

const char *OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::kKept: return "kept";
        case Outcome::kEmptied: return "emptied";
        case Outcome::kLoaded: return "loaded";
    }
    return "?";
}

// Loads the example's position 0 from its own file into `context`, so that a
// later failing load shows whether it kept or dropped that table.
void LoadPreviousTable(TestContext &context, const TempDir &dir) {
    const std::string path = dir.Path("previous.mlg");
    qvrtest::WriteFile(path, qvrtest::ExampleMlg());
    context.SetPath(path);
    context->activeIndex = 0;
    context->useWideFileOpen = 1;
    ASSERT_EQ(LoadStringTable(context.get()), 1);
    ASSERT_EQ(context.Entries(), kExample0);
}

// What nearly every test starts from, made in one step: the MLG file written
// (File) or only named (Path), a context that holds the table of an earlier
// load (LoadPreviousTable; Fresh leaves it out), the file named and the
// position active.
class LoadFixture {
  public:
    explicit LoadFixture(const TempDir &dir) : dir_(dir) {}
    // `bytes` written as dir/`name`, the file to load.
    LoadFixture &File(const std::string &name, const std::vector<uint8_t> &bytes) {
        qvrtest::WriteFile(dir_.Path(name), bytes);
        path_ = Wide(dir_.Path(name));
        return *this;
    }
    // A file named as it is (written already, or never).
    LoadFixture &Path(const std::string &path) { return Path(Wide(path)); }
    LoadFixture &Path(const WString &path) {
        path_ = path;
        return *this;
    }
    LoadFixture &Position(int32_t position) {
        position_ = position;
        return *this;
    }
    // No earlier table; the wide route.
    LoadFixture &Fresh() {
        fresh_ = true;
        return *this;
    }
    void Into(TestContext &context) const {
        if (fresh_) context->useWideFileOpen = 1;
        else LoadPreviousTable(context, dir_);
        if (!path_.empty()) context.SetPath(path_);
        context->activeIndex = position_;
    }

  private:
    const TempDir &dir_;
    WString path_;
    int32_t position_ = 0;
    bool fresh_ = false;
};

// Runs LoadStringTable on `context`, which holds the previous table, and checks
// the outcome class. `what` names the case in every message.
void LoadAndExpect(TestContext &context, Outcome outcome, const std::vector<Entry> &entries,
                   const std::string &what) {
    StringTable *const previous = context->strings;
    const uint32_t previousCount = context->stringCount;
    const std::vector<Entry> previousEntries = context.Entries();
    context->stringsStale = kStaleSentinel;

    const int result = LoadStringTable(context.get());

    switch (outcome) {
        case Outcome::kKept:
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(context->strings, previous) << what;
            EXPECT_EQ(context->stringCount, previousCount) << what;
            EXPECT_EQ(context.Entries(), previousEntries) << what;
            EXPECT_EQ(context->stringsStale, kStaleSentinel) << what;
            break;
        case Outcome::kEmptied:
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(context->strings, nullptr) << what;
            EXPECT_EQ(context->stringCount, 0u) << what;
            EXPECT_EQ(context->stringsStale, kStaleSentinel) << what;
            break;
        case Outcome::kLoaded:
            EXPECT_EQ(result, 1) << what;
            EXPECT_EQ(context->stringsStale, 0) << what;
            EXPECT_EQ(context.Entries(), entries) << what << ": got " << Describe(context.Entries());
            EXPECT_EQ(context->strings == nullptr, context->stringCount == 0) << what;
            break;
    }
}

// A load of `context` (which holds the previous table) with the n-th call of
// `kind` failing; `hit` says whether the load got as far as that call.
struct FaultedLoad {
    int result;
    bool hit;
    StringTable *previous;  // the table before the load
};
FaultedLoad LoadWithFault(TestContext &context, PlatFault kind, uint32_t n) {
    FaultedLoad load;
    load.previous = context->strings;
    context->stringsStale = kStaleSentinel;
    PlatFaultArm(kind, n);
    load.result = LoadStringTable(context.get());
    load.hit = PlatFaultCalls(kind) >= n;
    PlatFaultArm(kind, 0);
    return load;
}

// ---- The example file -------------------------------------------------------

TEST(MlgExample, WriterProducesTheNinetyByteExample) {
    // The bytes written out by hand in the fixtures, against the writer.
    const std::vector<uint8_t> expected = qvrtest::ExampleBytes();
    const std::vector<uint8_t> bytes = qvrtest::ExampleMlg();
    ASSERT_EQ(bytes.size(), 90u);
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(MlgExample, LoadsEachPositionOrFailsAtTheBound) {
    struct Case {
        int32_t position;
        Outcome outcome;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {0, Outcome::kLoaded, kExample0},
        {1, Outcome::kLoaded, kExample1},
        {2, Outcome::kEmptied, {}},
        {-1, Outcome::kEmptied, {}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        TestContext context;
        LoadFixture(dir).File("example.mlg", qvrtest::ExampleMlg()).Position(c.position).Into(context);
        LoadAndExpect(context, c.outcome, c.entries, "position " + std::to_string(c.position));
    }
}

// ---- Contents: one defect (or one harmless oddity) per case ------------------

struct ContentCase {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t position;
    Outcome outcome;
    std::vector<Entry> entries;
};

std::vector<uint8_t> Example(const std::function<void(std::vector<mlgw::MlgBlock> &, mlgw::MlgWriteOptions &)> &edit) {
    std::vector<mlgw::MlgBlock> blocks = qvrtest::ExampleBlocks();
    mlgw::MlgWriteOptions options;
    edit(blocks, options);
    return mlgw::WriteMlg(blocks, options);
}

// A file with one block at position 0 holding `records`, its count written as
// `count` (default: the number of records), followed by `trailer`.
std::vector<uint8_t> OneBlock(const std::vector<mlgw::MlgRecord> &records, std::optional<uint32_t> count = {},
                              std::vector<uint8_t> trailer = {}) {
    std::vector<mlgw::MlgBlock> blocks(1);
    blocks[0].records = records;
    blocks[0].count = count;
    mlgw::MlgWriteOptions options;
    options.trailer = std::move(trailer);
    return mlgw::WriteMlg(blocks, options);
}

std::vector<ContentCase> ContentCases() {
    std::vector<ContentCase> cases;
    const std::vector<uint8_t> example = qvrtest::ExampleMlg();
    auto patched = [&](size_t offset, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = example;
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };

    cases.push_back({"magic XV", patched(0, {'X', 'V'}), 1, Outcome::kEmptied, {}});
    cases.push_back({"magic in small letters", patched(0, {'q', 'v'}), 1, Outcome::kEmptied, {}});
    cases.push_back({"magic letters swapped", patched(0, {'V', 'Q'}), 1, Outcome::kEmptied, {}});
    cases.push_back({"bytes 2 to 5 all ones", patched(2, {0xFF, 0xFF, 0xFF, 0xFF}), 1, Outcome::kLoaded, kExample1});
    cases.push_back({"bytes 2 to 5 letters", patched(2, {'A', 'B', 'C', 'D'}), 0, Outcome::kLoaded, kExample0});

    cases.push_back({"position above the bound", example, 2, Outcome::kEmptied, {}});
    cases.push_back({"bound 0, position 1",
                     Example([](auto &, auto &o) { o.bound = 0; }), 1, Outcome::kEmptied, {}});
    cases.push_back({"bound 65535, position 65536",
                     Example([](auto &, auto &o) { o.bound = 65535; }), 65536, Outcome::kEmptied, {}});
    cases.push_back({"bound above the blocks present",
                     Example([](auto &, auto &o) { o.bound = 9; }), 1, Outcome::kLoaded, kExample1});
    {
        std::vector<mlgw::MlgBlock> blocks = qvrtest::ExampleBlocks();
        mlgw::MlgBlock third;
        third.records = {Rec(1, "third")};
        blocks.push_back(third);
        cases.push_back({"position equal to the bound", mlgw::WriteMlg(blocks), 2, Outcome::kLoaded,
                         {{1, 0, u"third"}}});
    }

    cases.push_back({"block language differs from the position",
                     Example([](auto &b, auto &) { b[1].language = 0; }), 1, Outcome::kEmptied, {}});
    cases.push_back({"offset of position 1 names the block of position 0",
                     Example([](auto &, auto &o) { o.offsets = {std::nullopt, 16u}; }), 1, Outcome::kEmptied, {}});
    cases.push_back({"another block's language is wrong",
                     Example([](auto &b, auto &) { b[0].language = 5; }), 1, Outcome::kLoaded, kExample1});
    cases.push_back({"another offset table entry points past the end",
                     Example([](auto &, auto &o) { o.offsets = {0xFFFFFFFFu}; }), 1, Outcome::kLoaded, kExample1});
    {
        // The block of position 1 first in the file, that of position 0 second.
        std::vector<mlgw::MlgBlock> blocks = qvrtest::ExampleBlocks();
        std::swap(blocks[0], blocks[1]);
        blocks[0].language = 1;
        blocks[1].language = 0;
        mlgw::MlgLayout layout;
        std::vector<uint8_t> b = mlgw::WriteMlg(blocks, {}, &layout);
        mlgw::PutU32BE(b, 8, layout.blockOffsets[1]);
        mlgw::PutU32BE(b, 12, layout.blockOffsets[0]);
        cases.push_back({"blocks stored in reverse order", b, 1, Outcome::kLoaded, kExample1});
        cases.push_back({"blocks stored in reverse order, position 0", b, 0, Outcome::kLoaded, kExample0});
    }
    cases.push_back({"gap between the table and the blocks",
                     Example([](auto &, auto &o) { o.gap = 10; }), 1, Outcome::kLoaded, kExample1});
    // Texts at odd offsets of the file still lie aligned in memory.
    cases.push_back({"blocks at odd offsets", Example([](auto &, auto &o) { o.gap = 1; }), 1, Outcome::kLoaded,
                     kExample1});
    cases.push_back({"blocks at odd offsets, position 0", Example([](auto &, auto &o) { o.gap = 1; }), 0,
                     Outcome::kLoaded, kExample0});
    cases.push_back({"bytes behind the last block",
                     Example([](auto &, auto &o) { o.trailer = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }), 0,
                     Outcome::kLoaded, kExample0});

    cases.push_back({"block offset far past the end",
                     Example([](auto &, auto &o) { o.offsets = {std::nullopt, 0xFFFFFFFFu}; }), 1,
                     Outcome::kEmptied, {}});
    cases.push_back({"block offset at the end of the file",
                     Example([](auto &, auto &o) { o.offsets = {std::nullopt, 90u}; }), 1, Outcome::kEmptied, {}});
    {
        std::vector<uint8_t> b = OneBlock({});  // 18 bytes: the block header ends the file
        cases.push_back({"text count 0", b, 0, Outcome::kLoaded, {}});
        b.pop_back();
        cases.push_back({"block header cut short by one byte", b, 0, Outcome::kEmptied, {}});
    }
    cases.push_back({"bound 65535, position 65535, its table entry past the end",
                     Example([](auto &, auto &o) { o.bound = 65535; }), 65535, Outcome::kEmptied, {}});
    cases.push_back({"offset table entry cut short",
                     {'Q', 'V', 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, Outcome::kEmptied, {}});
    cases.push_back({"record header cut short", OneBlock({Rec(1, "A")}, 2u, {0, 0, 0, 0}), 0, Outcome::kEmptied, {}});
    {
        std::vector<mlgw::MlgBlock> blocks = qvrtest::ExampleBlocks();
        blocks[1].records[2].length = 6;  // "Größe" has 5 code units
        cases.push_back({"last text runs past the end", mlgw::WriteMlg(blocks), 1, Outcome::kEmptied, {}});
        blocks[1].records[2].length = 4;  // one unit short: the last two bytes are left over
        cases.push_back({"last text shorter than its bytes", mlgw::WriteMlg(blocks), 1, Outcome::kLoaded,
                         {{3, 0, u"Ja"}, {7, 0, u"Nein"}, {9, 0, U16("Größ")}}});
    }
    cases.push_back({"text count 4294967295",
                     Example([](auto &b, auto &) { b[1].count = 0xFFFFFFFFu; }), 1, Outcome::kEmptied, {}});
    {
        // Three records of empty text: 18 bytes behind the block header, room
        // for exactly three record headers.
        const std::vector<mlgw::MlgRecord> empties = {Rec(1, ""), Rec(2, ""), Rec(3, "")};
        cases.push_back({"text count exactly what fits", OneBlock(empties), 0, Outcome::kLoaded,
                         {{1, 0, u""}, {2, 0, u""}, {3, 0, u""}}});
        cases.push_back({"text count one more than fits", OneBlock(empties, 4u), 0, Outcome::kEmptied, {}});
    }

    cases.push_back({"empty file", {}, 0, Outcome::kEmptied, {}});
    for (size_t n = 2; n <= 7; ++n) {
        std::vector<uint8_t> b(n, 0);
        b[0] = 'Q';
        b[1] = 'V';
        cases.push_back({"file of " + std::to_string(n) + " bytes starting with QV", b, 0, Outcome::kEmptied, {}});
    }
    cases.push_back({"file of 8 bytes: header without offset table",
                     {'Q', 'V', 0, 0, 0, 0, 0, 0}, 0, Outcome::kEmptied, {}});
    return cases;
}

// Each case through the loader, and through mlgwriter's reader, by whose
// verdict mlgtool's check says whether a block loads: both must agree.
TEST(MlgContents, EachCaseEndsInItsOutcome) {
    TempDir dir;
    for (const ContentCase &c : ContentCases()) {
        TestContext context;
        LoadFixture(dir).File("case.mlg", c.bytes).Position(c.position).Into(context);
        LoadAndExpect(context, c.outcome, c.entries, c.name + " (expected " + OutcomeName(c.outcome) + ")");

        const mlgw::MlgImage image = mlgw::ParseMlg(c.bytes);
        const bool toolLoads = c.position >= 0 && size_t(c.position) < image.blocks.size() &&
                               image.blocks[size_t(c.position)].loads;
        EXPECT_EQ(toolLoads, c.outcome == Outcome::kLoaded) << c.name << ": mlgwriter's reader disagrees";
        if (toolLoads) {
            EXPECT_EQ(image.blocks[size_t(c.position)].records.size(), c.entries.size()) << c.name;
        }
    }
}

// A text count that the file cannot describe is refused before the array is
// obtained: the only allocation of such a load is the read window.
TEST(MlgContents, ImpossibleCountIsRefusedBeforeTheArray) {
    const std::vector<mlgw::MlgRecord> empties = {Rec(1, ""), Rec(2, ""), Rec(3, "")};
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"count 4294967295", OneBlock(empties, 0xFFFFFFFFu)},
        {"count 2147483647", OneBlock(empties, 0x7FFFFFFFu)},
        {"count one more than fits", OneBlock(empties, 4u)},
        {"count 1 in a bare block header", OneBlock({}, 1u)},
    };
    TempDir dir;
    for (const Case &c : cases) {
        TestContext context;
        LoadFixture(dir).File("count.mlg", c.bytes).Into(context);
        PlatFaultArm(kPlatFaultAlloc, UINT32_MAX);  // count only
        LoadAndExpect(context, Outcome::kEmptied, {}, c.name);
        EXPECT_EQ(PlatFaultCalls(kPlatFaultAlloc), 1u) << c.name << ": memory was obtained beyond the read window";
        PlatFaultArm(kPlatFaultAlloc, 0);
    }
}

// A load that fails on the contents after some texts were obtained frees them
// (the leak check of the sanitizer build sees it) and leaves no table.
TEST(MlgContents, FailureAfterTextsWereObtainedLeavesNoTable) {
    TempDir dir;
    std::vector<mlgw::MlgBlock> blocks(1);
    for (uint16_t n = 0; n < 20; ++n) blocks[0].records.push_back(Rec(n, "text " + std::to_string(n)));
    blocks[0].records.back().length = 200;  // the last text runs past the end
    TestContext context;
    LoadFixture(dir).File("late.mlg", mlgw::WriteMlg(blocks)).Into(context);
    LoadAndExpect(context, Outcome::kEmptied, {}, "defect in the last of 20 records");
}

// ---- Order and decoding -------------------------------------------------------

TEST(MlgOrder, NumbersAreSortedAscendingAsUnsigned) {
    // Descending, with numbers on both sides of 0x8000 so that a signed 16-bit
    // comparison would put them in another order, and aux values zero-extended.
    std::vector<mlgw::MlgBlock> blocks(1);
    const uint16_t numbers[] = {65535, 40000, 32768, 32767, 9, 1, 0};
    for (uint16_t n : numbers) blocks[0].records.push_back(Rec(n, "n" + std::to_string(n), static_cast<uint16_t>(65535 - n)));
    std::vector<Entry> expected;
    for (int i = 6; i >= 0; --i) {
        const uint16_t n = numbers[i];
        expected.push_back({n, static_cast<uint32_t>(65535 - n), U16("n" + std::to_string(n))});
    }
    TempDir dir;
    TestContext context;
    LoadFixture(dir).File("desc.mlg", mlgw::WriteMlg(blocks)).Into(context);
    LoadAndExpect(context, Outcome::kLoaded, expected, "descending numbers");
}

TEST(MlgOrder, ShuffledNumbersComeOutSortedWithTheirTexts) {
    std::vector<uint16_t> numbers;
    for (uint32_t i = 0; i < 300; ++i) numbers.push_back(static_cast<uint16_t>((i * 40503u) & 0xFFFF));
    std::vector<mlgw::MlgBlock> blocks(1);
    for (uint16_t n : numbers) blocks[0].records.push_back(Rec(n, "t" + std::to_string(n)));
    std::sort(numbers.begin(), numbers.end());
    std::vector<Entry> expected;
    for (uint16_t n : numbers) expected.push_back({n, 0, U16("t" + std::to_string(n))});

    TempDir dir;
    TestContext context;
    LoadFixture(dir).File("shuffled.mlg", mlgw::WriteMlg(blocks)).Into(context);
    LoadAndExpect(context, Outcome::kLoaded, expected, "300 shuffled numbers");
}

TEST(MlgText, CodeUnitsAreLittleEndianAndEndWithOneZero) {
    struct Case {
        const char *name;
        std::u16string text;
        std::vector<uint8_t> fileBytes;
    };
    const Case cases[] = {
        {"empty text", u"", {}},
        {"U+00E4 U+20AC", u"\u00E4\u20AC", {0xE4, 0x00, 0xAC, 0x20}},
        {"zero code unit inside", std::u16string(u"A\0B", 3), {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}},
        {"surrogate pair kept as two units", u"\U0001F600", {0x3D, 0xD8, 0x00, 0xDE}},
        {"unpaired surrogate kept", std::u16string(1, char16_t(0xDC00)), {0x00, 0xDC}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        std::vector<mlgw::MlgBlock> blocks(1);
        mlgw::MlgRecord r;
        r.number = 4;
        r.text = c.text;
        blocks[0].records = {r};
        mlgw::MlgLayout layout;
        const std::vector<uint8_t> bytes = mlgw::WriteMlg(blocks, {}, &layout);
        const size_t textAt = layout.recordOffsets[0][0] + 6;
        ASSERT_EQ(bytes.size(), textAt + c.fileBytes.size()) << c.name;
        EXPECT_TRUE(std::equal(c.fileBytes.begin(), c.fileBytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(textAt)))
            << c.name << ": the file's text bytes";

        TestContext context;
        LoadFixture(dir).File("text.mlg", bytes).Fresh().Into(context);
        ASSERT_EQ(LoadStringTable(context.get()), 1) << c.name;
        ASSERT_EQ(context->stringCount, 1u) << c.name;
        const StringEntry *entry = FindStringEntry(context->strings, 4);
        ASSERT_NE(entry, nullptr) << c.name << ": an empty text is still found";
        const QvrWChar *text = entry->text;
        // All L units as stored, then the one zero the loader adds.
        for (size_t k = 0; k < c.text.size(); ++k)
            EXPECT_EQ(static_cast<uint16_t>(text[k]), static_cast<uint16_t>(c.text[k])) << c.name << ", unit " << k;
        EXPECT_EQ(text[c.text.size()], 0) << c.name << ": terminator";
    }
}

// ---- Reading the block through the window ---------------------------------------

// `count` records numbered from `first` with texts of 0 to 150 units, so that
// record headers and texts cross the edges of the read window at every phase.
std::vector<mlgw::MlgRecord> ManyRecords(uint16_t first, size_t count) {
    std::vector<mlgw::MlgRecord> records;
    for (size_t i = 0; i < count; ++i) {
        mlgw::MlgRecord r;
        r.number = static_cast<uint16_t>(first + i);
        r.aux = static_cast<uint16_t>(i * 7);
        const size_t length = (i * 37) % 151;
        for (size_t k = 0; k < length; ++k) r.text.push_back(static_cast<char16_t>(0x41 + (i + k) % 0x3000));
        records.push_back(std::move(r));
    }
    return records;
}

mlgw::MlgRecord LongRecord(uint16_t number, size_t units, size_t zeroAt = SIZE_MAX) {
    mlgw::MlgRecord r;
    r.number = number;
    for (size_t k = 0; k < units; ++k) r.text.push_back(static_cast<char16_t>(k == zeroAt ? 0 : 0x100 + k % 0xD000));
    return r;
}

// What a load of `records` must give: sorted by number (all distinct here),
// each text up to its first zero unit.
std::vector<Entry> Expected(std::vector<mlgw::MlgRecord> records) {
    std::sort(records.begin(), records.end(),
              [](const mlgw::MlgRecord &a, const mlgw::MlgRecord &b) { return a.number < b.number; });
    std::vector<Entry> out;
    for (const mlgw::MlgRecord &r : records) out.push_back({r.number, r.aux, r.text.substr(0, r.text.find(u'\0'))});
    return out;
}

// Of several records with one number, the first in the file is found: what
// a stable sort of the records by number and a search for the first of equal
// numbers gives. Also when the later ones lie in another text chunk.
TEST(MlgOrder, DuplicateNumbersFindTheFirstRecordInTheFile) {
    std::vector<mlgw::MlgRecord> records = {Rec(5, "a", 1), Rec(3, "b", 2), Rec(5, "c", 3), Rec(1, "d", 4),
                                            Rec(5, "e", 5)};
    const std::vector<Entry> expected = {{1, 4, u"d"}, {3, 2, u"b"}, {5, 1, u"a"}};
    std::vector<mlgw::MlgRecord> spread = records;
    spread.push_back(LongRecord(3, kMlgReadWindow / kMlgUnitSize));  // the rest lies in further chunks
    for (uint16_t n = 0; n < 2000; ++n) spread.push_back(Rec(n % 7, "later " + std::to_string(n), 9));
    std::vector<Entry> spreadExpected = expected;
    spreadExpected.insert(spreadExpected.begin(), {0, 9, u"later 0"});
    spreadExpected.insert(spreadExpected.begin() + 2, {2, 9, u"later 2"});
    spreadExpected.insert(spreadExpected.begin() + 4, {4, 9, u"later 4"});
    spreadExpected.push_back({6, 9, u"later 6"});
    struct Case {
        const char *name;
        std::vector<mlgw::MlgRecord> records;
        std::vector<Entry> expected;
    } cases[] = {{"five records", records, expected}, {"duplicates in later chunks", spread, spreadExpected}};
    TempDir dir;
    for (const Case &c : cases) {
        TestContext context;
        LoadFixture(dir).File("dup.mlg", mlgw::WriteMlg({{c.records}})).Into(context);
        LoadAndExpect(context, Outcome::kLoaded, c.expected, c.name);
    }
}

// The length a lookup copies is the text's length up to its first zero unit,
// found for every length and place of the zero, among units whose top or low
// bits are set (the neighbours a word-wise search could mistake for a zero).
TEST(MlgText, LengthEndsAtTheFirstZeroUnitWhereverItIs) {
    const char16_t neighbours[] = {0x8000, 0x0001, 0xFFFF, 0x7FFF, 0x0100, 0x00FF, u'a'};
    std::vector<mlgw::MlgRecord> records;
    for (size_t length : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 33}) {
        for (size_t zeroAt = 0; zeroAt <= length; ++zeroAt) {  // zeroAt == length: no zero
            mlgw::MlgRecord r;
            r.number = static_cast<uint16_t>(records.size());
            for (size_t k = 0; k < length; ++k)
                r.text.push_back(k == zeroAt ? 0 : neighbours[(k + length) % (sizeof neighbours / sizeof neighbours[0])]);
            if (zeroAt % 3 == 1 && zeroAt + 2 < length) r.text[zeroAt + 2] = 0;  // a second zero changes nothing
            records.push_back(std::move(r));
        }
    }
    TempDir dir;
    TestContext context;
    LoadFixture(dir).File("zeros.mlg", mlgw::WriteMlg({{records}})).Into(context);
    // Entries() checks every entry's length against its text up to the zero.
    LoadAndExpect(context, Outcome::kLoaded, Expected(records), "texts with a zero at every place");
}

TEST(MlgWindow, BlocksOfEverySizeLoadWholeWhereverTheyLie) {
    const size_t windowUnits = kMlgReadWindow / kMlgUnitSize;
    std::vector<mlgw::MlgRecord> longTexts = ManyRecords(1, 5);
    longTexts.push_back(LongRecord(100, windowUnits - 1));  // 2 bytes less than the window
    longTexts.push_back(LongRecord(101, windowUnits));      // exactly the window
    longTexts.push_back(LongRecord(102, windowUnits + 1));  // 2 bytes more: read into its own block
    longTexts.push_back(LongRecord(103, 65535, 40000));  // the longest text, a zero inside
    const std::vector<mlgw::MlgRecord> tail = ManyRecords(200, 3);
    longTexts.insert(longTexts.end(), tail.begin(), tail.end());

    struct Case {
        const char *name;
        std::vector<mlgw::MlgBlock> blocks;  // position 1 is loaded
        bool reversed;                       // the blocks stored last position first
    };
    const Case cases[] = {
        {"4000 short records", {{ManyRecords(1, 10)}, {ManyRecords(1, 4000)}, {ManyRecords(1, 10)}}, false},
        {"texts around the window's size", {{}, {longTexts}}, false},
        {"behind a block of 3000 records", {{ManyRecords(1, 3000)}, {longTexts}}, false},
        {"stored before a block of 3000 records", {{ManyRecords(1, 3000)}, {ManyRecords(1, 4000)}}, true},
    };
    TempDir dir;
    for (const Case &c : cases) {
        std::vector<mlgw::MlgBlock> blocks = c.blocks;
        std::vector<uint8_t> bytes;
        if (c.reversed) {
            std::swap(blocks[0], blocks[1]);
            blocks[0].language = 1;
            blocks[1].language = 0;
            mlgw::MlgLayout layout;
            bytes = mlgw::WriteMlg(blocks, {}, &layout);
            mlgw::PutU32BE(bytes, 8, layout.blockOffsets[1]);
            mlgw::PutU32BE(bytes, 12, layout.blockOffsets[0]);
        } else {
            bytes = mlgw::WriteMlg(blocks);
        }
        TestContext context;
        LoadFixture(dir).File("window.mlg", bytes).Position(1).Into(context);
        LoadAndExpect(context, Outcome::kLoaded, Expected(c.blocks[1].records), c.name);
    }
}

// The N-th read of a load comes up one byte short, as when the file shrinks
// while it is read, for N = 1, 2, ... until a load makes fewer than N reads:
// wherever it happens, the earlier table stays whole and stringsStale as it
// was; once the reads are whole again the block loads.
TEST(MlgWindow, ShortReadAtAnyPointKeepsTheEarlierTable) {
    std::vector<mlgw::MlgRecord> records = ManyRecords(1, 3000);
    records.insert(records.begin() + 1500, LongRecord(9000, 40000));
    TempDir dir;
    qvrtest::WriteFile(dir.Path("reads.mlg"), mlgw::WriteMlg({{ManyRecords(1, 50)}, {records}}));
    uint32_t n = 1;
    for (; n < 100; ++n) {
        TestContext context;
        LoadFixture(dir).Path(dir.Path("reads.mlg")).Position(1).Into(context);
        const FaultedLoad load = LoadWithFault(context, kPlatFaultFileRead, n);
        const std::string what = "read " + std::to_string(n) + " short";
        if (!load.hit) {
            EXPECT_EQ(load.result, 1) << what;
            EXPECT_EQ(context->stringsStale, 0) << what;
            EXPECT_EQ(context.Entries(), Expected(records)) << what;
            break;
        }
        EXPECT_EQ(load.result, 0) << what;
        EXPECT_EQ(context->strings, load.previous) << what;
        EXPECT_EQ(context.Entries(), kExample0) << what;
        EXPECT_EQ(context->stringsStale, kStaleSentinel) << what;
    }
    // A block of some 470 KB takes at least three reads: the file's start
    // and the further chunks; each of them was made to fail once.
    EXPECT_GT(n, 3u) << "the block was read in fewer reads than its size needs";
    EXPECT_LT(n, 100u) << "the load kept reading";
}

// ---- Opening phase --------------------------------------------------------------

TEST(MlgOpening, FailuresBeforeTheContentsKeepTheTable) {
    TempDir dir;
    struct Case {
        const char *name;
        std::function<void(TestContext &)> setup;
    };
    const Case cases[] = {
        {"no path", [](TestContext &c) { c.ClearPath(); }},
        {"missing file", [&](TestContext &c) { c.SetPath(dir.Path("absent.mlg")); }},
        {"a directory", [&](TestContext &c) { c.SetPath(dir.Root()); }},
        {"missing directory", [&](TestContext &c) { c.SetPath(dir.Path("nowhere") + kSeparator + "x.mlg"); }},
    };
    for (int wide = 0; wide <= 1; ++wide) {
        for (const Case &c : cases) {
            TestContext context;
            LoadFixture(dir).Position(1).Into(context);
            c.setup(context);
            context->useWideFileOpen = wide;
            LoadAndExpect(context, Outcome::kKept, {}, std::string(c.name) + (wide ? " (wide route)" : " (ANSI route)"));
        }
    }
}

// Makes a file of `size` bytes that are zero except for `pieces`, without
// writing the zeros (a sparse file where the file system has them).
void MakeSparseFile(const std::string &path, uint64_t size,
                    const std::vector<std::pair<uint64_t, std::vector<uint8_t>>> &pieces) {
#if defined(_WIN32)
    WString w = Wide(path);
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(w.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD ignored = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    for (const auto &piece : pieces) {
        at.QuadPart = static_cast<LONGLONG>(piece.first);
        ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h, piece.second.data(), static_cast<DWORD>(piece.second.size()), &written, nullptr));
        ASSERT_EQ(written, piece.second.size());
    }
    CloseHandle(h);
#else
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const auto &piece : pieces)
        ASSERT_EQ(pwrite(fd, piece.second.data(), piece.second.size(), static_cast<off_t>(piece.first)),
                  static_cast<ssize_t>(piece.second.size()));
    close(fd);
#endif
}

TEST(MlgOpening, FileOf512MiBIsRefusedAndOneByteLessIsRead) {
    TempDir dir;
    const uint64_t limit = uint64_t(1) << 29;
    {
        // A valid example at the start: only the size can refuse it.
        const std::vector<uint8_t> example = qvrtest::ExampleMlg();
        MakeSparseFile(dir.Path("huge.mlg"), limit, {{0, example}});
        if (::testing::Test::HasFatalFailure()) return;
        TestContext context;
        LoadFixture(dir).Path(dir.Path("huge.mlg")).Position(1).Into(context);
        LoadAndExpect(context, Outcome::kKept, {}, "file of exactly 512 MiB");
        qvrtest::RemoveFile(dir.Path("huge.mlg"));
    }
    {
        // 512 MiB - 1 bytes: the header at the start, the one block of
        // position 0 ending at the last byte, zeros in between. The block is
        // read from its far offset: one text, number 5, "Z".
        const uint64_t size = limit - 1;
        const uint64_t blockAt = size - 14;
        std::vector<uint8_t> header = {'Q', 'V', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        mlgw::PutU32BE(header, 8, static_cast<uint32_t>(blockAt));
        const std::vector<uint8_t> block = {0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 1, 'Z', 0};
        MakeSparseFile(dir.Path("almost.mlg"), size, {{0, header}, {blockAt, block}});
        if (::testing::Test::HasFatalFailure()) return;
        TestContext context;
        LoadFixture(dir).Path(dir.Path("almost.mlg")).Into(context);
        LoadAndExpect(context, Outcome::kLoaded, {{5, 0, u"Z"}}, "file of 512 MiB - 1 bytes");
        qvrtest::RemoveFile(dir.Path("almost.mlg"));
    }
}

TEST(MlgOpening, ShortReadAndMissingBufferKeepTheTable) {
    TempDir dir;
    qvrtest::WriteFile(dir.Path("example.mlg"), qvrtest::ExampleMlg());
    struct Case {
        const char *name;
        PlatFault kind;
    };
    const Case cases[] = {{"short read", kPlatFaultFileRead}, {"no buffer", kPlatFaultAlloc}};
    for (const Case &c : cases) {
        TestContext context;
        LoadFixture(dir).Path(dir.Path("example.mlg")).Position(1).Into(context);
        PlatFaultArm(c.kind, 1);
        LoadAndExpect(context, Outcome::kKept, {}, c.name);
        EXPECT_GE(PlatFaultCalls(c.kind), 1u) << c.name << ": the fault was not reached";
        PlatFaultArm(c.kind, 0);
        // The same file loads once the fault is gone.
        LoadAndExpect(context, Outcome::kLoaded, kExample1, std::string(c.name) + ", then without the fault");
    }
}

// The N-th allocation of a load fails, for N = 1, 2, ... until a load makes
// fewer than N allocations. The first one is the read window (opening phase);
// every later one belongs to the contents. Leaks show in the sanitizer build.
TEST(MlgFaults, EveryAllocationFailureLeavesADocumentedState) {
    TempDir dir;
    qvrtest::WriteFile(dir.Path("example.mlg"), qvrtest::ExampleMlg());
    bool reachedEnd = false;
    for (uint32_t n = 1; n < 100 && !reachedEnd; ++n) {
        TestContext context;
        LoadFixture(dir).Path(dir.Path("example.mlg")).Position(1).Into(context);
        const FaultedLoad load = LoadWithFault(context, kPlatFaultAlloc, n);
        const int result = load.result;
        const std::string what = "allocation " + std::to_string(n) + " failing";
        if (!load.hit) {
            reachedEnd = true;
            EXPECT_EQ(result, 1) << what;
            EXPECT_EQ(context->stringsStale, 0) << what;
            EXPECT_EQ(context.Entries(), kExample1) << what;
        } else if (n == 1) {
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(context->strings, load.previous) << what;
            EXPECT_EQ(context.Entries(), kExample0) << what;
            EXPECT_EQ(context->stringsStale, kStaleSentinel) << what;
        } else {
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(context->strings, nullptr) << what;
            EXPECT_EQ(context->stringCount, 0u) << what;
            EXPECT_EQ(context->stringsStale, kStaleSentinel) << what;
        }
    }
    EXPECT_TRUE(reachedEnd) << "a load of the example kept failing";
}

// ---- File routes ------------------------------------------------------------------

// Sets the locale for the calling scope and restores the one before.
class LocaleScope {
  public:
    explicit LocaleScope(const char *locale) {
        const char *current = std::setlocale(LC_ALL, nullptr);
        saved_ = current != nullptr ? current : "C";
        ok_ = locale == nullptr || std::setlocale(LC_ALL, locale) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string saved_;
    bool ok_ = true;
};

struct RouteCase {
    const char *fileName;  // UTF-8
    int32_t flag;          // useWideFileOpen; only 1 selects the wide route
    const char *locale;    // POSIX only: the locale while loading (null: as it is, "C")
    bool opens;
};

std::vector<RouteCase> RouteCases() {
#if defined(_WIN32)
    // The ANSI route converts with the system code page; these expectations
    // hold for 1252, which Wine uses here.
    return {
        {"plain.mlg", 1, nullptr, true},
        {"Größe-日本.mlg", 1, nullptr, true},
        {"plain.mlg", 0, nullptr, true},
        {"Größe.mlg", 0, nullptr, true},
        {"Größe-日本.mlg", 0, nullptr, false},  // 日本 has no form in code page 1252
        {"Größe-日本.mlg", 2, nullptr, false},  // a flag of 2 is not set: ANSI route
    };
#else
    return {
        {"plain.mlg", 1, nullptr, true},
        {"Größe-日本.mlg", 1, nullptr, true},  // the wide route is UTF-8 whatever the locale
        {"plain.mlg", 0, nullptr, true},
        {"Größe.mlg", 0, nullptr, false},  // the C locale's character set is ASCII
        {"Größe.mlg", 0, "C.UTF-8", true},
        {"Größe-日本.mlg", 0, "C.UTF-8", true},
        {"Größe.mlg", 2, nullptr, false},  // a flag of 2 is not set: ANSI route
    };
#endif
}

TEST(MlgRoutes, WideAndAnsiPathsOpenWhatTheirConversionReaches) {
#if defined(_WIN32)
    if (GetACP() != 1252) GTEST_SKIP() << "expectations are for ANSI code page 1252, this system has " << GetACP();
#endif
    TempDir dir;
    for (const RouteCase &c : RouteCases()) {
        const std::string what = std::string(c.fileName) + " with useWideFileOpen " + std::to_string(c.flag) +
                                 (c.locale ? std::string(" in ") + c.locale : std::string());
        qvrtest::WriteFile(dir.Path(c.fileName), qvrtest::ExampleMlg());
        ASSERT_TRUE(qvrtest::FileExists(dir.Path(c.fileName))) << what;
        TestContext context;
        LoadFixture(dir).Path(dir.Path(c.fileName)).Position(1).Into(context);
        context->useWideFileOpen = c.flag;
        {
            LocaleScope locale(c.locale);
            if (!locale.ok()) GTEST_SKIP() << "locale " << c.locale << " is not installed";
            LoadAndExpect(context, c.opens ? Outcome::kLoaded : Outcome::kKept, kExample1, what);
        }
        qvrtest::RemoveFile(dir.Path(c.fileName));
    }
}

TEST(MlgRoutes, UnpairedSurrogateInThePath) {
    TempDir dir;
    WString path = Wide(dir.Path("a"));
    path.push_back(static_cast<QvrWChar>(0xD800));
    path += Wide("b.mlg");
#if defined(_WIN32)
    // Windows file names are UTF-16 units; whether one may hold an unpaired
    // surrogate is the file system's business. The wide route opens the file
    // of exactly that name when the file system made it, and finds none when
    // it refused it. The ANSI route turns the unit into '?', which no file
    // name may hold.
    bool created = false;
    {
        FILE *f = _wfopen(reinterpret_cast<const wchar_t *>(path.c_str()), L"wb");
        if (f != nullptr) {
            const std::vector<uint8_t> bytes = qvrtest::ExampleMlg();
            created = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            fclose(f);
        }
    }
    TestContext context;
    LoadFixture(dir).Path(path).Position(1).Into(context);
    context->useWideFileOpen = 0;
    LoadAndExpect(context, Outcome::kKept, {}, "unpaired surrogate, ANSI route");
    context->useWideFileOpen = 1;
    LoadAndExpect(context, created ? Outcome::kLoaded : Outcome::kKept, kExample1,
                  created ? "unpaired surrogate, wide route, file made by that name"
                          : "unpaired surrogate, wide route, the file system refused the name");
    if (created) _wremove(reinterpret_cast<const wchar_t *>(path.c_str()));
#else
    // POSIX names are bytes; an unpaired surrogate has no UTF-8 form, so the
    // path names no file. Files under the names that a lax conversion could
    // make of it must not be opened instead.
    const char *decoys[] = {"a\xEF\xBF\xBD" "b.mlg", "a?b.mlg", "ab.mlg", "a\xED\xA0\x80" "b.mlg"};
    for (const char *name : decoys) qvrtest::WriteFile(dir.Path(name), qvrtest::ExampleMlg());
    for (int wide = 0; wide <= 1; ++wide) {
        TestContext context;
        LoadFixture(dir).Path(path).Position(1).Into(context);
        context->useWideFileOpen = wide;
        LocaleScope locale("C.UTF-8");
        if (!locale.ok()) GTEST_SKIP() << "locale C.UTF-8 is not installed";
        LoadAndExpect(context, Outcome::kKept, {}, wide ? "unpaired surrogate, wide route" : "unpaired surrogate, ANSI route");
    }
#endif
}

// A path of exactly `bytes` bytes in UTF-8 (and in code page 1252: ASCII plus
// the name) that names dir/`name`: "./" components (and one doubled
// separator for an odd count) make up the length.
std::string PathOfLength(const TempDir &dir, const std::string &name, size_t bytes, char separator) {
    std::string head = dir.Root() + separator;
    const size_t fill = bytes - head.size() - name.size();
    std::string filler;
    if (fill % 2 == 1) filler += separator;
    for (size_t i = 0; i < fill / 2; ++i) {
        filler += '.';
        filler += separator;
    }
    std::string path = head + filler + name;
    EXPECT_EQ(path.size(), bytes);
    return path;
}

TEST(MlgRoutes, AnsiPathLongerThan2047BytesIsNotOpened) {
    const char separator = kSeparator;
#if defined(_WIN32)
    const std::string name = "ex.mlg";
#else
    // Three bytes per character in UTF-8: the limit counts bytes, not units.
    const std::string name = "日本.mlg";
    LocaleScope locale("C.UTF-8");
    if (!locale.ok()) GTEST_SKIP() << "locale C.UTF-8 is not installed";
#endif
    TempDir dir;
    qvrtest::WriteFile(dir.Path(name), qvrtest::ExampleMlg());
    const std::string fits = PathOfLength(dir, name, 2047, separator);
    const std::string tooLong = PathOfLength(dir, name, 2048, separator);
#if !defined(_WIN32)
    ASSERT_LT(Wide(tooLong).size(), 2048u);
#endif

    {
        TestContext context;
        LoadFixture(dir).Position(1).Into(context);
        context->useWideFileOpen = 0;
        context.SetPath(tooLong);
        LoadAndExpect(context, Outcome::kKept, {}, "ANSI path of 2048 bytes and a terminator");
        context.SetPath(tooLong + std::string(1000, separator));
        LoadAndExpect(context, Outcome::kKept, {}, "ANSI path of 3048 bytes");
    }
#if defined(_WIN32)
    // Whether a path this long opens at all is up to the system's own path
    // limits here, so only the refusal is checked.
    (void)fits;
#else
    {
        TestContext context;
        LoadFixture(dir).Position(1).Into(context);
        context->useWideFileOpen = 0;
        context.SetPath(fits);
        LoadAndExpect(context, Outcome::kLoaded, kExample1, "ANSI path of 2047 bytes and a terminator");
        context->useWideFileOpen = 1;
        context.SetPath(tooLong);
        LoadAndExpect(context, Outcome::kLoaded, kExample1, "the 2048-byte path on the wide route");
    }
#endif
}

}  // namespace
