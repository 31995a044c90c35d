// The index of the string table against the sorted-table model, number by
// number: for every text number 0 to 65535 and some above, the wide lookup
// answers exactly as a table of the block's records, sorted stably by number
// and searched for the first of equal numbers, would. Dense and sparse
// numbering, unsorted records, duplicates (in one chunk and across chunks),
// the edges of the index's pages, texts with a zero inside, and a block that
// is not the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/context.h"
#include "mlg_fixtures.h"
#include "platform/platform.h"
#include "strings/lookup.h"
#include "strings/mlg_loader.h"
#include "test_support.h"

using namespace qvrcore;

namespace {

using qvrtest::TempDir;

constexpr QvrWChar kSentinel = 0x5A5A;
constexpr size_t kGuard = 8;

// The sorted-table model's answer for `number`: the text of the first record
// of the number after a stable sort, up to its first zero; false for none.
class SortedModel {
  public:
    explicit SortedModel(std::vector<mlgw::MlgRecord> records) : records_(std::move(records)) {
        std::stable_sort(records_.begin(), records_.end(),
                         [](const mlgw::MlgRecord &a, const mlgw::MlgRecord &b) { return a.number < b.number; });
    }
    bool Find(uint32_t number, std::u16string &text) const {
        auto it = std::lower_bound(records_.begin(), records_.end(), number,
                                   [](const mlgw::MlgRecord &r, uint32_t n) { return r.number < n; });
        if (it == records_.end() || it->number != number) return false;
        text = it->text.substr(0, it->text.find(u'\0'));
        return true;
    }

