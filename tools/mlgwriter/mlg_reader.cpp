/*
 * Decodes an MLG file into an MlgImage and records what is wrong as a list of faults instead of
 * stopping. MlgScanner's constructor reads the header, and Block then follows one offset table
 * entry to its block and walks the records there. ParseMlg runs Block over positions 0 to the
 * bound, while ReadMlg turns the first fault into an exception. Each range is tested with Fits or
 * an equal size check before it is read. A pointer from MlgBytes::Read lasts only until the next
 * Read, so fields are copied out first.
 */
#include "mlg_reader.h"

#include <cstdio>
#include <string>

namespace mlgw {

namespace {

uint16_t U16(const uint8_t *p) { return static_cast<uint16_t>(MlgReadU16(p)); }
uint32_t U32(const uint8_t *p) { return MlgReadU32(p); }

// True when [offset, offset + width) lies within the file.
bool Fits(uint64_t offset, uint64_t width, uint64_t size) {
    // Subtracting avoids the overflow that offset + width could have; the first test keeps size -
    // offset from wrapping. With size 10, offset 8 and width 6, 6 <= 2 fails.
    return offset <= size && width <= size - offset;
}

// A position or record of -1 means that the fault belongs to none.
void Fault(std::vector<MlgFault> &faults, const char *code, uint64_t offset, int position, long record,
           std::string message) {
    faults.push_back(MlgFault{code, offset, position, record, std::move(message)});
}

std::string Hex(uint8_t v) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[v >> 4], digits[v & 15]};
}

