/*
 * Decodes an MLG file into positions, records and faults, noting what is wrong instead of stopping
 * the whole read. The scanner's constructor reads the header; Block then follows one position from
 * its offset table entry to its block header and through its records, each of which starts where
 * the text before it ends. ParseMlg does this for every position up to the bound, and ReadMlg
 * turns the first fault into an exception. All bytes come through MlgBytes::Read, whose pointer
 * holds until the next call, so fields are copied out before reading on.
 */
#include "mlg_reader.h"

#include <charconv>
#include <string>

namespace mlgw {

namespace {

uint16_t U16(const uint8_t *p) { return static_cast<uint16_t>(MlgReadU16(p)); }
uint32_t U32(const uint8_t *p) { return MlgReadU32(p); }

// True when [offset, offset + width) lies within the file.
bool Fits(uint64_t offset, uint64_t width, uint64_t size) {
    // Subtracting instead of adding keeps huge offsets from overflowing. With offset 10, width 6
    // and size 12, 10 <= 12 holds but 6 <= 2 does not, so the range is refused.
    return offset <= size && width <= size - offset;
}

// A fault's message, made in one buffer: a file with a fault at every one
// of its positions makes thousands of them, and a message made by joining
// strings cost an allocation per part.
class Message {
  public:
    Message() { text_.reserve(200); }
    Message &operator<<(const char *s) { return text_.append(s), *this; }
    Message &operator<<(const std::string &s) { return text_.append(s), *this; }
    Message &operator<<(uint64_t v) {
        // Room for the 20 digits of the largest 64-bit value; to_chars writes no terminator, so
        // the length comes from its end pointer.
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        return text_.append(buf, static_cast<size_t>(end - buf)), *this;
    }
    Message &operator<<(uint32_t v) { return *this << uint64_t{v}; }
    Message &operator<<(uint16_t v) { return *this << uint64_t{v}; }
    // "4278191222 (0xff000476)"
    Message &Number(uint64_t v) {
        char buf[24];
        *this << v << " (0x";
        const auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
        return text_.append(buf, static_cast<size_t>(end - buf)), *this << ")";
    }
    std::string Take() { return std::move(text_); }

  private:
    std::string text_;
};

// Empties `message`. The reference can bind to a chain begun with a temporary Message(), because
// operator<< returns an lvalue reference.
void Fault(std::vector<MlgFault> &faults, const char *code, uint64_t offset, int position, long record,
           Message &message) {
    faults.push_back(MlgFault{code, offset, position, record, message.Take()});
}

std::string Hex(uint8_t v) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[v >> 4], digits[v & 15]};
}

}  // namespace

MlgScanner::MlgScanner(MlgBytes &bytes) : bytes_(bytes) {
    const uint64_t size = bytes.Size();
    header_.size = size;
    std::vector<MlgFault> &faults = header_.faults;
    if (size >= kMaxFileSize)
        Fault(faults, "file-too-large", 0, -1, -1,
              Message() << "file of " << size << " bytes: " << kMlgRefusedSizeMessage);
    // Asks for no more than the file holds. `head` may point at fewer than two bytes, which is why
    // the size is tested before the magic is looked at.
    const uint8_t *head = bytes.Read(0, static_cast<size_t>(size < kMlgHeaderSize ? size : kMlgHeaderSize));
    if (size < 2) {
        Fault(faults, "bad-magic", 0, -1, -1, Message() << "file of " << size << " bytes has no magic");
    } else if (head[0] != kMlgMagic0 || head[1] != kMlgMagic1) {
        Fault(faults, "bad-magic", 0, -1, -1,
              Message() << "magic is " << Hex(head[0]) << " " << Hex(head[1]) << ", not \"QV\" (51 56)");
    } else {
        header_.magicOk = true;
    }
    // Needs just the bytes before the bound, so a file of 6 or 7 bytes still yields this value.
    if (size >= kMlgBoundOffset) header_.reserved = U32(head + kMlgReservedOffset);
    if (size < kMlgHeaderSize) {
        Fault(faults, "no-bound", kMlgBoundOffset, -1, -1,
              Message() << "file of " << size << " bytes ends before the language bound");
        // hasBound stays false, and ParseMlg then reads no blocks.
        return;
    }
    header_.hasBound = true;
    header_.bound = U16(head + kMlgBoundOffset);
}

