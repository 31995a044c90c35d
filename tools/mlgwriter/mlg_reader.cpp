#include "mlg_reader.h"

#include <cstdio>
#include <string>

namespace mlgw {

namespace {

uint16_t U16(const uint8_t *p) { return static_cast<uint16_t>(MlgReadU16(p)); }
uint32_t U32(const uint8_t *p) { return MlgReadU32(p); }

// True when [offset, offset + width) lies within the file.
bool Fits(uint64_t offset, uint64_t width, uint64_t size) {
    return offset <= size && width <= size - offset;
}

class Parser {
  public:
    Parser(const uint8_t *data, size_t size) : data_(data), size_(size) { image_.size = size; }

    MlgImage Run() {
        if (size_ >= kMaxFileSize)
            Fault("file-too-large", 0, -1, -1,
                  "file of " + std::to_string(size_) + " bytes: " + kMlgRefusedSizeMessage);
        ParseHeader();
        if (image_.hasBound) {
            image_.blocks.resize(size_t{image_.bound} + 1);
            for (size_t a = 0; a <= image_.bound; ++a) ParseBlock(static_cast<uint16_t>(a));
        }
        return std::move(image_);
    }

  private:
    void Fault(const char *code, uint64_t offset, int position, long record, std::string message) {
        image_.faults.push_back(MlgFault{code, offset, position, record, std::move(message)});
    }

    void ParseHeader() {
        if (size_ < 2) {
            Fault("bad-magic", 0, -1, -1, "file of " + std::to_string(size_) + " bytes has no magic");
        } else if (data_[0] != kMlgMagic0 || data_[1] != kMlgMagic1) {
            Fault("bad-magic", 0, -1, -1,
                  "magic is " + Hex(data_[0]) + " " + Hex(data_[1]) + ", not \"QV\" (51 56)");
        } else {
            image_.magicOk = true;
        }
        if (size_ >= kMlgBoundOffset) image_.reserved = U32(data_ + kMlgReservedOffset);
        if (size_ < kMlgHeaderSize) {
            Fault("no-bound", 6, -1, -1,
                  "file of " + std::to_string(size_) + " bytes ends before the language bound");
            return;
        }
        image_.hasBound = true;
        image_.bound = U16(data_ + kMlgBoundOffset);
    }

