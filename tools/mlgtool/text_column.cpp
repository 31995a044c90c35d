/*
 * Keeps one language's texts as small entries that point into shared byte chunks, with a bitmap
 * telling which numbers have a text. Adding a text checks the bitmap, puts the bytes in the last
 * chunk, then appends an entry to a sorted part with a short unsorted tail. Lookups search both
 * parts, while reading in order first sorts the tail in and drops erased entries. Bytes of
 * replaced or erased texts stay in their chunks until the column is cleared.
 */
#include "text_column.h"

#include "mlg_text.h"

namespace mlgtool {

namespace {

// The chunks a column may hold (a start holds the chunk in 12 bits): 4 GiB,
// well above the texts of one language of an MLG file, which stays below
// 512 MiB, and what replaced texts leave behind.
constexpr size_t kMaxChunks = 4096;

}  // namespace

// The bitmap has 1024 words of 64 bits, made at the first text. Number 130, for example, is bit 2
// of word 2.
void ColumnStore::Mark(uint16_t n, bool on) {
    if (present_.empty()) present_.assign(65536 / 64, 0);
    const uint64_t bit = uint64_t{1} << (n & 63);
    present_[n >> 6] = on ? present_[n >> 6] | bit : present_[n >> 6] & ~bit;
}

uint32_t ColumnStore::Room(size_t size) {
    constexpr size_t kChunk = size_t{1} << 20;
    // A start holds its offset in 20 bits: a chunk ends before 1 MiB.
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < size ||
        chunks_.back().size() + size >= kChunk) {
        // Thrown before a chunk is added, so the index below stays at most 4095 and fits the 12
        // bits above the offset.
        if (chunks_.size() >= kMaxChunks) throw std::length_error("a language's texts exceed 4 GiB");
        // Small columns stay small: chunks grow from 4 KiB to 1 MiB.
        const size_t last = chunks_.empty() ? 2048 : chunks_.back().capacity();
        chunks_.emplace_back();
        // A text of 1 MiB or more gets a chunk of its own size, at offset 0: only the start must
        // fit 20 bits, not the end.
        chunks_.back().reserve(std::max(size, std::min(kChunk, last * 2)));
    }
    // Offset 5 in the third chunk gives 2 << 20 | 5 = 2097157.
    return static_cast<uint32_t>((chunks_.size() - 1) << 20 | chunks_.back().size());
}

uint32_t ColumnStore::Store(std::u16string_view text, uint32_t &size) {
    size_t replaced = 0;
    const std::string utf8 = mlgw::Utf16ToUtf8(text, &replaced);
    // Any replacement means the UTF-8 form would not give the same text back, so the code units
    // are kept instead.
    if (!replaced) {
        const uint32_t start = Room(utf8.size());
        chunks_.back() += utf8;
        size = static_cast<uint32_t>(utf8.size());
        return start;
    }
    const uint32_t start = Room(text.size() * 2);
    chunks_.back().append(reinterpret_cast<const char *>(text.data()), text.size() * 2);
    size = static_cast<uint32_t>(text.size()) | kUtf16;
    return start;
}

void ColumnStore::Append(Entry e) {
    // An equal number is in order too: it occurs when a text was erased and added again, and the
    // erased entry still stands before it.
    if (sorted_ == entries_->size() && (entries_->empty() || entries_->back().number <= e.number)) ++sorted_;
    entries_.Write().push_back(e);
    ++count_;
    Mark(e.number, true);
    // The unsorted tail stays short, so that finding in it is quick: at
    // about the square root of the count it is sorted into the rest.
    const size_t tail = entries_->size() - sorted_;
    // With 10000 sorted entries, a tail of 101 is merged (10201 > 10101), one of 100 is not (10000
    // < 10100).
    if (tail > 64 && tail * tail > entries_->size()) {
        auto byNumber = [](const Entry &a, const Entry &b) { return a.number < b.number; };
        std::deque<Entry> &entries = entries_.Write();
        const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(sorted_);
        std::sort(middle, entries.end(), byNumber);
        std::inplace_merge(entries.begin(), middle, entries.end(), byNumber);
        sorted_ = entries.size();
    }
}

