// The MLG file format, byte by byte: the one definition of it, used by the
// loader, by mlgwriter's writer and reader (and so by mlgtool), by the fuzz
// oracles and by the benchmark's baselines. Offsets are from the start of the
// file; integers are big-endian, text code units little-endian.
//
//   header   0: "QV"   2: 4 bytes never read   6: u16 language bound
//            8: u32 block offset of position a, at 8 + 4a
//   block    0: u16 block language (= a)   2: u32 text count   6: records
//   record   0: u16 aux   2: u16 text number   4: u16 length L   6: 2L bytes
//
// Blocks may lie anywhere and in any order; the number of offset table
// entries is stored nowhere. Positions above the language bound never load.
//
// The loader never reads the header's bytes 2 to 5 nor anything after the
// blocks. A file that `mlgtool build --fill-missing` made keeps there the list
// of the texts it filled from other languages, so that no tool takes them
// for translations: bytes 2 to 5 hold the list's offset (u32), and the list,
// after the last block, is
//   list     0: "FILL"   4: u32 entry count N   8: N entries
//   entry    0: u16 position   2: u16 text number   4: u16 the position the
//            text came from
// sorted by position, then number.
// Header only, with no dependency beyond <stdint.h>.
#ifndef QVRLANGW_STRINGS_MLG_FORMAT_H
#define QVRLANGW_STRINGS_MLG_FORMAT_H

#include <stdint.h>

constexpr uint8_t kMlgMagic0 = 'Q';
constexpr uint8_t kMlgMagic1 = 'V';

// Header: the magic, four bytes that the loader never reads, the language
// bound.
constexpr uint32_t kMlgReservedOffset = 2;
constexpr uint32_t kMlgBoundOffset = 6;
constexpr uint32_t kMlgHeaderSize = 8;
// Offset table: one u32 per position, right behind the header.
constexpr uint32_t kMlgTableEntrySize = 4;
// Block header: the block language, then the text count.
constexpr uint32_t kMlgBlockCountOffset = 2;
constexpr uint32_t kMlgBlockHeaderSize = 6;
// Record header: aux, text number, length in code units; the text follows.
constexpr uint32_t kMlgRecordNumberOffset = 2;
constexpr uint32_t kMlgRecordLengthOffset = 4;
constexpr uint32_t kMlgRecordHeaderSize = 6;
constexpr uint32_t kMlgUnitSize = 2;

// The list of filled texts (tools only; the loader never reads it).
constexpr char kMlgFillMagic[] = "FILL";
constexpr uint32_t kMlgFillMagicSize = 4;
constexpr uint32_t kMlgFillCountOffset = 4;
constexpr uint32_t kMlgFillHeaderSize = 8;
constexpr uint32_t kMlgFillNumberOffset = 2;
constexpr uint32_t kMlgFillFromOffset = 4;
constexpr uint32_t kMlgFillEntrySize = 6;

// Limits that follow from the field widths.
constexpr uint32_t kMlgMaxTextUnits = 0xFFFF;
constexpr uint32_t kMlgMaxPositions = 0x10000;

// Files of this size or more are refused before anything is read from them,
// and messages name the limit by kMlgMaxFileSizeText.
constexpr uint64_t kMlgMaxFileSize = uint64_t(1) << 29;
constexpr char kMlgMaxFileSizeText[] = "512 MiB";
static_assert(kMlgMaxFileSize == uint64_t(512) << 20, "kMlgMaxFileSizeText names another size");
// The reason given wherever a size at or above the limit is refused.
constexpr char kMlgRefusedSizeMessage[] = "the loader refuses files of 512 MiB or more";

// The offset of the offset table entry of `position` (64-bit: no wrap).
constexpr uint64_t MlgTableEntryOffset(uint32_t position) {
    return kMlgHeaderSize + uint64_t(kMlgTableEntrySize) * position;
}

constexpr uint32_t MlgReadU16(const uint8_t *p) { return (uint32_t(p[0]) << 8) | p[1]; }
constexpr uint32_t MlgReadU32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// One code unit of a text: low byte first.
constexpr uint16_t MlgReadUnit(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (uint32_t(p[1]) << 8)); }

#endif
