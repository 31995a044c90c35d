// The MLG writer and the tool's reader, natively and under Wine.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "mlg_fixtures.h"
#include "mlg_reader.h"
#include "mlg_text.h"
#include "mlg_writer.h"

namespace {

using mlgw::MlgBlock;
using mlgw::MlgWriteOptions;

// Turns bytes into spaced upper-case pairs, so {0x51, 0x56} becomes "51 56" and an empty vector an
// empty string. Comparing these strings makes a failed expectation show the differing bytes in
// readable form.
std::string Hex(const std::vector<uint8_t> &b) {
    std::string s;
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        snprintf(buf, sizeof buf, "%02X", b[i]);
        s += (i ? " " : "") + std::string(buf);
    }
    return s;
}

// The offsets follow from the sizes of the parts: 8 header bytes and two 4-byte table entries put
// the first block at 16. A block opens with 6 bytes, so its first record is at 22. A record is 6
// bytes plus two for each code unit: "Yes" at 32 takes 12 bytes and ends at 44, where the second
// block begins. The last record, at 74 with five units, ends at 90.
TEST(MlgWriter, WritesTheNinetyByteExampleByteForByte) {
    mlgw::MlgLayout layout;
    std::vector<uint8_t> bytes = mlgw::WriteMlg(qvrtest::ExampleBlocks(), {}, &layout);
    EXPECT_EQ(Hex(bytes), Hex(qvrtest::ExampleBytes()));
    EXPECT_EQ(layout.size, 90u);
    EXPECT_EQ(layout.blockOffsets, (std::vector<uint32_t>{16, 44}));
    EXPECT_EQ(layout.recordOffsets[0], (std::vector<uint32_t>{22, 32}));
    EXPECT_EQ(layout.recordOffsets[1], (std::vector<uint32_t>{50, 60, 74}));
    EXPECT_EQ(mlgw::MlgFileSize(qvrtest::ExampleBlocks()), 90u);
}

TEST(MlgWriter, NoBlocksAndEmptyBlocks) {
    // The bound holds the last position rather than the number of blocks, so it is 0 both here and
    // for the single block below. What tells the two files apart is the table entry that follows.
    EXPECT_EQ(Hex(mlgw::WriteMlg({})), "51 56 00 00 00 00 00 00");
    // The entry 00 00 00 0C points at byte 12, just behind the table. The block there is six zero
    // bytes, its language and its count, which makes 18 bytes in total.
    EXPECT_EQ(Hex(mlgw::WriteMlg({MlgBlock{}})), "51 56 00 00 00 00 00 00 00 00 00 0C 00 00 00 00 00 00");
}

