// A string table made in memory the way the loader lays one out, for tests of
// what owns and frees tables (header only). The texts go behind the table
// and, from `inChunk` on, into one further text chunk, so that freeing meets
// both kinds of memory.
#ifndef QVR_STRING_TABLE_FIXTURE_H
#define QVR_STRING_TABLE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/context.h"
#include "platform/platform.h"
#include "test_support.h"

namespace qvrtest {

using qvrcore::StringEntry;
using qvrcore::StringTable;
using qvrcore::kEmptyStringPage;
using qvrcore::kStringPageBits;
using qvrcore::kStringPageSlots;

struct TableText {
    uint16_t number;
    WString text;  // without a zero unit
};

// Texts of `texts` one after the other at `bytes`, each behind six bytes as
// its record's header and ended by a zero; the first record of a number is
// the one its entry names, as the loader does. Returns the bytes used.
inline size_t PlaceEntries(StringTable *table, uint8_t *bytes, const std::vector<TableText> &texts, size_t from,
                           size_t to, uint32_t &count) {
    size_t at = 0;
    for (size_t i = from; i < to; ++i) {
        std::memset(bytes + at, 0, 6);
        auto *text = reinterpret_cast<QvrWChar *>(bytes + at + 6);
        std::memcpy(text, texts[i].text.data(), texts[i].text.size() * sizeof(QvrWChar));
        at += 6 + texts[i].text.size() * sizeof(QvrWChar);
        const StringEntry *&page = table->pages[texts[i].number >> kStringPageBits];
        if (page == kEmptyStringPage) {
            page = static_cast<const StringEntry *>(PlatGlobalAlloc(kStringPageSlots * sizeof(StringEntry)));
            EXPECT_NE(page, nullptr);
        }
        auto &entry = const_cast<StringEntry *>(page)[texts[i].number & (kStringPageSlots - 1)];
        if (entry.text == nullptr) {
            entry = {text, static_cast<uint16_t>(i), static_cast<uint16_t>(texts[i].text.size())};
            ++count;
        }
    }
    std::memset(bytes + at, 0, sizeof(QvrWChar));  // the zero behind the last text
    return at;
}

inline size_t EntryBytes(const std::vector<TableText> &texts, size_t from, size_t to) {
    size_t bytes = sizeof(QvrWChar);
    for (size_t i = from; i < to; ++i) bytes += 6 + texts[i].text.size() * sizeof(QvrWChar);
    return bytes;
}

// A table of `texts` (`inChunk` of them and on in a further chunk) and the
// count of numbers it finds. The caller owns the table.
inline std::pair<StringTable *, uint32_t> MakeStringTable(const std::vector<TableText> &texts, size_t inChunk) {
    if (inChunk > texts.size()) inChunk = texts.size();
    auto *table = static_cast<StringTable *>(PlatGlobalAllocUnfilled(sizeof(StringTable) + EntryBytes(texts, 0, inChunk)));
    EXPECT_NE(table, nullptr);
    for (const StringEntry *&page : table->pages) page = kEmptyStringPage;
    table->chunks = nullptr;
    uint32_t count = 0;
    PlaceEntries(table, reinterpret_cast<uint8_t *>(table + 1), texts, 0, inChunk, count);
    if (inChunk < texts.size()) {
        auto *chunk = static_cast<uint8_t *>(PlatGlobalAllocUnfilled(sizeof(void *) + EntryBytes(texts, inChunk, texts.size())));
        EXPECT_NE(chunk, nullptr);
        std::memset(chunk, 0, sizeof(void *));
        table->chunks = chunk;
        PlaceEntries(table, chunk + sizeof(void *), texts, inChunk, texts.size(), count);
    }
    return {table, count};
}

}  // namespace qvrtest

#endif
