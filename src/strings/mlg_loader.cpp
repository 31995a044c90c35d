#include "strings/mlg_loader.h"

#include <stddef.h>
#include <string.h>

#include <algorithm>

#include "platform/platform.h"
#include "strings/mlg_format.h"

namespace qvrcore {

namespace {

// True when `length` bytes from `offset` lie within `size`. Offsets are 64-bit
// so that no sum of file fields can wrap on a 32-bit build.
bool Within(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// How reading the block ended. A read failure belongs to the opening phase
// (the table stays); a defect of the contents empties the table.
enum class BlockRead { kLoaded, kDefect, kReadFailed };

// The open file, read at the offsets the parse asks for through one window.
struct FileWindow {
    PlatFile *file;
    uint64_t size;      // as told when the file was opened; every bound uses it
    uint8_t *bytes;     // `capacity` bytes from the global heap
    uint32_t capacity;  // min(kMlgReadWindow, size), at least 1
    uint64_t start;     // file offset of bytes[0]
    uint32_t filled;    // bytes of the window that hold the file
};

// Reads `bytes` bytes at `offset` into `out`. False when fewer arrive than
// asked for, which for a range inside `size` means the file shrank or could
// not be read.
bool ReadExactly(const FileWindow &w, uint64_t offset, void *out, size_t bytes) {
    return PlatFileReadAt(w.file, offset, out, bytes) == bytes;
}

// Refills the window from `offset` on, as far as the window and the file
// reach; null when the read comes up short.
const uint8_t *Refill(FileWindow &w, uint64_t offset) {
    const uint32_t want = uint32_t(std::min<uint64_t>(w.capacity, w.size - offset));
    w.start = offset;
    w.filled = 0;
    if (!ReadExactly(w, offset, w.bytes, want)) return nullptr;
    w.filled = want;
    return w.bytes;
}

// The `length` bytes at `offset`, which the caller has checked lie within the
// file and fit the window; null when the read comes up short.
inline const uint8_t *Bytes(FileWindow &w, uint64_t offset, uint32_t length) {
    if (offset >= w.start && offset - w.start + length <= w.filled) return w.bytes + (offset - w.start);
    return Refill(w, offset);
}

// True where a code unit's low byte comes first in memory, as in the file.
bool HostIsLittleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    memcpy(&first, &one, 1);
    return first == 1;
}

static_assert(sizeof(QvrWChar) == kMlgUnitSize, "a code unit in memory is a code unit in the file");

// Stores `length` code units decoded from `bytes` in `text`, which may be the
// same memory, and returns how many come before the first zero unit.
uint16_t DecodeText(const uint8_t *bytes, uint16_t length, QvrWChar *text) {
    if (HostIsLittleEndian()) {
        if (static_cast<const void *>(bytes) != text) memcpy(text, bytes, size_t(kMlgUnitSize) * length);
    } else {
        for (uint16_t k = 0; k < length; ++k) text[k] = static_cast<QvrWChar>(MlgReadUnit(bytes + kMlgUnitSize * k));
    }
    // The first zero unit, eight units at a time while there are eight: a
    // word holds a zero unit exactly when subtracting 1 from each of its
    // units borrows into the top bit of a unit whose top bit was clear.
    const uint64_t ones = 0x0001000100010001u, tops = 0x8000800080008000u;
    uint32_t shown = 0;
    for (; shown + 8 <= length; shown += 8) {
        uint64_t a, b;
        memcpy(&a, text + shown, sizeof a);
        memcpy(&b, text + shown + 4, sizeof b);
        if ((((a - ones) & ~a) | ((b - ones) & ~b)) & tops) break;
    }
    while (shown < length && text[shown] != 0) ++shown;
    return static_cast<uint16_t>(shown);
}

// Reads the block of `position` into a new table of `*count` entries at
// `*table`, sorted by number. The table may be partly built whatever the
// result; the caller frees or installs it.
BlockRead ReadActiveBlock(FileWindow &w, uint32_t position, StringEntry **table, uint32_t *count) {
    const uint64_t size = w.size;
    // The header, or as much of it as the file has: a file too short to hold
    // it is still read, so that a failing read counts before the defect.
    const uint8_t *header = Bytes(w, 0, uint32_t(std::min<uint64_t>(size, kMlgHeaderSize)));
    if (header == nullptr) return BlockRead::kReadFailed;
    if (size < kMlgHeaderSize) return BlockRead::kDefect;
    if (header[0] != kMlgMagic0 || header[1] != kMlgMagic1) return BlockRead::kDefect;
    // A negative position is above 65535 as an unsigned number.
    if (position > MlgReadU16(header + kMlgBoundOffset)) return BlockRead::kDefect;

    const uint64_t entryOffset = MlgTableEntryOffset(position);
    if (!Within(entryOffset, kMlgTableEntrySize, size)) return BlockRead::kDefect;
    const uint8_t *entry = Bytes(w, entryOffset, kMlgTableEntrySize);
    if (entry == nullptr) return BlockRead::kReadFailed;
    const uint64_t blockOffset = MlgReadU32(entry);
    if (!Within(blockOffset, kMlgBlockHeaderSize, size)) return BlockRead::kDefect;
    const uint8_t *block = Bytes(w, blockOffset, kMlgBlockHeaderSize);
    if (block == nullptr) return BlockRead::kReadFailed;
    if (MlgReadU16(block) != position) return BlockRead::kDefect;
    const uint32_t texts = MlgReadU32(block + kMlgBlockCountOffset);
    uint64_t recordOffset = blockOffset + kMlgBlockHeaderSize;
    // No more entries than record headers fit behind the block header.
    if (texts > (size - recordOffset) / kMlgRecordHeaderSize) return BlockRead::kDefect;
    if (texts == 0) return BlockRead::kLoaded;

    *table = static_cast<StringEntry *>(PlatGlobalAlloc(size_t(texts) * sizeof(StringEntry)));
    if (*table == nullptr) return BlockRead::kDefect;
    *count = texts;

    for (uint32_t i = 0; i < texts; ++i) {
        if (!Within(recordOffset, kMlgRecordHeaderSize, size)) return BlockRead::kDefect;
        const uint8_t *record = Bytes(w, recordOffset, kMlgRecordHeaderSize);
        if (record == nullptr) return BlockRead::kReadFailed;
        StringEntry &e = (*table)[i];
        e.aux = static_cast<uint16_t>(MlgReadU16(record));
        e.id = MlgReadU16(record + kMlgRecordNumberOffset);
        const uint16_t length = static_cast<uint16_t>(MlgReadU16(record + kMlgRecordLengthOffset));
        const uint64_t textOffset = recordOffset + kMlgRecordHeaderSize;
        const uint32_t textBytes = kMlgUnitSize * length;
        if (!Within(textOffset, textBytes, size)) return BlockRead::kDefect;
        e.text = static_cast<QvrWChar *>(PlatGlobalAlloc((size_t(length) + 1) * sizeof(QvrWChar)));
        if (e.text == nullptr) return BlockRead::kDefect;
        const uint8_t *units;
        if (textOffset - w.start + textBytes <= w.filled) {
            units = record + kMlgRecordHeaderSize;  // behind its header, in the window
        } else if (textBytes <= w.capacity) {
            units = Refill(w, textOffset);
            if (units == nullptr) return BlockRead::kReadFailed;
        } else {
            // Longer than the window: its bytes go into its own block, and are
            // decoded there in place.
            if (!ReadExactly(w, textOffset, e.text, textBytes)) return BlockRead::kReadFailed;
            units = reinterpret_cast<const uint8_t *>(e.text);
        }
        e.length = DecodeText(units, length, e.text);
        recordOffset = textOffset + textBytes;
    }
    std::sort(*table, *table + texts, [](const StringEntry &a, const StringEntry &b) { return a.id < b.id; });
    return BlockRead::kLoaded;
}

PlatFile *OpenMlgFile(const LanguageContext *context) {
    if (context->useWideFileOpen == 1) return PlatFileOpenWide(context->mlgPath);
    char ansiPath[kAnsiPathCapacity];
    if (PlatPathToAnsi(context->mlgPath, ansiPath, kAnsiPathCapacity) != 1) return nullptr;
    return PlatFileOpenAnsi(ansiPath);
}

void InstallTable(LanguageContext *context, StringEntry *table, uint32_t count) {
    FreeStringTable(context->strings, context->stringCount);
    context->strings = table;
    context->stringCount = count;
}

}  // namespace

int LoadStringTable(LanguageContext *context) {
    // Opening phase: a failure here leaves the table and stringsStale alone.
    if (context->mlgPathLength <= 0) return 0;
    PlatFile *file = OpenMlgFile(context);
    if (file == nullptr) return 0;
    const int64_t size = PlatFileSize(file);
    if (size < 0 || uint64_t(size) >= kMlgMaxFileSize) {
        PlatFileClose(file);
        return 0;
    }
    // A zero-byte file still gets a window, so that "no memory" stays a
    // failure of its own; the contents then fail on the magic.
    FileWindow window = {file, uint64_t(size), nullptr, 0, 0, 0};
    window.capacity = uint32_t(std::max<uint64_t>(1, std::min<uint64_t>(kMlgReadWindow, window.size)));
    window.bytes = static_cast<uint8_t *>(PlatGlobalAlloc(window.capacity));
    if (window.bytes == nullptr) {
        PlatFileClose(file);
        return 0;
    }

    // The new table is built beside the old one, so that a read failure
    // part-way leaves the old table whole; a defect drops both (the one path
    // every rejection of the contents takes).
    StringEntry *table = nullptr;
    uint32_t count = 0;
    const BlockRead read = ReadActiveBlock(window, static_cast<uint32_t>(context->activeIndex), &table, &count);
    PlatGlobalFree(window.bytes);
    PlatFileClose(file);
    if (read != BlockRead::kLoaded) {
        FreeStringTable(table, count);
        if (read == BlockRead::kDefect) InstallTable(context, nullptr, 0);
        return 0;
    }
    InstallTable(context, table, count);
    context->stringsStale = 0;
    return 1;
}

}  // namespace qvrcore