// Each early return hands back what was read so far, with `loads` still false.
MlgReadBlock MlgScanner::Block(uint16_t a, bool texts, std::vector<MlgFault> &faults) {
    const uint64_t size = header_.size;
    const uint16_t bound = header_.bound;
    MlgReadBlock b;
    const uint64_t entry = MlgTableEntryOffset(a);
    // With 16 bytes and bound 5, the entries of positions 0 and 1 (at 8 and 12) fit. Position 2
    // reports "positions 2 to 5", since the entry before it fits; 3 to 5 add nothing. A caller
    // that asks for position 4 alone therefore gets no fault and must look at hasEntry.
    if (!Fits(entry, kMlgTableEntrySize, size)) {
        // Every later entry lies further out: one fault for the lot, at the
        // first of them.
        if (a == 0 || Fits(entry - kMlgTableEntrySize, kMlgTableEntrySize, size)) {
            std::string which = a == bound ? "position " + std::to_string(a)
                                           : "positions " + std::to_string(a) + " to " + std::to_string(bound);
            Fault(faults, "offset-entry-past-end", kMlgBoundOffset, a, -1,
                  Message() << "language bound " << bound << ": the offset table entr"
                      << (a == bound ? "y of " : "ies of ") << which << (a == bound ? " lies" : " lie")
                      << " past the end of the file (" << size << " bytes)");
        }
        return b;
    }
    b.hasEntry = true;
    b.offset = U32(bytes_.Read(entry, kMlgTableEntrySize));
    const uint64_t off = b.offset;
    if (!Fits(off, kMlgBlockHeaderSize, size)) {
        Fault(faults, "block-header-past-end", entry, a, -1,
              (Message() << "offset table entry of position " << a << " holds ").Number(off)
                  << ": the block header there (6 bytes) lies past the end of the file (" << size << " bytes)");
        return b;
    }
    b.hasHeader = true;
    const uint8_t *head = bytes_.Read(off, kMlgBlockHeaderSize);
    b.language = U16(head);
    b.count = U32(head + kMlgBlockCountOffset);
    bool ok = true;
    if (b.language != a) {
        Fault(faults, "block-language", off, a, -1,
              Message() << "block of position " << a << " says language " << b.language);
        // Reading goes on, since the records can still be decoded; the mismatch just keeps `loads`
        // false.
        ok = false;
    }
    // An upper limit, as if every text were empty. For a block at 80 in a file of 100 bytes, (100
    // - 80 - 6) / 6 gives 2 records. The header check above keeps the subtraction from going below
    // zero.
    const uint64_t room = (size - off - kMlgBlockHeaderSize) / kMlgRecordHeaderSize;
    if (b.count > room) {
        Fault(faults, "count-too-large", off + kMlgBlockCountOffset, a, -1,
              Message() << "block of position " << a << ": text count " << b.count << " exceeds the " << room
                  << " records the rest of the file can hold");
        return b;
    }
    // Comes after the count check, so a wild count cannot ask for memory out of proportion to the
    // file.
    b.records.reserve(b.count);
    uint64_t r = off + kMlgBlockHeaderSize;
    for (uint32_t i = 0; i < b.count; ++i) {
        // Still needed after the count check, because texts take room too: the first one may use
        // up the space counted for later headers.
        if (!Fits(r, kMlgRecordHeaderSize, size)) {
            Fault(faults, "record-header-past-end", off + kMlgBlockCountOffset, a, static_cast<long>(i),
                  Message() << "block of position " << a << ": text count " << b.count << ", but record " << i
                      << " would start at " << r << " and its header (6 bytes) lies past the end of the file ("
                      << size << " bytes)");
            return b;
        }
        const uint8_t *rh = bytes_.Read(r, kMlgRecordHeaderSize);
        MlgReadRecord rec;
        rec.offset = static_cast<uint32_t>(r);
        rec.aux = U16(rh);
        rec.number = U16(rh + kMlgRecordNumberOffset);
        const uint16_t len = U16(rh + kMlgRecordLengthOffset);
        // Computed in 64 bits. A record at 14 with 3 code units has its text from 20 to 26, and 26
        // is where the next record starts.
        const uint64_t textAt = r + kMlgRecordHeaderSize, textEnd = textAt + kMlgUnitSize * uint64_t{len};
        if (!Fits(textAt, textEnd - textAt, size)) {
            Fault(faults, "text-past-end", r + kMlgRecordLengthOffset, a, static_cast<long>(i),
                  Message() << "record " << i << " of position " << a << " (text " << rec.number << "): " << len
                      << " code units end at " << textEnd << ", past the end of the file (" << size << " bytes)");
            return b;
        }
        // Without `texts` the length is still checked and stepped over, but rec.text stays empty
        // even for a record that has text.
        if (texts && len > 0) {
            rec.text.resize(len);
            // This read may invalidate `rh`; its three fields are already copied.
            const uint8_t *t = bytes_.Read(textAt, kMlgUnitSize * size_t{len});
            for (uint16_t k = 0; k < len; ++k) rec.text[k] = static_cast<char16_t>(MlgReadUnit(t + kMlgUnitSize * k));
        }
        b.records.push_back(std::move(rec));
        r = textEnd;
    }
    // Reached once all records are read. A bad magic or an oversized file keeps every block from
    // loading, even one without a fault of its own.
    b.loads = ok && header_.magicOk && size < kMaxFileSize;
    return b;
}

MlgImage ParseMlg(MlgBytes &bytes) {
    MlgScanner scanner(bytes);
    // Copies the header with its faults, so the block faults appended below follow them.
    MlgImage image = scanner.Header();
    if (image.hasBound) {
        image.blocks.resize(size_t{image.bound} + 1);
        // The counter is wider than the bound: with bound 65535 a 16-bit one would wrap to 0 and
        // never end.
        for (size_t a = 0; a <= image.bound; ++a)
            image.blocks[a] = scanner.Block(static_cast<uint16_t>(a), true, image.faults);
    }
    return image;
}

MlgImage ParseMlg(const uint8_t *data, size_t size) {
    // The image keeps copies, so `data` has to last just for this call.
    MlgMemoryBytes bytes(data, size);
    return ParseMlg(bytes);
}

MlgImage ParseMlg(const std::vector<uint8_t> &bytes) { return ParseMlg(bytes.data(), bytes.size()); }

MlgReadError::MlgReadError(const MlgFault &f)
    : std::runtime_error("offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]"),
      fault(f) {}

std::vector<MlgBlock> ReadMlg(const std::vector<uint8_t> &bytes) {
    MlgImage image = ParseMlg(bytes);
    // Past this point every block has been read in full, so index p is its position and no block
    // lacks records.
    if (!image.faults.empty()) throw MlgReadError(image.faults.front());
    std::vector<MlgBlock> blocks(image.blocks.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        for (MlgReadRecord &r : image.blocks[p].records)
            blocks[p].records.push_back(MlgRecord{r.aux, r.number, std::move(r.text), std::nullopt});
    }
    return blocks;
}

}  // namespace mlgw
