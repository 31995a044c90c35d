// The INI path override that every process loading the library shares: read,
// written and switched off only through the three functions below, by any
// thread of any process, without a lock.
//
// The block (kPlatSharedBlockSize bytes, zero when the first process loads the
// library) holds a 32-bit state word and the path:
//
//   bytes 0-3     overrideSet: bit 0  1 when overridePath names the INI file
//                              bit 1  1 while a write replaces the path
//                              bits 2-31  how many writes have begun (wrapping)
//   bytes 4-2717  overridePath: 1357 UTF-16 code units, the path of the last
//                 write with its terminator; it stays while the override is
//                 off
//
// An override is in force when bit 0 is set and bit 1 is clear, so the
// zero-filled block means "no override". The word doubles as a sequence
// counter: a reader copies the path between two loads of the state and keeps
// the copy only when both loads agree, so it sees the whole path of one write,
// never parts of two. A read that meets a write under way finds no override,
// as it would in the moment between the write's switch-off and its switch-on.
//
// Writers take turns through bit 1. A writer that finds the bit set waits for
// it; should it stay set (its owner died in mid-copy), the writer takes over
// after a bounded wait. A writer whose turn was taken over that way writes its
// path again, so the block ends whole; only reads in the short time between
// its late stores and that second write can see a mixed path.
#ifndef QVRLANGW_CONFIG_INI_OVERRIDE_H
#define QVRLANGW_CONFIG_INI_OVERRIDE_H

#include <stdint.h>

#include "base/wide.h"

namespace qvrcore {

// Code units of the override path, terminator included.
constexpr uint32_t kOverridePathCapacity = 1357;

// The block's layout, for code that has to look at its bytes (tests). The core
// reaches it only through the functions below.
#pragma pack(push, 2)
struct SharedIniOverride {
    int32_t overrideSet;                        // the state word described above
    QvrWChar overridePath[kOverridePathCapacity];  // the last path written
};
#pragma pack(pop)

// The one instance (never null).
SharedIniOverride *SharedOverride();

// 1 when an override is in force: `path` (at least kOverridePathCapacity code
// units) then holds its path with the terminator, cut at the block's last unit
// should the block hold none. 0 when no override is in force or a write is
// under way; `path` is then not written.
int ReadIniOverride(QvrWChar *path);

// Stores `path` with its terminator and puts it in force for every process.
// 0, with nothing changed, when `path` is longer than kOverridePathCapacity - 1
// code units; 1 otherwise. Waits while another write is under way.
int WriteIniOverride(const QvrWChar *path);

// Takes the override out of force for every process; the stored path stays.
// A write under way is not affected: its path comes in force when it ends.
void ClearIniOverride();

}  // namespace qvrcore

#endif
