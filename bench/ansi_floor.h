// The floor of the narrow lookup, for bench_ansi.cpp and, under Wine,
// wine_ansi.cpp: every text in one array; an array of 65,536 (text pointer,
// length) entries indexed by the number (FloorTexts, which bench_ansi.cpp's
// floor of 65001 shares); then one entry per code unit of a flat
// table of the code page (64K bytes for a single-byte page, 64K two-byte
// codes for a double-byte one), written with one check of the room per text.
#ifndef QVR_BENCH_ANSI_FLOOR_H
#define QVR_BENCH_ANSI_FLOOR_H

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qvrbench {

// The floors' texts: every text in one array, zero-terminated, and an array
// of 65,536 (length, text pointer) entries indexed by the number.
template <typename Unit>
class FloorTexts {
  public:
    struct Entry {
        uint32_t length;
        const Unit *text;
    };

    // `texts`: (number, text).
    explicit FloorTexts(const std::vector<std::pair<uint32_t, std::basic_string<Unit>>> &texts) {
        std::vector<size_t> at;
        for (const auto &t : texts) {
            at.push_back(units_.size());
            units_.insert(units_.end(), t.second.begin(), t.second.end());
            units_.push_back(0);
        }
        // Of several texts with one number, the first is found.
        entries_.resize(0x10000);
        for (size_t k = 0; k < texts.size(); ++k) {
            Entry &e = entries_[texts[k].first & 0xFFFF];
            if (texts[k].first <= 0xFFFF && e.text == nullptr) e = {uint32_t(texts[k].second.size()), units_.data() + at[k]};
        }
    }

    // The entry of `number`; nullptr when there is no text of it.
    const Entry *Find(uint32_t number) const {
        if (number > 0xFFFF) return nullptr;
        const Entry *it = &entries_[number];
        return it->text == nullptr ? nullptr : it;
    }

  private:
    std::vector<Unit> units_;
    std::vector<Entry> entries_;
};

template <typename Unit>
class AnsiFloor {
  public:
    // `codes`: every unit's bytes as one code (a single byte as itself, two
    // as lead * 256 + trail); `texts`: (number, text).
    AnsiFloor(const std::vector<uint16_t> &codes, const std::vector<std::pair<uint32_t, std::basic_string<Unit>>> &texts)
        : codes_(codes), texts_(texts) {
        for (size_t u = 0; u < 0x10000; ++u) bytes_[u] = static_cast<uint8_t>(codes_[u]);
        doubleByte_ = std::any_of(codes_.begin(), codes_.end(), [](uint16_t code) { return code > 0xFF; });
    }

    [[gnu::noinline]] int Lookup(uint32_t number, char *buffer, int32_t size) const {
        const typename FloorTexts<Unit>::Entry *it = texts_.Find(number);
        if (it == nullptr || size <= 0) return 0;
        // The texts of the benchmarks always fit, as a host's buffer mostly
        // does: one check of the room per text, none per unit.
        if (size_t(size) <= size_t(it->length) * 2) abort();
        unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
        if (!doubleByte_) {
            for (uint32_t k = 0; k < it->length; ++k) out[k] = bytes_[it->text[k]];
            out[it->length] = 0;
            return 1;
        }
        for (uint32_t k = 0; k < it->length; ++k) {
            const uint16_t code = codes_[it->text[k]];
            if (code > 0xFF) *out++ = static_cast<unsigned char>(code >> 8);
            *out++ = static_cast<unsigned char>(code);
        }
        *out = 0;
        return 1;
    }

  private:
    std::vector<uint16_t> codes_;
    uint8_t bytes_[0x10000];  // the object lives on the heap
    FloorTexts<Unit> texts_;
    bool doubleByte_ = false;
};

}  // namespace qvrbench

#endif