bool ColumnStore::Add(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::u16string_view text) {
    if (Has(n)) return false;
    if (offset) offsets_ = true;
    Entry e{n, aux, offset ? offset : static_cast<uint32_t>(line), 0, 0};
    e.start = Store(text, e.size);
    Append(e);
    return true;
}

bool ColumnStore::AddUtf8(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::string_view utf8) {
    if (Has(n)) return false;
    if (offset) offsets_ = true;
    Entry e{n, aux, offset ? offset : static_cast<uint32_t>(line), Room(utf8.size()), static_cast<uint32_t>(utf8.size())};
    chunks_.back().append(utf8.data(), utf8.size());
    Append(e);
    return true;
}

void ColumnStore::Put(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::u16string_view text) {
    Entry *e = FindMutable(n);
    if (!e) {
        Add(n, aux, line, offset, text);
        return;
    }
    e->aux = aux;
    e->where = offset ? offset : static_cast<uint32_t>(line);
    // Start and size change only after the bytes are stored, so if Room throws, the entry still
    // points at its old text.
    uint32_t size = 0;
    const uint32_t start = Store(text, size);
    e->start = start;
    e->size = size;
}

bool ColumnStore::Erase(uint16_t n) {
    Entry *e = FindMutable(n);
    if (!e) return false;
    // The entry keeps its number and place, so the sorted part stays in order for the binary
    // search.
    e->size = kErased;
    Mark(n, false);
    --count_;
    ++erased_;
    return true;
}

void ColumnStore::Clear() { *this = ColumnStore(); }

void ColumnStore::Sort() const {
    std::deque<Entry> &entries = entries_.Write();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry &e) { return e.size == kErased; }),
                  entries.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.number < b.number; });
    sorted_ = entries.size();
    erased_ = 0;
}

const std::deque<ColumnStore::Entry> &ColumnStore::Sorted() const {
    // An untouched column skips the sort, which keeps the call an iterator makes at each step
    // cheap.
    if (sorted_ != entries_->size() || erased_) Sort();
    return *entries_;
}

size_t ColumnStore::Position(uint16_t n) const {
    if (!Has(n)) return kNone;
    // In the sorted part by halves (past erased entries of the number), in
    // the short tail one by one.
    auto it = std::lower_bound(entries_->begin(), entries_->begin() + static_cast<std::ptrdiff_t>(sorted_), n,
                               [](const Entry &e, uint16_t v) { return e.number < v; });
    for (; it != entries_->begin() + static_cast<std::ptrdiff_t>(sorted_) && it->number == n; ++it)
        if (it->size != kErased) return static_cast<size_t>(it - entries_->begin());
    for (size_t i = sorted_; i < entries_->size(); ++i)
        if ((*entries_)[i].number == n && (*entries_)[i].size != kErased) return i;
    return kNone;
}

const ColumnStore::Entry *ColumnStore::Find(uint16_t n) const {
    const size_t at = Position(n);
    return at == kNone ? nullptr : &(*entries_)[at];
}

std::u16string ColumnStore::Text(const Entry &e) const {
    if (e.size & kUtf16) {
        std::u16string out(e.size & ~kUtf16, u'\0');
        // Copied as bytes, because a text can start at an odd offset in its chunk, where char16_t
        // may not be read directly.
        std::copy_n(Bytes(e.start), out.size() * 2, reinterpret_cast<char *>(&out[0]));
        return out;
    }
    std::u16string out;
    mlgw::Utf8ToUtf16(std::string_view(Bytes(e.start), e.size), out);
    return out;
}

bool ColumnStore::Utf8(const Entry &e, std::string_view &out) const {
    if (e.size & kUtf16) return false;
    out = std::string_view(Bytes(e.start), e.size);
    return true;
}

}  // namespace mlgtool
