// The shape of the code-page data in tables.cpp, which tools/cpdump/dump.sh
// writes from WideCharToMultiByte(cp, 0, ...) on the reference system. Only
// codepages.cpp reads it; everything else goes through codepages.h.
#ifndef QVRLANGW_CP_DATA_H
#define QVRLANGW_CP_DATA_H

#include <stddef.h>
#include <stdint.h>

// How a code page turns code units into bytes.
enum CodePageKind : uint8_t {
    kCodePageSbcs = 1,     // one byte a unit, from a table
    kCodePageDbcs = 2,     // one or two bytes a unit, from a table
    kCodePageUtf7 = 3,     // by code
    kCodePageUtf8 = 4,     // by code
    kCodePageSymbol = 5,   // 42: units 0000-001F and F020-F0FF only, by code
    kCodePageGb18030 = 6,  // one or two bytes from a table, four bytes by rule
};

// What GB18030 has beyond a table: `four` lists runs of BMP units whose
// four-byte codes have consecutive linear numbers (81 30 81 30 is 0) as
// (first unit, count, first number); `pairs` the characters outside the BMP
// whose code is two bytes, as (high unit, low unit, code). Every other pair
// has the four-byte code numbered 189000 + (character - 0x10000).
struct Gb18030Data {
    const uint16_t *four;
    uint32_t fourSize;  // uint16_t items, three a run
    const uint16_t *pairs;
    uint32_t pairsSize;  // uint16_t items, three a character
};

// A code is the bytes of one unit as one number: a single byte as itself,
// two bytes as lead * 256 + trail.
//
// `map` lists, in runs, every unit from 0001 to FFFF whose code is not
// `defaultCode`: a run is its first unit, its length n, then n codes. Every
// unit outside the runs becomes `defaultCode`, the code page's default char.
// `fit` lists, as (first unit, count) ranges, the units whose code reads
// back as another unit (best-fit mappings); `defaultUnit` is what the default
// char reads back as. `text` (single-byte pages only) is the unit each byte
// 00-FF reads back as. `gb18030` is set for 54936 alone, whose `map` holds
// the units of one- and two-byte codes.
struct CodePage {
    int32_t number;
    CodePageKind kind;
    uint16_t defaultCode;
    uint16_t defaultUnit;
    uint16_t slot;  // index among the pages of its kind
    const uint16_t *map;
    uint32_t mapSize;  // uint16_t items
    const uint16_t *fit;
    uint32_t fitSize;  // uint16_t items, two a range
    const uint16_t *text;
    const Gb18030Data *gb18030;
};

// The table pages of the reference system, ordered by number; GB18030.
extern const CodePage kCodePageTables[];
extern const size_t kCodePageTableCount;
extern const CodePage kGb18030Page;
constexpr size_t kCodePageMaxSbcs = 60;
constexpr size_t kCodePageMaxDbcs = 12;

#endif  // QVRLANGW_CP_DATA_H
