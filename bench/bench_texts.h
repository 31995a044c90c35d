// The random texts the benchmarks of the load and the switch read: `count`
// texts of 10 to 80 code units (U+0020 to U+201F) numbered 0..count-1, in
// random order so that a load has to sort.
#ifndef QVR_BENCH_TEXTS_H
#define QVR_BENCH_TEXTS_H

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <random>
#include <utility>

#include "mlg_writer.h"

namespace qvrbench {

inline mlgw::MlgBlock RandomBlock(size_t count, std::mt19937 &rng) {
    mlgw::MlgBlock block;
    for (size_t i = 0; i < count; ++i) {
        mlgw::MlgRecord r;
        r.number = static_cast<uint16_t>(i);
        const size_t length = 10 + rng() % 71;
        for (size_t k = 0; k < length; ++k) r.text.push_back(static_cast<char16_t>(0x20 + rng() % 0x2000));
        block.records.push_back(std::move(r));
    }
    std::shuffle(block.records.begin(), block.records.end(), rng);
    return block;
}

}  // namespace qvrbench

#endif