// "4278191222 (0xff000476)"
std::string Number(uint64_t v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%llu (0x%llx)", static_cast<unsigned long long>(v),
                  static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

// Keeps a reference to `bytes`, which must outlive the scanner. A wrong magic or too large a size
// is noted and reading goes on; only a header cut short ends it early, with hasBound still false.
MlgScanner::MlgScanner(MlgBytes &bytes) : bytes_(bytes) {
    const uint64_t size = bytes.Size();
    header_.size = size;
    std::vector<MlgFault> &faults = header_.faults;
    if (size >= kMaxFileSize)
        Fault(faults, "file-too-large", 0, -1, -1,
              "file of " + std::to_string(size) + " bytes: " + kMlgRefusedSizeMessage);
    // The length is cut to the file's size because Read may be asked only for bytes that exist.
    const uint8_t *head = bytes.Read(0, static_cast<size_t>(size < kMlgHeaderSize ? size : kMlgHeaderSize));
    if (size < 2) {
        Fault(faults, "bad-magic", 0, -1, -1, "file of " + std::to_string(size) + " bytes has no magic");
    } else if (head[0] != kMlgMagic0 || head[1] != kMlgMagic1) {
        Fault(faults, "bad-magic", 0, -1, -1, "magic is " + Hex(head[0]) + " " + Hex(head[1]) + ", not \"QV\" (51 56)");
    } else {
        header_.magicOk = true;
    }
    // The reserved field ends where the bound begins, so it can be read even when the bound is
    // missing.
    if (size >= kMlgBoundOffset) header_.reserved = U32(head + kMlgReservedOffset);
    if (size < kMlgHeaderSize) {
        Fault(faults, "no-bound", kMlgBoundOffset, -1, -1, "file of " + std::to_string(size) + " bytes ends before the language bound");
        return;
    }
    header_.hasBound = true;
    header_.bound = U16(head + kMlgBoundOffset);
}

// Needs a header with a bound, and `a` at most that bound. Goes from table entry to block header
// to records. Each early return hands back what was read so far with `loads` still false, so the
// has* flags and the record list show how far it got.
MlgReadBlock MlgScanner::Block(uint16_t a, bool texts, std::vector<MlgFault> &faults) {
    const uint64_t size = header_.size;
    const uint16_t bound = header_.bound;
    MlgReadBlock b;
    const uint64_t entry = MlgTableEntryOffset(a);
    // Entry a lies at 8 + 4a. With 18 bytes and bound 5, entry 2 covers 16 to 20 and does not fit
    // while entry 1 does, so position 2 reports "positions 2 to 5". Positions 3 to 5 find their
    // predecessor missing too and add no fault, but still come back without an entry.
    if (!Fits(entry, kMlgTableEntrySize, size)) {
        // Every later entry lies further out: one fault for the lot, at the
        // first of them.
        if (a == 0 || Fits(entry - kMlgTableEntrySize, kMlgTableEntrySize, size)) {
            std::string which = a == bound ? "position " + std::to_string(a)
                                           : "positions " + std::to_string(a) + " to " + std::to_string(bound);
            Fault(faults, "offset-entry-past-end", kMlgBoundOffset, a, -1,
                  "language bound " + std::to_string(bound) + ": the offset table entr" +
                      (a == bound ? "y of " : "ies of ") + which + (a == bound ? " lies" : " lie") +
                      " past the end of the file (" + std::to_string(size) + " bytes)");
        }
        return b;
    }
    b.hasEntry = true;
    b.offset = U32(bytes_.Read(entry, kMlgTableEntrySize));
    const uint64_t off = b.offset;
    if (!Fits(off, kMlgBlockHeaderSize, size)) {
        Fault(faults, "block-header-past-end", entry, a, -1,
              "offset table entry of position " + std::to_string(a) + " holds " + Number(off) +
                  ": the block header there (6 bytes) lies past the end of the file (" + std::to_string(size) +
                  " bytes)");
        return b;
    }
    b.hasHeader = true;
    const uint8_t *head = bytes_.Read(off, kMlgBlockHeaderSize);
    b.language = U16(head);
    b.count = U32(head + kMlgBlockCountOffset);
    bool ok = true;
    // A wrong language bars loading but does not hide the records, so reading goes on and later
    // faults are found too.
    if (b.language != a) {
        Fault(faults, "block-language", off, a, -1,
              "block of position " + std::to_string(a) + " says language " + std::to_string(b.language));
        ok = false;
    }
    // The header fits, so this cannot wrap. With size 100 and offset 40, (100 - 40 - 6) / 6 gives
    // 9 records, each at least a bare header; a count of 10 is refused before the reserve below
    // could ask for memory on its word.
    const uint64_t room = (size - off - kMlgBlockHeaderSize) / kMlgRecordHeaderSize;
    if (b.count > room) {
        Fault(faults, "count-too-large", off + kMlgBlockCountOffset, a, -1,
              "block of position " + std::to_string(a) + ": text count " + std::to_string(b.count) + " exceeds the " +
                  std::to_string(room) + " records the rest of the file can hold");
        return b;
    }
    b.records.reserve(b.count);
    uint64_t r = off + kMlgBlockHeaderSize;
    for (uint32_t i = 0; i < b.count; ++i) {
        // The count check assumed empty texts; real texts take up room, so each header is checked
        // again. The fault points at the count, which promised this record.
        if (!Fits(r, kMlgRecordHeaderSize, size)) {
            Fault(faults, "record-header-past-end", off + kMlgBlockCountOffset, a, static_cast<long>(i),
                  "block of position " + std::to_string(a) + ": text count " + std::to_string(b.count) +
                      ", but record " + std::to_string(i) + " would start at " + std::to_string(r) +
                      " and its header (6 bytes) lies past the end of the file (" + std::to_string(size) + " bytes)");
            return b;
        }
        // `rh` goes stale at the text's Read below, so all three fields are taken now.
        const uint8_t *rh = bytes_.Read(r, kMlgRecordHeaderSize);
        MlgReadRecord rec;
        rec.offset = static_cast<uint32_t>(r);
        rec.aux = U16(rh);
        rec.number = U16(rh + kMlgRecordNumberOffset);
        const uint16_t len = U16(rh + kMlgRecordLengthOffset);
        // A record at 46 with length 3 has its text at 52 and ends at 58, where the next record
        // starts.
        const uint64_t textAt = r + kMlgRecordHeaderSize, textEnd = textAt + kMlgUnitSize * uint64_t{len};
        if (!Fits(textAt, textEnd - textAt, size)) {
            Fault(faults, "text-past-end", r + kMlgRecordLengthOffset, a, static_cast<long>(i),
                  "record " + std::to_string(i) + " of position " + std::to_string(a) + " (text " +
                      std::to_string(rec.number) + "): " + std::to_string(len) + " code units end at " +
                      std::to_string(textEnd) + ", past the end of the file (" +
                      std::to_string(size) + " bytes)");
            return b;
        }
        // Without `texts` the length is still checked and stepped over, but rec.text stays empty
        // and its size says nothing about the record.
        if (texts && len > 0) {
            rec.text.resize(len);
            const uint8_t *t = bytes_.Read(textAt, kMlgUnitSize * size_t{len});
            for (uint16_t k = 0; k < len; ++k) rec.text[k] = static_cast<char16_t>(MlgReadUnit(t + kMlgUnitSize * k));
        }
        b.records.push_back(std::move(rec));
        r = textEnd;
    }
    // Reached only when all records were read; the file-wide conditions are added here because the
    // block's own checks do not cover them.
    b.loads = ok && header_.magicOk && size < kMaxFileSize;
    return b;
}

MlgImage ParseMlg(MlgBytes &bytes) {
    MlgScanner scanner(bytes);
    // Copies the header's faults first, so block faults are appended behind them.
    MlgImage image = scanner.Header();
    if (image.hasBound) {
        image.blocks.resize(size_t{image.bound} + 1);
        // The counter is wider than the bound: a uint16_t would wrap at bound 65535 and the loop
        // would not end.
        for (size_t a = 0; a <= image.bound; ++a)
            image.blocks[a] = scanner.Block(static_cast<uint16_t>(a), true, image.faults);
    }
    return image;
}

// `data` is only borrowed for the call; the image holds its own copies of the texts.
MlgImage ParseMlg(const uint8_t *data, size_t size) {
    MlgMemoryBytes bytes(data, size);
    return ParseMlg(bytes);
}

MlgImage ParseMlg(const std::vector<uint8_t> &bytes) { return ParseMlg(bytes.data(), bytes.size()); }

MlgReadError::MlgReadError(const MlgFault &f)
    : std::runtime_error("offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]"),
      fault(f) {}

std::vector<MlgBlock> ReadMlg(const std::vector<uint8_t> &bytes) {
    MlgImage image = ParseMlg(bytes);
    // The front fault is the first one found: header faults first, then by position.
    if (!image.faults.empty()) throw MlgReadError(image.faults.front());
    std::vector<MlgBlock> blocks(image.blocks.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        // No overrides are needed: without faults, language equals position, count equals the
        // records read and each length equals its text's size, which is what WriteMlg derives.
        for (MlgReadRecord &r : image.blocks[p].records)
            blocks[p].records.push_back(MlgRecord{r.aux, r.number, std::move(r.text), std::nullopt});
    }
    return blocks;
}

}  // namespace mlgw