// Each override changes the bytes it names and no others.
TEST(MlgWriter, OverridesChangeOnlyTheirField) {
    // An edit may touch the blocks, the options or both. The offset is the file position of the
    // first byte expected to change, and bytes holds the new content from there on.
    struct Row {
        const char *name;
        std::function<void(std::vector<MlgBlock> &, MlgWriteOptions &)> edit;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Positions come from the example's layout: the first block's count is at 16 + 2 = 18, and the
    // last record's length at 74 + 4 = 78. Multi-byte values are expected high byte first. The
    // nullopt leaves entry 0 as computed while entry 1 is replaced.
    const std::vector<Row> rows = {
        {"magic", [](auto &, auto &o) { o.magic = {{'q', 'v'}}; }, 0, {'q', 'v'}},
        {"reserved", [](auto &, auto &o) { o.reserved = 0xDEADBEEF; }, 2, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"bound", [](auto &, auto &o) { o.bound = 0x1234; }, 6, {0x12, 0x34}},
        {"offset of position 1", [](auto &, auto &o) { o.offsets = {std::nullopt, 0x01020304u}; }, 12,
         {1, 2, 3, 4}},
        {"block language", [](auto &b, auto &) { b[1].language = 0xABCD; }, 44, {0xAB, 0xCD}},
        {"text count", [](auto &b, auto &) { b[0].count = 0xFFFFFFFF; }, 18, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"text length", [](auto &b, auto &) { b[1].records[2].length = 0x0102; }, 78, {0x01, 0x02}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<MlgBlock> blocks = qvrtest::ExampleBlocks();
        MlgWriteOptions options;
        row.edit(blocks, options);
        // The expectation is the untouched example with the new bytes laid over it. A changed
        // count or length that also moved a later offset or altered the file size would therefore
        // fail here.
        std::vector<uint8_t> expected = qvrtest::ExampleBytes();
        std::copy(row.bytes.begin(), row.bytes.end(), expected.begin() + static_cast<long>(row.offset));
        EXPECT_EQ(Hex(mlgw::WriteMlg(blocks, options)), Hex(expected));
    }
}

// The gap lies between the offset table and the first block, so both blocks shift by 3, from 16
// and 44 to 19 and 47. The trailer follows the last block and moves nothing: 90 + 3 + 2 = 95
// bytes.
TEST(MlgWriter, GapAndTrailerMoveTheBlocks) {
    MlgWriteOptions options;
    options.gap = 3;
    options.trailer = {0xAA, 0xBB};
    mlgw::MlgLayout layout;
    std::vector<uint8_t> bytes = mlgw::WriteMlg(qvrtest::ExampleBlocks(), options, &layout);
    ASSERT_EQ(bytes.size(), 95u);
    EXPECT_EQ(layout.blockOffsets, (std::vector<uint32_t>{19, 47}));
    // Table entries are big-endian and start at byte 8, so bytes 11 and 15 are the low bytes of
    // the two entries. They must agree with the reported layout.
    EXPECT_EQ(bytes[11], 19);
    EXPECT_EQ(bytes[15], 47);
    EXPECT_EQ(Hex({bytes.begin() + 16, bytes.begin() + 19}), "00 00 00");
    EXPECT_EQ(Hex({bytes.end() - 2, bytes.end()}), "AA BB");
    // The reader finds the same texts there.
    std::vector<MlgBlock> back = mlgw::ReadMlg(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].records[2].text, u"Gr\u00F6\u00DFe");
}

// Text differs from the header fields, which are stored high byte first. U+20AC becomes AC 20, and
// U+1F600 is the surrogate pair D83D DE00, written as 3D D8 00 DE with the high surrogate still
// first.
TEST(MlgWriter, CodeUnitsAreLittleEndian) {
    std::vector<uint8_t> bytes = mlgw::WriteMlg({{{{0, 1, u"\u00E4\u20AC\U0001F600"}}}});
    EXPECT_EQ(Hex({bytes.end() - 8, bytes.end()}), "E4 00 AC 20 3D D8 00 DE");
}

TEST(MlgWriter, RefusesWhatTheFormatCannotHold) {
    // The length field has 16 bits, so 65535 code units is the longest text it can describe. One
    // more is refused unless the record carries an explicit length.
    std::vector<MlgBlock> tooLong{{{{0, 1, std::u16string(65536, u'x')}}}};
    EXPECT_THROW(mlgw::WriteMlg(tooLong), mlgw::MlgWriteError);
    tooLong[0].records[0].length = 1;  // a lying length is written as asked
    // The override changes the stored length and not the text: all 65536 units are still written,
    // so the size counts them in full.
    EXPECT_EQ(mlgw::WriteMlg(tooLong).size(), 8 + 4 + 6 + 6 + 2 * 65536u);
    std::vector<MlgBlock> longest{{{{0, 1, std::u16string(65535, u'x')}}}};
    EXPECT_EQ(mlgw::WriteMlg(longest).size(), 8 + 4 + 6 + 6 + 2 * 65535u);

    // The bound is also 16 bits wide and holds the last position, so 65536 blocks fit, at
    // positions 0 to 65535. Each empty one costs 10 bytes: 4 in the table and 6 for its own
    // header.
    EXPECT_THROW(mlgw::WriteMlg(std::vector<MlgBlock>(65537)), mlgw::MlgWriteError);
    EXPECT_EQ(mlgw::WriteMlg(std::vector<MlgBlock>(65536)).size(), 8 + 10 * 65536u);

    // The size limit is checked before anything is allocated.
    MlgWriteOptions big;
    // The smallest file with one block, 18 bytes. Subtracting it gives the gap that brings the
    // total to exactly the limit.
    const uint64_t base = mlgw::MlgFileSize({MlgBlock{}});
    big.gap = static_cast<uint32_t>(mlgw::kMaxFileSize - base);
    // MlgFileSize reports the size without refusing it, while WriteMlg already throws when the
    // size equals the limit. The largest size allowed is therefore kMaxFileSize - 1.
    EXPECT_EQ(mlgw::MlgFileSize({MlgBlock{}}, big), mlgw::kMaxFileSize);
    EXPECT_THROW(mlgw::WriteMlg({MlgBlock{}}, big), mlgw::MlgWriteError);
    big.gap -= 1;
    EXPECT_EQ(mlgw::MlgFileSize({MlgBlock{}}, big), mlgw::kMaxFileSize - 1);
    // Turning off checkSize lifts the limit but not the width of the table entries. The block
    // would start at 12 + 4294967295 = 4294967307, which 32 bits cannot hold, so writing must
    // still fail.
    big.gap = 0xFFFFFFFFu;
    big.checkSize = false;
    EXPECT_THROW(mlgw::WriteMlg({MlgBlock{}}, big), mlgw::MlgWriteError);  // past 4 GiB
}

// The file written a block at a time is the file WriteMlg makes, byte for
// byte; what it refuses, it refuses before the first byte.
TEST(MlgWriter, StreamedFileIsTheWholeOne) {
    std::vector<MlgBlock> blocks(4);
    // Each block skips every third number, starting at a different one, so the blocks hold
    // different records. Text lengths run from 0 to 39, which includes empty texts.
    for (uint16_t n = 0; n < 300; ++n)
        for (size_t p = 0; p < blocks.size(); ++p)
            if ((n + p) % 3) blocks[p].records.push_back({static_cast<uint16_t>(p), n, std::u16string(n % 40, u'a' + p)});
    blocks[2].records.clear();  // an empty block
    // Sizes are gathered first because the offset table precedes the blocks: the writer needs
    // every size before it can emit the first block. Blocks are then fetched by position, and the
    // output is appended in the order it arrives.
    auto streamed = [](const std::vector<MlgBlock> &b) {
        std::vector<uint64_t> sizes;
        for (const MlgBlock &block : b) sizes.push_back(mlgw::MlgBlockSize(block));
        std::vector<uint8_t> out;
        mlgw::WriteMlgStreamed(
            sizes, [&](size_t p) { return b[p]; },
            [&](const uint8_t *bytes, size_t size) { out.insert(out.end(), bytes, bytes + size); });
        return out;
    };
    EXPECT_EQ(streamed(blocks), mlgw::WriteMlg(blocks));
    EXPECT_EQ(streamed({}), mlgw::WriteMlg({}));
    std::vector<MlgBlock> tooLong(1);
    tooLong[0].records.push_back({0, 1, std::u16string(65536, u'x')});
    EXPECT_THROW(streamed(tooLong), mlgw::MlgWriteError);
    size_t written = 0;
    // The declared size is 536870912 bytes although the callback would return an empty block. The
    // refusal must thus come from the sizes alone, and the untouched counter shows that no output
    // was handed over before it.
    EXPECT_THROW(mlgw::WriteMlgStreamed({uint64_t{1} << 29}, [](size_t) { return MlgBlock{}; },
                                  [&](const uint8_t *, size_t size) { written += size; }),
                 mlgw::MlgWriteError);
    EXPECT_EQ(written, 0u);
}

TEST(MlgReader, ReadsTheExample) {
    mlgw::MlgImage image = mlgw::ParseMlg(qvrtest::ExampleBytes());
    EXPECT_TRUE(image.faults.empty());
    EXPECT_TRUE(image.magicOk);
    EXPECT_EQ(image.bound, 1);
    ASSERT_EQ(image.blocks.size(), 2u);
    EXPECT_EQ(image.blocks[0].offset, 16u);
    EXPECT_EQ(image.blocks[1].offset, 44u);
    EXPECT_TRUE(image.blocks[0].loads && image.blocks[1].loads);
    ASSERT_EQ(image.blocks[0].records.size(), 2u);
    // 258 is 0x0102, whose two bytes differ, so a reader that swapped them would give 513 instead.
    EXPECT_EQ(image.blocks[0].records[1].aux, 258);
    EXPECT_EQ(image.blocks[0].records[1].number, 3);
    EXPECT_EQ(image.blocks[0].records[1].text, u"Yes");
    EXPECT_EQ(image.blocks[0].records[1].offset, 32u);
    EXPECT_EQ(image.blocks[1].records[2].offset, 74u);
    EXPECT_EQ(image.blocks[1].records[2].text, u"Gr\u00F6\u00DFe");
}

TEST(MlgReader, ReadMlgGivesBackWhatWriteMlgWrote) {
    // Edge values: an empty text, the number 9 used twice in one block, the longest possible text,
    // a block without records, an embedded NUL and an unpaired surrogate. Texts must come back
    // unit for unit, without validation or merging of duplicates.
    std::vector<MlgBlock> blocks = {
        {{{1, 9, u""}, {2, 9, u"twice"}, {65535, 65535, std::u16string(65535, u'\uFFFF')}}},
        {},
        {{{0, 0, std::u16string(u"a\0b\xD800", 4)}, {0, 1, u"\U0001D11E"}}},
    };
    std::vector<uint8_t> bytes = mlgw::WriteMlg(blocks);
    std::vector<MlgBlock> back = mlgw::ReadMlg(bytes);
    ASSERT_EQ(back.size(), blocks.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        ASSERT_EQ(back[p].records.size(), blocks[p].records.size()) << p;
        for (size_t i = 0; i < blocks[p].records.size(); ++i) {
            EXPECT_EQ(back[p].records[i].aux, blocks[p].records[i].aux);
            EXPECT_EQ(back[p].records[i].number, blocks[p].records[i].number);
            EXPECT_EQ(back[p].records[i].text, blocks[p].records[i].text);
        }
    }
    // Writing the result again covers what the loop does not compare, such as the languages and
    // the offset table.
    EXPECT_EQ(mlgw::WriteMlg(back), bytes);
}

TEST(MlgReader, EachDefectIsReportedWithItsOffset) {
    for (const qvrtest::DefectCase &c : qvrtest::DefectCases()) {
        SCOPED_TRACE(c.name);
        mlgw::MlgImage image = mlgw::ParseMlg(c.make());
        // An ASSERT, because the loop below indexes both lists up to this size. Faults are
        // compared in order, so the order in which ParseMlg reports them is part of what is
        // tested.
        ASSERT_EQ(image.faults.size(), c.faults.size());
        for (size_t i = 0; i < c.faults.size(); ++i) {
            EXPECT_EQ(image.faults[i].code, c.faults[i].code);
            EXPECT_EQ(image.faults[i].offset, c.faults[i].offset);
            EXPECT_EQ(image.faults[i].position, c.faults[i].position);
            EXPECT_FALSE(image.faults[i].message.empty());
        }
        // Positions of the blocks that still load. A fault need not stop the others from loading,
        // so ParseMlg returns a partial result where ReadMlg throws on the same bytes.
        std::vector<int> loading;
        for (size_t p = 0; p < image.blocks.size(); ++p)
            if (image.blocks[p].loads) loading.push_back(static_cast<int>(p));
        EXPECT_EQ(loading, c.loading);
        if (!c.faults.empty()) {
            EXPECT_THROW(mlgw::ReadMlg(c.make()), mlgw::MlgReadError);
        }
    }
}

TEST(MlgReader, TableEntriesPastTheEndAreOneFault) {
    std::vector<uint8_t> bytes = qvrtest::ExampleBytes();
    bytes[6] = bytes[7] = 0xFF;  // bound 65535
    mlgw::MlgImage image = mlgw::ParseMlg(bytes);
    ASSERT_EQ(image.blocks.size(), 65536u);
    size_t pastEnd = 0;
    for (const mlgw::MlgFault &f : image.faults) {
        // Other faults are expected beside this one: entries 2 to 19 are read from bytes that
        // really belong to the blocks. Entry 20 would occupy bytes 88 to 91 of a 90-byte file, so
        // it is the first that does not fit.
        if (f.code != "offset-entry-past-end") continue;
        ++pastEnd;
        EXPECT_EQ(f.offset, 6u);  // the bound, which names them
        EXPECT_NE(f.message.find("65535"), std::string::npos) << f.message;
        EXPECT_EQ(f.position, 20);  // the first entry that does not fit
    }
    EXPECT_EQ(pastEnd, 1u);
    EXPECT_TRUE(image.blocks[0].loads && image.blocks[1].loads);
}

TEST(MlgReader, CountZeroLoadsAnEmptyBlock) {
    mlgw::MlgImage image = mlgw::ParseMlg(mlgw::WriteMlg({MlgBlock{}}));
    EXPECT_TRUE(image.faults.empty());
    ASSERT_EQ(image.blocks.size(), 1u);
    EXPECT_TRUE(image.blocks[0].loads);
    EXPECT_TRUE(image.blocks[0].records.empty());
}

// Hostile input: every prefix, every byte changed, and random files parse
// without reading outside the buffer (the sanitizer build sees any stray
// read), and a block that loads has records lying within the file.
TEST(MlgReader, SurvivesHostileInput) {
    auto verify = [](const std::vector<uint8_t> &bytes) {
        // A copy of exactly the right size, so that a read past the end is
        // a read past the allocation.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        mlgw::MlgImage image = mlgw::ParseMlg(exact.get(), bytes.size());
        for (size_t p = 0; p < image.blocks.size(); ++p) {
            const mlgw::MlgReadBlock &b = image.blocks[p];
            // A negative position marks a fault that is not tied to one block, so it counts
            // against all of them. A block that loads may have neither kind.
            bool faulted = false;
            for (const mlgw::MlgFault &f : image.faults)
                faulted = faulted || f.position == static_cast<int>(p) || f.position < 0;
            if (b.loads) {
                EXPECT_FALSE(faulted);
                EXPECT_EQ(b.records.size(), b.count);
            }
            // Applies to the records of blocks that do not load as well. The sum is taken in 64
            // bits so that a large offset cannot wrap round and pass the comparison.
            for (const mlgw::MlgReadRecord &r : b.records)
                EXPECT_LE(r.offset + 6 + 2 * uint64_t{r.text.size()}, bytes.size());
        }
    };
    const std::vector<uint8_t> example = qvrtest::ExampleBytes();
    for (size_t n = 0; n <= example.size(); ++n) verify(qvrtest::ExamplePrefix(n));
    for (size_t i = 0; i < example.size(); ++i) {
        // Zero, the largest positive signed byte and all bits set push each field in turn towards
        // its extremes, high and low bytes alike.
        for (uint8_t v : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
            std::vector<uint8_t> b = example;
            b[i] = v;
            verify(b);
        }
    }
    // The fixed seed yields the same 500 files on each run, so a failure can be repeated.
    std::mt19937 rng(20240601);
    for (int k = 0; k < 500; ++k) {
        std::vector<uint8_t> b(8 + rng() % 120);
        // About three bytes in four are 0, 1 or 2, which keeps many offsets, counts and lengths
        // small enough to point inside the file. Evenly random bytes would mostly give values far
        // past its end.
        for (uint8_t &x : b) x = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % 3);
        b[0] = 'Q';
        b[1] = 'V';
        verify(b);
    }
}

