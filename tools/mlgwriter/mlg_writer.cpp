/*
 * Lays out and writes an MLG file in one buffer. WriteMlg first checks the limits, then computes
 * all offsets, and finally stores header, table, blocks and trailer at those offsets. MlgFileSize
 * and the layout loop must count the same bytes, since the buffer is allocated from the former and
 * filled by the latter. Overrides in the options, blocks and records change only the values stored
 * in fields, not where anything is placed.
 */
#include "mlg_writer.h"

#include <algorithm>
#include <string>

namespace mlgw {

namespace {

// Where the first block goes: behind the header and the offset table.
uint64_t FirstBlockOffset(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options) {
    // One table entry per block, even when options.bound claims another number.
    return kMlgHeaderSize + kMlgTableEntrySize * uint64_t{blocks.size()} + options.gap;
}

uint64_t BlockSize(const MlgBlock &block) {
    uint64_t size = kMlgBlockHeaderSize;
    // Counts the text's real size, not a `length` override, as all its units are written. The
    // 64-bit sum does not wrap where size_t is 32 bits.
    for (const MlgRecord &r : block.records) size += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{r.text.size()};
    return size;
}

}  // namespace

uint64_t MlgFileSize(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options) {
    uint64_t size = FirstBlockOffset(blocks, options);
    for (const MlgBlock &b : blocks) size += BlockSize(b);
    return size + options.trailer.size();
}

std::vector<uint8_t> WriteMlg(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options,
                              MlgLayout *layout) {
    if (blocks.size() > kMaxBlocks)
        throw MlgWriteError("too many language blocks: " + std::to_string(blocks.size()) + " (at most " +
                            std::to_string(kMaxBlocks) + " positions)");
    for (size_t p = 0; p < blocks.size(); ++p) {
        for (size_t i = 0; i < blocks[p].records.size(); ++i) {
            const MlgRecord &r = blocks[p].records[i];
            // Without an override the size is cast to 16 bits further down, where 65536 units
            // would be stored as length 0. An override is stored instead of the size, so such a
            // text may be longer.
            if (!r.length && r.text.size() > kMaxTextUnits)
                throw MlgWriteError("text " + std::to_string(r.number) + " of position " +
                                    std::to_string(p) + " has " + std::to_string(r.text.size()) +
                                    " code units (at most " + std::to_string(kMaxTextUnits) + ")");
        }
    }
    // Checked before anything is allocated. The 4 GiB limit holds even with checkSize off, because
    // the casts of offsets to uint32_t below rely on it.
    const uint64_t size = MlgFileSize(blocks, options);
    if (size > UINT32_MAX)
        throw MlgWriteError("file of " + std::to_string(size) + " bytes: offsets are 32-bit");
    if (options.checkSize && size >= kMaxFileSize)
        throw MlgWriteError("file of " + std::to_string(size) + " bytes: " + kMlgRefusedSizeMessage);

    MlgLayout local;
    MlgLayout &lay = layout ? *layout : local;
    // Clears what an earlier call left in the caller's object. The checks above throw before this,
    // so a refused input leaves it untouched.
    lay = MlgLayout{};
    lay.size = size;

    // Block offsets first, so that the table can be written in one go.
    uint64_t at = FirstBlockOffset(blocks, options);
    lay.blockOffsets.resize(blocks.size());
    lay.recordOffsets.resize(blocks.size());
    // Two blocks without a gap start at 8 + 2 * 4 = 16. If the first holds one record of 3 units,
    // that record is at 22 and the second block at 22 + 6 + 6 = 34.
    for (size_t p = 0; p < blocks.size(); ++p) {
        lay.blockOffsets[p] = static_cast<uint32_t>(at);
        uint64_t r = at + kMlgBlockHeaderSize;
        for (const MlgRecord &rec : blocks[p].records) {
            lay.recordOffsets[p].push_back(static_cast<uint32_t>(r));
            r += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{rec.text.size()};
        }
        at = r;
    }

    // Every field at its offset; the gap stays zero, the trailer goes last.
    std::vector<uint8_t> out(static_cast<size_t>(size), 0);
    out[0] = options.magic[0];
    out[1] = options.magic[1];
    PutU32BE(out, kMlgReservedOffset, options.reserved);
    // The bound is the last position, not the count; the empty case is split off because 0 - 1
    // would become 65535.
    const uint16_t bound = blocks.empty() ? 0 : static_cast<uint16_t>(blocks.size() - 1);
    PutU16BE(out, kMlgBoundOffset, options.bound ? *options.bound : bound);
    for (size_t p = 0; p < blocks.size(); ++p) {
        uint32_t off = lay.blockOffsets[p];
        // Only the table entry changes; the block itself is still written at its real offset.
        if (p < options.offsets.size() && options.offsets[p]) off = *options.offsets[p];
        PutU32BE(out, static_cast<size_t>(MlgTableEntryOffset(static_cast<uint32_t>(p))), off);
    }
    for (size_t p = 0; p < blocks.size(); ++p) {
        const MlgBlock &b = blocks[p];
        const size_t at = lay.blockOffsets[p];
        PutU16BE(out, at, b.language ? *b.language : static_cast<uint16_t>(p));
        PutU32BE(out, at + kMlgBlockCountOffset, b.count ? *b.count : static_cast<uint32_t>(b.records.size()));
        for (size_t i = 0; i < b.records.size(); ++i) {
            const MlgRecord &r = b.records[i];
            const size_t rec = lay.recordOffsets[p][i];
            PutU16BE(out, rec, r.aux);
            PutU16BE(out, rec + kMlgRecordNumberOffset, r.number);
            PutU16BE(out, rec + kMlgRecordLengthOffset, r.length ? *r.length : static_cast<uint16_t>(r.text.size()));
            // These writes are unchecked. They stay within the buffer because the layout set aside
            // two bytes for each unit of r.text, whatever `length` says.
            uint8_t *units = out.data() + rec + kMlgRecordHeaderSize;
            for (char16_t u : r.text) {
                *units++ = static_cast<uint8_t>(u & 0xFF);  // low byte first
                *units++ = static_cast<uint8_t>(u >> 8);
            }
        }
    }
    // The size includes the trailer, so counting back from the end lands right behind the last
    // block.
    std::copy(options.trailer.begin(), options.trailer.end(), out.end() - static_cast<std::ptrdiff_t>(options.trailer.size()));
    return out;
}

void PutU16BE(std::vector<uint8_t> &bytes, size_t offset, uint16_t value) {
    // The higher index goes first: if it is past the end, at() throws std::out_of_range before any
    // byte has changed.
    bytes.at(offset + 1) = static_cast<uint8_t>(value & 0xFF);
    bytes.at(offset) = static_cast<uint8_t>(value >> 8);
}

void PutU32BE(std::vector<uint8_t> &bytes, size_t offset, uint32_t value) {
    // The high half goes first, so 0x01020304 is stored as 01 02 03 04. If only the first half
    // fits, it is already written when the second throws.
    PutU16BE(bytes, offset, static_cast<uint16_t>(value >> 16));
    PutU16BE(bytes, offset + 2, static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace mlgw
