// mlgwriter: builds MLG files byte by byte.
//
// The library only reads MLG files; this module writes them, for mlgtool and
// for the test programs (native and MinGW). It depends on the C++17 standard
// library alone.
//
// WriteMlg writes the layout of strings/mlg_format.h (the format's one
// definition, which the library's loader uses too): the header, an offset
// table of blocks.size() entries, then the blocks in position order.
//
// Records are written in the order given: sorting is the caller's business,
// so that tests can make files with unsorted or duplicate numbers. Every field
// can be overridden to make defective files; the defaults give a file that the
// loader accepts.
#ifndef MLG_WRITER_H
#define MLG_WRITER_H

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "strings/mlg_format.h"

namespace mlgw {

// The format's limits, under the names the tool uses: files of kMaxFileSize
// or larger are refused by the loader; a text record's length field is 16
// bits; positions are 16-bit, as the language bound is a u16.
constexpr uint64_t kMaxFileSize = kMlgMaxFileSize;
constexpr size_t kMaxTextUnits = kMlgMaxTextUnits;
constexpr size_t kMaxBlocks = kMlgMaxPositions;

// Both structures have constructors rather than being aggregates, so that
// the short forms {aux, number, u"text"} and {{record, ...}} compile without
// -Wmissing-field-initializers warnings.
struct MlgRecord {
    MlgRecord() = default;
    MlgRecord(uint16_t aux, uint16_t number, std::u16string text,
              std::optional<uint16_t> length = std::nullopt)
        : aux(aux), number(number), text(std::move(text)), length(length) {}

    uint16_t aux = 0;
    uint16_t number = 0;
    std::u16string text;
    // Written as the length field instead of text.size(); the text's code
    // units are written all the same (for records whose length lies).
    std::optional<uint16_t> length;
};

struct MlgBlock {
    MlgBlock() = default;
    MlgBlock(std::vector<MlgRecord> records) : records(std::move(records)) {}

    std::vector<MlgRecord> records;
    // Written as the block language instead of the block's position.
    std::optional<uint16_t> language;
    // Written as the text count instead of records.size().
    std::optional<uint32_t> count;
};

struct MlgWriteOptions {
    std::array<uint8_t, 2> magic{{kMlgMagic0, kMlgMagic1}};
    uint32_t reserved = 0;            // bytes 2 to 5
    std::optional<uint16_t> bound;    // default: blocks.size() - 1 (0 for none)
    // Per position, a value written into the offset table instead of the
    // block's real offset (positions past the end of the vector keep theirs).
    std::vector<std::optional<uint32_t>> offsets;
    uint32_t gap = 0;                 // zero bytes between table and first block
    std::vector<uint8_t> trailer;     // bytes appended after the last block
    bool checkSize = true;            // refuse files of kMaxFileSize or more
};

// Where WriteMlg put things, for tests that patch bytes afterwards.
struct MlgLayout {
    uint64_t size = 0;
    std::vector<uint32_t> blockOffsets;                // per position
    std::vector<std::vector<uint32_t>> recordOffsets;  // per position, per record
};

// Thrown by WriteMlg for input that cannot be written: a text longer than
// 65535 code units without a length override, more than 65536 blocks, a file
// of 512 MiB or more (unless checkSize is false), or one past 4 GiB.
class MlgWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Size in bytes of the file that WriteMlg would make; no check, no allocation.
uint64_t MlgFileSize(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options = {});

// The bytes of the MLG file holding `blocks` at positions 0, 1, ...
std::vector<uint8_t> WriteMlg(const std::vector<MlgBlock> &blocks,
                              const MlgWriteOptions &options = {},
                              MlgLayout *layout = nullptr);

// The bytes of one block: its header and records, as WriteMlg lays it out.
uint64_t MlgBlockSize(const MlgBlock &block);

// WriteMlg of a file too large to build in memory first (the default
// options only): `sizes` holds each block's MlgBlockSize, `block(p)` hands
// out block p when its turn comes, and `write` gets the file's bytes in
// order. The same checks as WriteMlg, each before anything of what it
// refuses is written: a text of a block is checked when the block comes.
// `reserved` goes into bytes 2 to 5 and `trailer` after the last block, as
// the options of WriteMlg put them.
void WriteMlgStreamed(const std::vector<uint64_t> &sizes, const std::function<MlgBlock(size_t position)> &block,
                      const std::function<void(const uint8_t *bytes, size_t size)> &write, uint32_t reserved = 0,
                      const std::vector<uint8_t> &trailer = {});

// Big-endian stores into an existing buffer (offset + width must fit).
void PutU16BE(std::vector<uint8_t> &bytes, size_t offset, uint16_t value);
void PutU32BE(std::vector<uint8_t> &bytes, size_t offset, uint32_t value);

}  // namespace mlgw

#endif
