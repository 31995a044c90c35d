// mlgwriter's reader: parses an MLG file the way the library's loader does,
// but for every position at once and without stopping at the first fault.
//
// It is mlgtool's own reader (check, dump, get, stats, po-export) and never
// calls the library. It is bounds-safe on any input: every field is checked
// against the buffer size before it is read, a text count is checked against
// what the rest of the file can hold before anything is reserved for it, and
// nothing is read past `size`.
#ifndef MLG_READER_H
#define MLG_READER_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "mlg_writer.h"

namespace mlgw {

// One fault that the loader would meet. `offset` is the file offset of the
// field whose value is wrong (the message gives the value), or where a field
// is missing:
//   file-too-large          0        the file is 512 MiB or more
//   bad-magic               0        bytes 0 and 1 are not "QV" (or missing)
//   no-bound                6        the file ends before byte 8
//   offset-entry-past-end   6        the bound names positions a..bound whose
//                                    offset table entries lie past the end
//   block-header-past-end   8 + 4a   the entry's offset leaves no room for
//                                    the 6-byte block header
//   block-language          block    the block language is not the position
//   count-too-large         block+2  more records than the rest of the file can hold
//   record-header-past-end  block+2  the text count names a record whose
//                                    header lies past the end
//   text-past-end           record+4 a record's length runs its text past the end
struct MlgFault {
    std::string code;
    uint64_t offset = 0;
    int position = -1;
    long record = -1;
    std::string message;
};

struct MlgReadRecord {
    uint32_t offset = 0;  // of the record header
    uint16_t aux = 0;
    uint16_t number = 0;
    std::u16string text;
};

struct MlgReadBlock {
    bool hasEntry = false;   // offset table entry within the file
    uint32_t offset = 0;     // from the offset table
    bool hasHeader = false;  // block header within the file
    uint16_t language = 0;
    uint32_t count = 0;
    // Records read, in file order: all of them when `loads`, else those
    // before the fault.
    std::vector<MlgReadRecord> records;
    bool loads = false;  // the loader would load this position
};

struct MlgImage {
    uint64_t size = 0;
    bool magicOk = false;
    bool hasBound = false;
    uint16_t bound = 0;
    uint32_t reserved = 0;            // bytes 2 to 5, when present
    std::vector<MlgReadBlock> blocks; // positions 0..bound (empty without a bound)
    std::vector<MlgFault> faults;     // in file order of discovery
};

// The bytes of an MLG file, read where the reader asks: from memory, or from
// a file a piece at a time, so that a file need not be held whole.
class MlgBytes {
  public:
    virtual ~MlgBytes() = default;
    virtual uint64_t Size() const = 0;
    // The `length` bytes at `offset`, which lie within Size(); the pointer
    // stays good until the next call. A source that cannot read them throws.
    virtual const uint8_t *Read(uint64_t offset, size_t length) = 0;
};

// Bytes in memory (not copied).
class MlgMemoryBytes : public MlgBytes {
  public:
    MlgMemoryBytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    const uint8_t *Read(uint64_t offset, size_t) override { return data_ + offset; }

  private:
    const uint8_t *data_;
    size_t size_;
};

// Reads the header of an MLG file at once, then one block at a time, as
// asked: a caller holds only the blocks it keeps.
class MlgScanner {
  public:
    explicit MlgScanner(MlgBytes &bytes);
    // Size, magic, bound and the faults of the file as a whole; no blocks.
    const MlgImage &Header() const { return header_; }
    // Block `position` (at most the bound): its table entry, header and
    // records (their texts only when `texts`; the rest is read either way),
    // and whether it loads. Its faults are appended to `faults`.
    MlgReadBlock Block(uint16_t position, bool texts, std::vector<MlgFault> &faults);

  private:
    MlgBytes &bytes_;
    MlgImage header_;
};

// Parses `size` bytes at `data`, or every block of `bytes`. A file of 512 MiB
// or more gets its file-too-large fault and is still parsed.
MlgImage ParseMlg(const uint8_t *data, size_t size);
MlgImage ParseMlg(const std::vector<uint8_t> &bytes);
MlgImage ParseMlg(MlgBytes &bytes);

class MlgReadError : public std::runtime_error {
  public:
    MlgReadError(const MlgFault &fault);
    MlgFault fault;
};

// The blocks of a faultless file, records in file order, as WriteMlg takes
// them (so WriteMlg(ReadMlg(b)) == b for a file WriteMlg made without
// overrides). Throws MlgReadError with the first fault otherwise.
std::vector<MlgBlock> ReadMlg(const std::vector<uint8_t> &bytes);

}  // namespace mlgw

#endif