    void ParseBlock(uint16_t a) {
        MlgReadBlock &b = image_.blocks[a];
        const uint64_t entry = MlgTableEntryOffset(a);
        if (!Fits(entry, kMlgTableEntrySize, size_)) {
            // Every later entry lies further out: one fault for the lot.
            if (a == 0 || image_.blocks[a - 1].hasEntry) {
                std::string which = a == image_.bound
                                        ? "position " + std::to_string(a)
                                        : "positions " + std::to_string(a) + " to " + std::to_string(image_.bound);
                Fault("offset-entry-past-end", 6, a, -1,
                      "language bound " + std::to_string(image_.bound) + ": the offset table entr" +
                          (a == image_.bound ? "y of " : "ies of ") + which + (a == image_.bound ? " lies" : " lie") +
                          " past the end of the file (" + std::to_string(size_) + " bytes)");
            }
            return;
        }
        b.hasEntry = true;
        b.offset = U32(data_ + entry);
        const uint64_t off = b.offset;
        if (!Fits(off, kMlgBlockHeaderSize, size_)) {
            Fault("block-header-past-end", entry, a, -1,
                  "offset table entry of position " + std::to_string(a) + " holds " + Number(off) +
                      ": the block header there (6 bytes) lies past the end of the file (" + std::to_string(size_) +
                      " bytes)");
            return;
        }
        b.hasHeader = true;
        b.language = U16(data_ + off);
        b.count = U32(data_ + off + kMlgBlockCountOffset);
        bool ok = true;
        if (b.language != a) {
            Fault("block-language", off, a, -1,
                  "block of position " + std::to_string(a) + " says language " + std::to_string(b.language));
            ok = false;
        }
        const uint64_t room = (size_ - off - kMlgBlockHeaderSize) / kMlgRecordHeaderSize;
        if (b.count > room) {
            Fault("count-too-large", off + kMlgBlockCountOffset, a, -1,
                  "block of position " + std::to_string(a) + ": text count " + std::to_string(b.count) +
                      " exceeds the " + std::to_string(room) + " records the rest of the file can hold");
            b.loads = false;
            return;
        }
        b.records.reserve(b.count);
        uint64_t r = off + kMlgBlockHeaderSize;
        for (uint32_t i = 0; i < b.count; ++i) {
            if (!Fits(r, kMlgRecordHeaderSize, size_)) {
                Fault("record-header-past-end", off + 2, a, static_cast<long>(i),
                      "block of position " + std::to_string(a) + ": text count " + std::to_string(b.count) +
                          ", but record " + std::to_string(i) + " would start at " + std::to_string(r) +
                          " and its header (" + std::to_string(kMlgRecordHeaderSize) + " bytes) lies past the end of the file (" + std::to_string(size_) +
                          " bytes)");
                return;
            }
            MlgReadRecord rec;
            rec.offset = static_cast<uint32_t>(r);
            rec.aux = U16(data_ + r);
            rec.number = U16(data_ + r + kMlgRecordNumberOffset);
            const uint16_t len = U16(data_ + r + kMlgRecordLengthOffset);
            const uint64_t textAt = r + kMlgRecordHeaderSize, textEnd = textAt + kMlgUnitSize * uint64_t{len};
            if (!Fits(textAt, textEnd - textAt, size_)) {
                Fault("text-past-end", r + kMlgRecordLengthOffset, a, static_cast<long>(i),
                      "record " + std::to_string(i) + " of position " + std::to_string(a) + " (text " +
                          std::to_string(rec.number) + "): " + std::to_string(len) + " code units end at " +
                          std::to_string(textEnd) + ", past the end of the file (" +
                          std::to_string(size_) + " bytes)");
                return;
            }
            rec.text.resize(len);
            const uint8_t *t = data_ + textAt;
            for (uint16_t k = 0; k < len; ++k) rec.text[k] = static_cast<char16_t>(MlgReadUnit(t + kMlgUnitSize * k));
            b.records.push_back(std::move(rec));
            r = textEnd;
        }
        b.loads = ok && image_.magicOk && size_ < kMaxFileSize;
    }

    // "4278191222 (0xff000476)"
    static std::string Number(uint64_t v) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%llu (0x%llx)", static_cast<unsigned long long>(v),
                      static_cast<unsigned long long>(v));
        return buf;
    }

    static std::string Hex(uint8_t v) {
        static const char digits[] = "0123456789ABCDEF";
        return std::string{digits[v >> 4], digits[v & 15]};
    }

    const uint8_t *data_;
    uint64_t size_;
    MlgImage image_;
};

}  // namespace

MlgImage ParseMlg(const uint8_t *data, size_t size) { return Parser(data, size).Run(); }

MlgImage ParseMlg(const std::vector<uint8_t> &bytes) { return ParseMlg(bytes.data(), bytes.size()); }

MlgReadError::MlgReadError(const MlgFault &f)
    : std::runtime_error("offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]"),
      fault(f) {}

std::vector<MlgBlock> ReadMlg(const std::vector<uint8_t> &bytes) {
    MlgImage image = ParseMlg(bytes);
    if (!image.faults.empty()) throw MlgReadError(image.faults.front());
    std::vector<MlgBlock> blocks(image.blocks.size());
    for (size_t p = 0; p < blocks.size(); ++p) {
        for (MlgReadRecord &r : image.blocks[p].records)
            blocks[p].records.push_back(MlgRecord{r.aux, r.number, std::move(r.text), std::nullopt});
    }
    return blocks;
}

}  // namespace mlgw