  private:
    std::vector<mlgw::MlgRecord> records_;
};

std::u16string RandomText(std::mt19937 &rng, size_t maxUnits, bool zeros) {
    std::u16string t;
    const size_t n = rng() % (maxUnits + 1);
    for (size_t k = 0; k < n; ++k) t.push_back(static_cast<char16_t>(zeros && rng() % 23 == 0 ? 0 : 1 + rng() % 0xFFFE));
    return t;
}

std::vector<mlgw::MlgRecord> Records(const std::vector<uint16_t> &numbers, std::mt19937 &rng, size_t maxUnits,
                                     bool zeros) {
    std::vector<mlgw::MlgRecord> records;
    for (size_t i = 0; i < numbers.size(); ++i)
        records.push_back(mlgw::MlgRecord(static_cast<uint16_t>(i), numbers[i], RandomText(rng, maxUnits, zeros)));
    return records;
}

struct Row {
    std::string name;
    std::vector<mlgw::MlgBlock> blocks;
    int32_t position;
};

std::vector<Row> Rows() {
    std::mt19937 rng(23);
    std::vector<Row> rows;
    auto shuffled = [&](std::vector<uint16_t> n) {
        std::shuffle(n.begin(), n.end(), rng);
        return n;
    };
    auto range = [](uint32_t first, uint32_t count, uint32_t step) {
        std::vector<uint16_t> n;
        for (uint32_t i = 0; i < count; ++i) n.push_back(static_cast<uint16_t>(first + i * step));
        return n;
    };
    rows.push_back({"dense 1,000, shuffled", {{Records(shuffled(range(0, 1000, 1)), rng, 40, false)}}, 0});
    rows.push_back({"dense 65,536, shuffled", {{Records(shuffled(range(0, 65536, 1)), rng, 12, true)}}, 0});
    rows.push_back({"sparse: 0 and 65,535", {{Records({65535, 0}, rng, 30, false)}}, 0});
    rows.push_back({"one number on each page", {{Records(shuffled(range(7, 256, 257)), rng, 30, true)}}, 0});
    rows.push_back({"the edges of the pages, descending",
                    {{Records({65535, 65280, 65279, 32768, 32767, 512, 511, 256, 255, 1, 0}, rng, 30, false)}}, 0});
    {
        std::vector<uint16_t> numbers;
        for (int i = 0; i < 4000; ++i) numbers.push_back(static_cast<uint16_t>(rng() % 300 * 211));
        rows.push_back({"4,000 records of 300 numbers", {{Records(numbers, rng, 60, true)}}, 0});
    }
    {
        // Duplicates far apart: the first record of each number in the first
        // chunk, the later ones behind long texts in further chunks.
        std::vector<uint16_t> numbers = range(100, 500, 3);
        std::vector<mlgw::MlgRecord> records = Records(numbers, rng, 20, false);
        for (uint16_t n = 0; n < 6; ++n)
            records.push_back(mlgw::MlgRecord(1, static_cast<uint16_t>(100 + n * 3), std::u16string(65535 - n, u'L')));
        std::vector<mlgw::MlgRecord> again = Records(shuffled(numbers), rng, 20, true);
        records.insert(records.end(), again.begin(), again.end());
        rows.push_back({"duplicates across chunks", {{records}}, 0});
    }
    rows.push_back({"block 1 of 3, numbers shared with the others",
                    {{Records(range(0, 300, 1), rng, 10, false)},
                     {Records(shuffled(range(150, 300, 1)), rng, 10, false)},
                     {Records(range(0, 300, 2), rng, 10, false)}},
                    1});
    rows.push_back({"empty block", {{}}, 0});
    return rows;
}

TEST(StringIndex, EveryNumberAnswersAsTheSortedTable) {
    TempDir dir;
    for (const Row &row : Rows()) {
        const std::string path = dir.Path("index.mlg");
        qvrtest::WriteFile(path, mlgw::WriteMlg(row.blocks));
        const SortedModel model(row.blocks[size_t(row.position)].records);
        size_t longest = 0;
        for (const mlgw::MlgRecord &r : row.blocks[size_t(row.position)].records) longest = std::max(longest, r.text.size());

        LanguageContext context;
        std::memset(&context, 0, sizeof context);
        const qvrtest::WString wide = qvrtest::Wide(path);
        ASSERT_EQ(RecordMlgPath(&context, wide.c_str()), 1) << row.name;
        context.useWideFileOpen = 1;
        context.activeIndex = row.position;

        std::vector<QvrWChar> buffer(longest + 1 + kGuard);
        std::vector<uint32_t> numbers;
        for (uint32_t n = 0; n <= 0xFFFF; ++n) numbers.push_back(n);
        for (uint32_t n : {0x10000u, 0x10007u, 0x8000FFFFu, 0xFFFFFFFFu}) numbers.push_back(n);
        size_t found = 0, wrong = 0;
        for (uint32_t n : numbers) {
            std::u16string text;
            const bool has = model.Find(n, text);
            // Whole, and on every 13th number cut to 3 units.
            const int32_t capacity = n % 13 == 0 ? 3 : int32_t(longest);
            const size_t shown = has ? std::min(text.size(), size_t(capacity)) : 0;
            std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(shown + 1 + kGuard), kSentinel);
            const int32_t result = LookupTextW(&context, n, buffer.data(), capacity);
            bool right = result == (has ? 1 : 0);
            if (right && has) {
                right = std::equal(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(shown), buffer.begin(),
                                   [](char16_t a, QvrWChar b) { return uint16_t(a) == uint16_t(b); }) &&
                        buffer[shown] == 0;
            }
            const size_t untouched = has ? shown + 1 : 0;
            for (size_t k = untouched; k < shown + 1 + kGuard; ++k) right = right && buffer[k] == kSentinel;
            if (!right && ++wrong <= 5) ADD_FAILURE() << row.name << ": number " << n << ", capacity " << capacity;
            found += has ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << row.name << ": numbers answered otherwise than by the sorted table";
        EXPECT_EQ(context.stringsStale, 0) << row.name << ": the block did not load";
        EXPECT_EQ(context.stringCount, found) << row.name;
        ReleaseContext(&context);
    }
}

}  // namespace
