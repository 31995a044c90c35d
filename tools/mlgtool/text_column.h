// The texts of one language by number, in a fraction of the memory of a map
// of UTF-16 strings: one compact entry per text, the texts as UTF-8 in one
// buffer (a text with an unpaired surrogate, which UTF-8 cannot carry, as
// its UTF-16 code units), so that a table holds about what its CSV source
// holds. It reads like the std::map<uint16_t, Value> it replaced, in number
// order; the values it hands out are made on each access, copies (a
// pointer into one lives only as long as the full expression).
#ifndef MLGTOOL_TEXT_COLUMN_H
#define MLGTOOL_TEXT_COLUMN_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mlgtool {

// One text of a language as a column hands it out.
struct TableText {
    uint16_t aux = 0;
    std::u16string text;
    size_t line = 0;      // source line (CSV), 0 when unknown
    uint32_t offset = 0;  // record offset (MLG), 0 when unknown
};

// A deque made at the first text and moved without failing (std::deque
// allocates when it is made or moved), so that a table of many empty
// languages costs nothing and a vector of columns grows by moving them,
// not by copying.
template <typename T>
class MovableDeque {
  public:
    MovableDeque() = default;
    MovableDeque(const MovableDeque &o) : d_(o.d_ ? new std::deque<T>(*o.d_) : nullptr) {}
    MovableDeque(MovableDeque &&o) noexcept : d_(std::move(o.d_)) {}
    MovableDeque &operator=(const MovableDeque &o) {
        d_.reset(o.d_ ? new std::deque<T>(*o.d_) : nullptr);
        return *this;
    }
    MovableDeque &operator=(MovableDeque &&o) noexcept {
        d_ = std::move(o.d_);
        return *this;
    }
    // Reading: an empty one while there is none.
    const std::deque<T> &operator*() const { return d_ ? *d_ : Empty(); }
    const std::deque<T> *operator->() const { return &**this; }
    // Writing: made when needed.
    std::deque<T> &Write() const {
        if (!d_) d_.reset(new std::deque<T>);
        return *d_;
    }

  private:
    static const std::deque<T> &Empty() {
        static const std::deque<T> empty;
        return empty;
    }
    mutable std::unique_ptr<std::deque<T>> d_;
};

// What a column keeps of each text: where its bytes are, and its number,
// aux value, line and offset.
class ColumnStore {
  public:
    struct Entry {
        uint16_t number = 0, aux = 0;
        // The source line of a CSV text, the record offset of an MLG one
        // (a column holds one kind: see Offsets).
        uint32_t where = 0;
        uint32_t start = 0;  // chunk << 20 | offset in the chunk
        uint32_t size = 0;   // bytes; kUtf16 set: UTF-16 code units, 2 bytes each
    };
    // Whether `where` is a record offset (the texts came from an MLG file).
    bool Offsets() const { return offsets_; }
    size_t LineOf(const Entry &e) const { return offsets_ ? 0 : e.where; }
    uint32_t OffsetOf(const Entry &e) const { return offsets_ ? e.where : 0; }
    static constexpr uint32_t kUtf16 = 0x80000000u;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool Has(uint16_t n) const { return !present_.empty() && (present_[n >> 6] >> (n & 63) & 1); }
    // The entry of `n`, or nullptr; valid until the column changes or is
    // iterated (Sorted).
    const Entry *Find(uint16_t n) const;
    // Where the entry of `n` stands, kNone when there is none; valid as Find.
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t Position(uint16_t n) const;
    const Entry &At(size_t position) const { return (*entries_)[position]; }
    // The entries in number order.
    const std::deque<Entry> &Sorted() const;
    std::u16string Text(const Entry &e) const;
    // The text as UTF-8, for one that has no unpaired surrogate; false else.
    bool Utf8(const Entry &e, std::string_view &out) const;

    // Adds text `n`; false (nothing added) when the column has it already.
    bool Add(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::u16string_view text);
    // The same for a text given as valid UTF-8.
    bool AddUtf8(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::string_view utf8);
    // Adds or replaces text `n`.
    void Put(uint16_t n, uint16_t aux, size_t line, uint32_t offset, std::u16string_view text);
    bool Erase(uint16_t n);
    void Clear();

  private:
    static constexpr uint32_t kErased = 0xFFFFFFFFu;

    void Append(Entry e);
    void Mark(uint16_t n, bool on);
    void Sort() const;
    Entry *FindMutable(uint16_t n) { return const_cast<Entry *>(Find(n)); }
    uint32_t Store(std::u16string_view text, uint32_t &size);
    // Room for `size` bytes in the last chunk (a new one when it has none);
    // their start.
    uint32_t Room(size_t size);
    const char *Bytes(uint32_t start) const { return chunks_[start >> 20].data() + (start & 0xFFFFF); }