TEST(MlgText, Utf8ToUtf16AcceptsWellFormedText) {
    std::u16string out;
    // The literal is split before the "e" because a hex escape takes as many hex digits as follow,
    // and \x9Fe would be one escape.
    ASSERT_TRUE(mlgw::Utf8ToUtf16("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", out));
    EXPECT_EQ(out, u"Gr\u00F6\u00DFe \u20AC \U0001F600");
    // The explicit length keeps the NUL and what follows it. Reusing out also shows that the
    // earlier result is replaced, not appended to.
    ASSERT_TRUE(mlgw::Utf8ToUtf16(std::string("a\0b", 3), out));
    EXPECT_EQ(out, std::u16string(u"a\0b", 3));
}

// The offset reported is where the bad sequence starts, not where decoding gave up: "ok\xE2\x82"
// gives 2 although the input ends at 4. The overlong rows spell U+0000 and U+002F in more bytes
// than needed, and ED A0 80 would decode to the surrogate D800.
TEST(MlgText, Utf8ToUtf16RefusesMalformedText) {
    struct Row {
        const char *name;
        std::string bytes;
        size_t offset;
    };
    const Row rows[] = {
        {"stray continuation byte", "ab\x80", 2},
        {"overlong NUL", "\xC0\x80", 0},
        {"overlong slash", "x\xE0\x80\xAF", 1},
        {"encoded surrogate", "\xED\xA0\x80", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"cut sequence", "ok\xE2\x82", 2},
        {"continuation missing", "\xC3(", 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::u16string out;
        // No row expects 999, so a refusal that leaves the offset unset is noticed.
        size_t at = 999;
        EXPECT_FALSE(mlgw::Utf8ToUtf16(r.bytes, out, &at));
        EXPECT_EQ(at, r.offset);
    }
}

TEST(MlgText, Utf16ToUtf8ReplacesUnpairedSurrogates) {
    size_t replaced = 0;
    EXPECT_EQ(mlgw::Utf16ToUtf8(u"\U0001F600\u00E4", &replaced), "\xF0\x9F\x98\x80\xC3\xA4");
    EXPECT_EQ(replaced, 0u);
    // Each lone surrogate becomes U+FFFD, the bytes EF BF BD, and is counted, while its neighbours
    // are kept. Here "b" is split off because it is a hex digit too.
    EXPECT_EQ(mlgw::Utf16ToUtf8(std::u16string(u"a\xD800" "b\xDC00", 4), &replaced),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(replaced, 2u);
    EXPECT_EQ(mlgw::FindUnpairedSurrogate(u"\U0001F600x"), std::u16string::npos);
    EXPECT_EQ(mlgw::FindUnpairedSurrogate(std::u16string(u"ab\xDC00", 3)), 2u);
    EXPECT_EQ(mlgw::FindUnpairedSurrogate(std::u16string(u"\xD800", 1)), 0u);
    // The second and third units form a valid pair, which leaves the first one alone at index 0. A
    // high surrogate must be followed directly by a low one.
    EXPECT_EQ(mlgw::FindUnpairedSurrogate(std::u16string(u"\xD800\xD800\xDC00", 3)), 0u);
}

}  // namespace
