#include "text_column.h"

#include "mlg_text.h"

namespace mlgtool {

namespace {

// The bytes a column may hold: a table of one language holds less than an
// MLG file, which stays below 512 MiB; replaced texts leave their old bytes.
constexpr size_t kMaxColumnBytes = 0x7FFFFFFFu;

}  // namespace

void ColumnStore::Mark(uint16_t n, bool on) {
    if (present_.empty()) present_.assign(65536 / 64, 0);
    const uint64_t bit = uint64_t{1} << (n & 63);
    present_[n >> 6] = on ? present_[n >> 6] | bit : present_[n >> 6] & ~bit;
}

uint32_t ColumnStore::Store(std::u16string_view text, uint32_t &size) {
    const size_t start = bytes_.size();
    size_t replaced = 0;
    bytes_ += mlgw::Utf16ToUtf8(text, &replaced);
    size = static_cast<uint32_t>(bytes_.size() - start);
    if (replaced) {
        bytes_.resize(start);
        bytes_.append(reinterpret_cast<const char *>(text.data()), text.size() * 2);
        size = static_cast<uint32_t>(text.size()) | kUtf16;
    }
    if (bytes_.size() > kMaxColumnBytes) throw std::length_error("a language's texts exceed 2 GiB");
    return static_cast<uint32_t>(start);
}

void ColumnStore::Append(Entry e) {
    if (!entries_.empty() && sorted_ && entries_.back().number > e.number) sorted_ = false;
    entries_.push_back(e);
    ++count_;
    Mark(e.number, true);
    if (!index_.empty()) {
        index_[e.number] = static_cast<uint32_t>(entries_.size());
    } else if (count_ >= kIndexFrom) {
        Index();
    }
}

void ColumnStore::Index() const {
    index_.assign(65536, 0);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].size != kErased) index_[entries_[i].number] = static_cast<uint32_t>(i + 1);
}

bool ColumnStore::Add(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::u16string_view text) {
    if (Has(n)) return false;
    Entry e{n, aux, static_cast<uint32_t>(line), offset, 0, 0};
    e.start = Store(text, e.size);
    Append(e);
    return true;
}

bool ColumnStore::AddUtf8(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::string_view utf8) {
    if (Has(n)) return false;
    Entry e{n, aux, static_cast<uint32_t>(line), offset, static_cast<uint32_t>(bytes_.size()),
            static_cast<uint32_t>(utf8.size())};
    bytes_.append(utf8.data(), utf8.size());
    if (bytes_.size() > kMaxColumnBytes) throw std::length_error("a language's texts exceed 2 GiB");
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
    e->line = static_cast<uint32_t>(line);
    e->offset = offset;
    uint32_t size = 0;
    const uint32_t start = Store(text, size);
    e->start = start;
    e->size = size;
}

bool ColumnStore::Erase(uint16_t n) {
    Entry *e = FindMutable(n);
    if (!e) return false;
    e->size = kErased;
    Mark(n, false);
    --count_;
    sorted_ = false;  // the next sort drops it
    if (!index_.empty()) index_[n] = 0;
    return true;
}

void ColumnStore::Clear() { *this = ColumnStore(); }

void ColumnStore::Sort() const {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry &e) { return e.size == kErased; }),
                   entries_.end());
    std::sort(entries_.begin(), entries_.end(), [](const Entry &a, const Entry &b) { return a.number < b.number; });
    sorted_ = true;
    if (entries_.size() >= kIndexFrom) Index();
    else index_.clear();
}

const std::vector<ColumnStore::Entry> &ColumnStore::Sorted() const {
    if (!sorted_) Sort();
    return entries_;
}

const ColumnStore::Entry *ColumnStore::Find(uint16_t n) const {
    if (!Has(n)) return nullptr;
    // The index finds an entry wherever it stands, sorted or not; without
    // one (a small column) the entries are sorted and searched.
    if (!index_.empty()) return &entries_[index_[n] - 1];
    if (!sorted_) Sort();
    auto it = std::lower_bound(entries_.begin(), entries_.end(), n,
                               [](const Entry &e, uint16_t v) { return e.number < v; });
    return it != entries_.end() && it->number == n ? &*it : nullptr;
}

std::u16string ColumnStore::Text(const Entry &e) const {
    if (e.size & kUtf16) {
        std::u16string out(e.size & ~kUtf16, u'\0');
        std::copy_n(bytes_.data() + e.start, out.size() * 2, reinterpret_cast<char *>(&out[0]));
        return out;
    }
    std::u16string out;
    mlgw::Utf8ToUtf16(std::string_view(bytes_).substr(e.start, e.size), out);
    return out;
}

bool ColumnStore::Utf8(const Entry &e, std::string_view &out) const {
    if (e.size & kUtf16) return false;
    out = std::string_view(bytes_).substr(e.start, e.size);
    return true;
}

}  // namespace mlgtool
