#include "mlg_writer.h"

#include <string>

namespace mlgw {

namespace {

void AppendU16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

void AppendU32(std::vector<uint8_t> &out, uint32_t v) {
    AppendU16(out, static_cast<uint16_t>(v >> 16));
    AppendU16(out, static_cast<uint16_t>(v & 0xFFFF));
}

uint64_t BlockSize(const MlgBlock &block) {
    uint64_t size = 6;
    for (const MlgRecord &r : block.records) size += 6 + 2 * uint64_t{r.text.size()};
    return size;
}

}  // namespace

uint64_t MlgFileSize(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options) {
    uint64_t size = 8 + 4 * uint64_t{blocks.size()} + options.gap;
    for (const MlgBlock &b : blocks) size += BlockSize(b);
    return size + options.trailer.size();
}

std::vector<uint8_t> WriteMlg(const std::vector<MlgBlock> &blocks, const MlgWriteOptions &options,
                              MlgLayout *layout) {
    if (blocks.size() > kMaxBlocks)
        throw MlgWriteError("too many language blocks: " + std::to_string(blocks.size()) +
                            " (at most 65536 positions)");
    for (size_t p = 0; p < blocks.size(); ++p) {
        for (size_t i = 0; i < blocks[p].records.size(); ++i) {
            const MlgRecord &r = blocks[p].records[i];
            if (!r.length && r.text.size() > kMaxTextUnits)
                throw MlgWriteError("text " + std::to_string(r.number) + " of position " +
                                    std::to_string(p) + " has " + std::to_string(r.text.size()) +
                                    " code units (at most 65535)");
        }
    }
    const uint64_t size = MlgFileSize(blocks, options);
    if (size > UINT32_MAX)
        throw MlgWriteError("file of " + std::to_string(size) + " bytes: offsets are 32-bit");
    if (options.checkSize && size >= kMaxFileSize)
        throw MlgWriteError("file of " + std::to_string(size) +
                            " bytes: the loader refuses files of 512 MiB or more");

    MlgLayout local;
    MlgLayout &lay = layout ? *layout : local;
    lay = MlgLayout{};
    lay.size = size;

    // Block offsets first, so that the table can be written in one go.
    uint64_t at = 8 + 4 * uint64_t{blocks.size()} + options.gap;
    lay.blockOffsets.resize(blocks.size());
    lay.recordOffsets.resize(blocks.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        lay.blockOffsets[p] = static_cast<uint32_t>(at);
        uint64_t r = at + 6;
        for (const MlgRecord &rec : blocks[p].records) {
            lay.recordOffsets[p].push_back(static_cast<uint32_t>(r));
            r += 6 + 2 * uint64_t{rec.text.size()};
        }
        at = r;
    }

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(size));
    out.push_back(options.magic[0]);
    out.push_back(options.magic[1]);
    AppendU32(out, options.reserved);
    uint16_t bound = blocks.empty() ? 0 : static_cast<uint16_t>(blocks.size() - 1);
    AppendU16(out, options.bound ? *options.bound : bound);
    for (size_t p = 0; p < blocks.size(); ++p) {
        uint32_t off = lay.blockOffsets[p];
        if (p < options.offsets.size() && options.offsets[p]) off = *options.offsets[p];
        AppendU32(out, off);
    }
    out.insert(out.end(), options.gap, 0);
    for (size_t p = 0; p < blocks.size(); ++p) {
        const MlgBlock &b = blocks[p];
        AppendU16(out, b.language ? *b.language : static_cast<uint16_t>(p));
        AppendU32(out, b.count ? *b.count : static_cast<uint32_t>(b.records.size()));
        for (const MlgRecord &r : b.records) {
            AppendU16(out, r.aux);
            AppendU16(out, r.number);
            AppendU16(out, r.length ? *r.length : static_cast<uint16_t>(r.text.size()));
            for (char16_t u : r.text) {
                out.push_back(static_cast<uint8_t>(u & 0xFF));
                out.push_back(static_cast<uint8_t>(u >> 8));
            }
        }
    }
    out.insert(out.end(), options.trailer.begin(), options.trailer.end());
    return out;
}

void PutU16BE(std::vector<uint8_t> &bytes, size_t offset, uint16_t value) {
    bytes.at(offset + 1) = static_cast<uint8_t>(value & 0xFF);
    bytes.at(offset) = static_cast<uint8_t>(value >> 8);
}

void PutU32BE(std::vector<uint8_t> &bytes, size_t offset, uint32_t value) {
    PutU16BE(bytes, offset, static_cast<uint16_t>(value >> 16));
    PutU16BE(bytes, offset + 2, static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace mlgw
