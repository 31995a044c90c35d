/*
 * Turns MLG blocks into file bytes, either as one vector whose fields can be overridden or piece
 * by piece through a callback. Both ways refuse too many blocks or too large a file before
 * producing output, find block offsets by adding up sizes from the end of the table, and share one
 * routine for the block bytes. The size computation and that routine must agree on the layout, or
 * offsets would miss their blocks. Numeric fields are big-endian, text code units little-endian.
 */
#include "mlg_writer.h"

#include <algorithm>
#include <string>

namespace mlgw {

namespace {

// Where the first block goes: behind the header and the offset table.
uint64_t FirstBlockOffset(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options) {
    // Widened to 64 bits before multiplying, so that a 32-bit size_t cannot wrap before
    // CheckFileSize sees the sum.
    return kMlgHeaderSize + kMlgTableEntrySize * uint64_t{blocks.size()} + options.gap;
}

uint64_t BlockSize(const MlgBlock &block) {
    uint64_t size = kMlgBlockHeaderSize;
    // Counts the text's real units and ignores a length override, because PutBlock writes them all
    // either way.
    for (const MlgRecord &r : block.records) size += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{r.text.size()};
    return size;
}

void Put16(uint8_t *at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

void Put32(uint8_t *at, uint32_t value) {
    Put16(at, static_cast<uint16_t>(value >> 16));
    Put16(at + 2, static_cast<uint16_t>(value & 0xFFFF));
}

// Block `b` of `position` at `out`, which holds BlockSize(b) bytes.
void PutBlock(uint8_t *out, const MlgBlock &b, uint16_t position) {
    Put16(out, b.language ? *b.language : position);
    Put32(out + kMlgBlockCountOffset, b.count ? *b.count : static_cast<uint32_t>(b.records.size()));
    uint8_t *rec = out + kMlgBlockHeaderSize;
    for (const MlgRecord &r : b.records) {
        Put16(rec, r.aux);
        Put16(rec + kMlgRecordNumberOffset, r.number);
        // Without an override the cast loses nothing: CheckTexts has already refused texts longer
        // than the field can express.
        Put16(rec + kMlgRecordLengthOffset, r.length ? *r.length : static_cast<uint16_t>(r.text.size()));
        uint8_t *units = rec + kMlgRecordHeaderSize;
        for (char16_t u : r.text) {
            *units++ = static_cast<uint8_t>(u & 0xFF);  // low byte first
            *units++ = static_cast<uint8_t>(u >> 8);
        }
        // The next record follows the units really written, with no padding, even if the length
        // field claims another number.
        rec = units;
    }
}

// A text with a length override is exempt from the limit, since its size is then not narrowed into
// the 16-bit field.
void CheckTexts(const MlgBlock &block, size_t position) {
    for (const MlgRecord &r : block.records)
        if (!r.length && r.text.size() > kMaxTextUnits)
            throw MlgWriteError("text " + std::to_string(r.number) + " of position " + std::to_string(position) +
                                " has " + std::to_string(r.text.size()) + " code units (at most " +
                                std::to_string(kMaxTextUnits) + ")");
}

void CheckFileSize(uint64_t size, bool checkSize) {
    // Applies even with checkSize off: the writers cast offsets to 32 bits and rely on this test
    // to keep them whole.
    if (size > UINT32_MAX) throw MlgWriteError("file of " + std::to_string(size) + " bytes: offsets are 32-bit");
    if (checkSize && size >= kMaxFileSize)
        throw MlgWriteError("file of " + std::to_string(size) + " bytes: " + kMlgRefusedSizeMessage);
}

// The casts of positions to 16 bits depend on this limit: 65536 blocks end at position 65535, the
// largest that fits.
void CheckBlockCount(size_t count) {
    if (count > kMaxBlocks)
        throw MlgWriteError("too many language blocks: " + std::to_string(count) + " (at most " +
                            std::to_string(kMaxBlocks) + " positions)");
}

}  // namespace

uint64_t MlgBlockSize(const MlgBlock &block) { return BlockSize(block); }

void WriteMlgStreamed(const std::vector<uint64_t> &sizes, const std::function<MlgBlock(size_t)> &block,
                      const std::function<void(const uint8_t *, size_t)> &write, uint32_t reserved,
                      const std::vector<uint8_t> &trailer) {
    CheckBlockCount(sizes.size());
    uint64_t size = kMlgHeaderSize + kMlgTableEntrySize * uint64_t{sizes.size()} + trailer.size();
    for (uint64_t s : sizes) size += s;
    // The sizes alone settle this, so an oversized file is refused before the first call of write.
    CheckFileSize(size, true);
    std::vector<uint8_t> head(kMlgHeaderSize + kMlgTableEntrySize * sizes.size(), 0);
    head[0] = kMlgMagic0;
    head[1] = kMlgMagic1;
    Put32(head.data() + kMlgReservedOffset, reserved);
    // The bound is the last position, not the count: three blocks give 2, while one block and none
    // both give 0.
    Put16(head.data() + kMlgBoundOffset, sizes.empty() ? 0 : static_cast<uint16_t>(sizes.size() - 1));
    // The first block starts right behind the table, as there is no gap here.
    uint64_t at = head.size();
    for (size_t p = 0; p < sizes.size(); ++p) {
        Put32(head.data() + MlgTableEntryOffset(static_cast<uint32_t>(p)), static_cast<uint32_t>(at));
        at += sizes[p];
    }
    write(head.data(), head.size());
    std::vector<uint8_t> bytes;
    for (size_t p = 0; p < sizes.size(); ++p) {
        const MlgBlock b = block(p);
        CheckTexts(b, p);
        // The table is already written with offsets taken from sizes, so a block of another size
        // would displace all that follow. By now the header and the earlier blocks have gone out,
        // so a caller that catches this holds a partial file.
        if (BlockSize(b) != sizes[p])
            throw MlgWriteError("block " + std::to_string(p) + " is not of the size given for it");
        // One buffer serves all blocks in turn, so memory follows the largest block rather than
        // the file.
        bytes.assign(static_cast<size_t>(sizes[p]), 0);
        PutBlock(bytes.data(), b, static_cast<uint16_t>(p));
        write(bytes.data(), bytes.size());
    }
    if (!trailer.empty()) write(trailer.data(), trailer.size());
}

uint64_t MlgFileSize(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options) {
    uint64_t size = FirstBlockOffset(blocks, options);
    for (const MlgBlock &b : blocks) size += BlockSize(b);
    return size + options.trailer.size();
}

std::vector<uint8_t> WriteMlg(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options,
                              MlgLayout *layout) {
    CheckBlockCount(blocks.size());
    // All texts are checked before anything is built or the caller's layout is touched, unlike in
    // WriteMlgStreamed, which sees each text only when its block comes.
    for (size_t p = 0; p < blocks.size(); ++p) CheckTexts(blocks[p], p);
    const uint64_t size = MlgFileSize(blocks, options);
    CheckFileSize(size, options.checkSize);

    MlgLayout local;
    MlgLayout &lay = layout ? *layout : local;
    // Drops what a reused layout still holds; otherwise the push_back below would add to the old
    // record offsets.
    lay = MlgLayout{};
    lay.size = size;

    // Block offsets first, so that the table can be written in one go.
    uint64_t at = FirstBlockOffset(blocks, options);
    lay.blockOffsets.resize(blocks.size());
    lay.recordOffsets.resize(blocks.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        lay.blockOffsets[p] = static_cast<uint32_t>(at);
        uint64_t r = at + kMlgBlockHeaderSize;
        for (const MlgRecord &rec : blocks[p].records) {
            lay.recordOffsets[p].push_back(static_cast<uint32_t>(r));
            r += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t{rec.text.size()};
        }
        // After the last record r stands at the block's end, which is at plus BlockSize, so the
        // next block follows without a gap.
        at = r;
    }

    // Every field at its offset; the gap stays zero, the trailer goes last.
    std::vector<uint8_t> out(static_cast<size_t>(size), 0);
    out[0] = options.magic[0];
    out[1] = options.magic[1];
    PutU32BE(out, kMlgReservedOffset, options.reserved);
    const uint16_t bound = blocks.empty() ? 0 : static_cast<uint16_t>(blocks.size() - 1);
    PutU16BE(out, kMlgBoundOffset, options.bound ? *options.bound : bound);
    for (size_t p = 0; p < blocks.size(); ++p) {
        uint32_t off = lay.blockOffsets[p];
        // An override changes only the table entry. The block itself still goes to its computed
        // offset, which is also what the layout reports.
        if (p < options.offsets.size() && options.offsets[p]) off = *options.offsets[p];
        PutU32BE(out, static_cast<size_t>(MlgTableEntryOffset(static_cast<uint32_t>(p))), off);
    }
    for (size_t p = 0; p < blocks.size(); ++p)
        PutBlock(out.data() + lay.blockOffsets[p], blocks[p], static_cast<uint16_t>(p));
    // MlgFileSize counted the trailer, so the last trailer.size() bytes are free for it and begin
    // where the last block ends.
    std::copy(options.trailer.begin(), options.trailer.end(), out.end() - static_cast<std::ptrdiff_t>(options.trailer.size()));
    return out;
}

void PutU16BE(std::vector<uint8_t> &bytes, size_t offset, uint16_t value) {
    // The higher index goes first, so if just one byte is left at offset, at() throws
    // std::out_of_range before either byte changes.
    bytes.at(offset + 1) = static_cast<uint8_t>(value & 0xFF);
    bytes.at(offset) = static_cast<uint8_t>(value >> 8);
}

void PutU32BE(std::vector<uint8_t> &bytes, size_t offset, uint32_t value) {
    PutU16BE(bytes, offset, static_cast<uint16_t>(value >> 16));
    PutU16BE(bytes, offset + 2, static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace mlgw