    // Both grow without copying what they hold: the entries in a deque, the
    // bytes in chunks of up to 1 MiB (a text's bytes stay in one). The
    // entries are sorted by number up to sorted_, the few after it are not
    // (texts added since); erased ones keep kErased as size until Sorted()
    // drops them.
    MovableDeque<Entry> entries_;
    mutable size_t sorted_ = 0;
    mutable size_t erased_ = 0;
    std::vector<std::string> chunks_;
    bool offsets_ = false;
    std::vector<uint64_t> present_;  // a bit per number, once there is a text
    size_t count_ = 0;
};

// TableText for a text column, the text alone for a column of what
// translations were made from.
template <typename Value>
Value MakeColumnValue(const ColumnStore &store, const ColumnStore::Entry &e);

template <>
inline TableText MakeColumnValue<TableText>(const ColumnStore &store, const ColumnStore::Entry &e) {
    return TableText{e.aux, store.Text(e), store.LineOf(e), store.OffsetOf(e)};
}

template <>
inline std::u16string MakeColumnValue<std::u16string>(const ColumnStore &store, const ColumnStore::Entry &e) {
    return store.Text(e);
}

template <typename Value>
class BasicColumn {
  public:
    using value_type = std::pair<uint16_t, Value>;

    // An iterator from begin() goes in number order; one from find() only
    // stands for its text. Both are spent when the column changes.
    class const_iterator {
      public:
        struct Arrow {
            value_type value;
            const value_type *operator->() const { return &value; }
        };
        const_iterator() = default;
        const_iterator(const ColumnStore *store, size_t position) : store_(store), position_(position) {}
        value_type operator*() const {
            const ColumnStore::Entry &e = store_->At(position_);
            return value_type(e.number, MakeColumnValue<Value>(*store_, e));
        }
        Arrow operator->() const { return Arrow{**this}; }
        const ColumnStore::Entry &Stored() const { return store_->At(position_); }
        const_iterator &operator++() {
            if (++position_ >= store_->Sorted().size()) position_ = ColumnStore::kNone;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return position_ == o.position_; }
        bool operator!=(const const_iterator &o) const { return position_ != o.position_; }

      private:
        const ColumnStore *store_ = nullptr;
        size_t position_ = ColumnStore::kNone;  // kNone: the end
    };
    using iterator = const_iterator;

    const_iterator begin() const {
        return const_iterator(&store_, store_.Sorted().empty() ? ColumnStore::kNone : 0);
    }
    const_iterator end() const { return const_iterator(&store_, ColumnStore::kNone); }
    const_iterator find(uint16_t n) const { return const_iterator(&store_, store_.Position(n)); }
    size_t size() const { return store_.size(); }
    bool empty() const { return store_.empty(); }
    size_t count(uint16_t n) const { return store_.Has(n) ? 1 : 0; }
    Value at(uint16_t n) const {
        const ColumnStore::Entry *e = store_.Find(n);
        if (!e) throw std::out_of_range("no text " + std::to_string(n));
        return MakeColumnValue<Value>(store_, *e);
    }
    size_t erase(uint16_t n) { return store_.Erase(n) ? 1 : 0; }
    void clear() { store_.Clear(); }
    const ColumnStore &Store() const { return store_; }
    ColumnStore &Store() { return store_; }

    // std::map's emplace, but for the iterator: the text already there when
    // the column has `n`, end() when it was added.
    std::pair<const_iterator, bool> emplace(uint16_t n, const Value &value) {
        if (!Add(n, value)) return {find(n), false};
        return {end(), true};
    }
    // Adds or replaces text `n`.
    void Set(uint16_t n, const Value &value);

  private:
    bool Add(uint16_t n, const Value &value);
    ColumnStore store_;
};

template <>
inline bool BasicColumn<TableText>::Add(uint16_t n, const TableText &t) {
    return store_.Add(n, t.aux, t.line, t.offset, t.text);
}
template <>
inline bool BasicColumn<std::u16string>::Add(uint16_t n, const std::u16string &t) {
    return store_.Add(n, 0, 0, 0, t);
}
template <>
inline void BasicColumn<TableText>::Set(uint16_t n, const TableText &t) {
    store_.Put(n, t.aux, t.line, t.offset, t.text);
}
template <>
inline void BasicColumn<std::u16string>::Set(uint16_t n, const std::u16string &t) {
    store_.Put(n, 0, 0, 0, t);
}

// The texts of a language, and the reference texts its translations were
// made from (text_table.h).
using TextColumn = BasicColumn<TableText>;
using FromColumn = BasicColumn<std::u16string>;

}  // namespace mlgtool

#endif
