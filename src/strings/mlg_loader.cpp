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

// Behind the bytes a read may fill, every chunk keeps room for the zero unit
// that ends the last text read into it.
constexpr uint32_t kChunkSlack = kMlgUnitSize;

static_assert(sizeof(QvrWChar) == kMlgUnitSize, "a code unit in memory is a code unit in the file");
static_assert(sizeof(StringTable) % sizeof(void *) == 0 && sizeof(void *) % kMlgUnitSize == 0,
              "the records behind a chunk's head lie at even addresses");

// The table being built and the chunk the block is being read into. The file
// offset of data[k] is dataStart + k; every record begins at an even k, so
// that its text is aligned.
struct Reader {
    PlatFile *file;
    uint64_t size;  // as told when the file was opened; every bound uses it
    StringTable *table;
    uint32_t count;      // numbers indexed so far
    uint8_t *data;       // the current chunk's bytes for the file
    uint32_t room;       // how many of them a read may fill (kChunkSlack more lie behind)
    uint64_t dataStart;  // the file offset of data[0]
    uint32_t filled;     // bytes of data read from the file so far
};

// Reads the file from `offset` into the current chunk's start, as far as the
// chunk and the file reach. False when fewer bytes arrive, which for a range
// inside `size` means that the file shrank or could not be read.
bool ReadFrom(Reader &r, uint64_t offset) {
    const uint32_t want = uint32_t(std::min<uint64_t>(r.room, r.size - offset));
    r.dataStart = offset;
    r.filled = 0;
    if (PlatFileReadAt(r.file, offset, r.data, want) != want) return false;
    r.filled = want;
    return true;
}

// Reads on behind what the current chunk holds, as far as it and the file
// reach.
bool ReadOn(Reader &r) {
    const uint64_t offset = r.dataStart + r.filled;
    const uint32_t want = uint32_t(std::min<uint64_t>(r.room - r.filled, r.size - offset));
    if (PlatFileReadAt(r.file, offset, r.data + r.filled, want) != want) return false;
    r.filled += want;
    return true;
}

// The least room of a further chunk, unless the file ends before.
constexpr uint32_t kMinChunkRoom = 4096;

// Room for the rest of the block, from the record at data[at] on: what the
// records so far took on average, for each that is still to come, and an
// eighth more; at least `need`, the bytes of that record, and
// kMinChunkRoom, but never more than the file holds from it on.
uint32_t RoomForRest(const Reader &r, uint32_t at, uint64_t firstRecord, uint32_t done, uint32_t texts,
                     uint32_t need) {
    const uint64_t recordOffset = r.dataStart + at;
    uint64_t rest = std::max(need, kMinChunkRoom);
    if (done > 0) {
        const uint64_t perRecord = (recordOffset - firstRecord + done - 1) / done;
        rest = std::max<uint64_t>(rest, uint64_t(texts - done) * perRecord);
        rest += rest / 8;
    }
    return uint32_t(std::min<uint64_t>(rest, r.size - recordOffset));
}

// Makes data[at, at + need) hold the file's bytes: reads on in this chunk
// when they fit, else moves the part of the record already read into a new
// chunk (`at` then becomes 0) and reads on there. The record lies within the
// file; `done` of the block's `texts` records, starting at file offset
// `firstRecord`, are behind it.
BlockRead Make(Reader &r, uint32_t &at, uint32_t need, uint64_t firstRecord, uint32_t done, uint32_t texts) {
    if (need > r.room - at) {
        const uint32_t room = RoomForRest(r, at, firstRecord, done, texts, need);
        auto *chunk = static_cast<uint8_t *>(PlatGlobalAllocUnfilled(sizeof(void *) + size_t(room) + kChunkSlack));
        if (chunk == nullptr) return BlockRead::kDefect;
        memcpy(chunk, &r.table->chunks, sizeof(void *));
        r.table->chunks = chunk;
        uint8_t *data = chunk + sizeof(void *);
        const uint32_t part = r.filled - at;
        memcpy(data, r.data + at, part);
        // The zero that ends the text before, where the moved record began.
        memset(r.data + at, 0, kMlgUnitSize);
        r.data = data;
        r.room = room;
        r.dataStart += at;
        r.filled = part;
        at = 0;
    }
    return ReadOn(r) ? BlockRead::kLoaded : BlockRead::kReadFailed;
}

// True where a code unit's low byte comes first in memory, as in the file.
bool HostIsLittleEndian() {
    const uint16_t one = 1;
    uint8_t first;
    memcpy(&first, &one, 1);
    return first == 1;
}

// Eight code units, for finding a zero among them with one comparison where
// the processor has vector registers.
typedef uint16_t EightUnits __attribute__((vector_size(16)));

// The code units before the first zero among the `length` units at `text`.
// Texts hold a zero rarely, so the units are first only tested for one:
// sixteen at a time, then eight, then the eight that end the text.
uint16_t ShownLength(const QvrWChar *text, uint16_t length) {
    if (length >= 8) {
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(text);
        EightUnits zeros = {};
        uint32_t k = 0;
        for (; k + 16 <= length; k += 16) {
            EightUnits a, b;
            memcpy(&a, bytes + kMlgUnitSize * k, sizeof a);
            memcpy(&b, bytes + kMlgUnitSize * (k + 8), sizeof b);
            zeros |= EightUnits(a == 0) | EightUnits(b == 0);
        }
        if (k + 8 <= length) {
            EightUnits a;
            memcpy(&a, bytes + kMlgUnitSize * k, sizeof a);
            zeros |= EightUnits(a == 0);
        }
        EightUnits last;
        memcpy(&last, bytes + kMlgUnitSize * (length - 8u), sizeof last);
        zeros |= EightUnits(last == 0);
        uint64_t halves[2];
        memcpy(halves, &zeros, sizeof halves);
        if ((halves[0] | halves[1]) == 0) return length;
    }
    uint32_t shown = 0;
    while (shown < length && text[shown] != 0) ++shown;
    return static_cast<uint16_t>(shown);
}

// The entry of `number`, to be filled unless an earlier record of the block
// has the number (null then); its page is obtained first when the number is
// the first of its page. False when the page cannot be had.
bool EntryFor(Reader &r, uint32_t number, StringEntry **entry) {
    const StringEntry *&page = r.table->pages[number >> kStringPageBits];
    if (page == kEmptyStringPage) {
        auto *own = static_cast<StringEntry *>(PlatGlobalAlloc(kStringPageSlots * sizeof(StringEntry)));
        if (own == nullptr) return false;
        page = own;
    }
    StringEntry *slot = const_cast<StringEntry *>(page) + (number & (kStringPageSlots - 1));
    *entry = slot->text == nullptr ? slot : nullptr;
    return true;
}

// Ends the text before the record at data[at] with a zero written over the
// record's first bytes (read by now), and enters the record's text, whose
// bytes the chunk holds. False when the number's page cannot be had.
bool Enter(Reader &r, uint32_t at, uint32_t aux, uint32_t number, uint16_t length) {
    uint8_t *record = r.data + at;
    memset(record, 0, kMlgUnitSize);
    auto *text = reinterpret_cast<QvrWChar *>(record + kMlgRecordHeaderSize);
    if (!HostIsLittleEndian()) {
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(text);
        for (uint16_t k = 0; k < length; ++k) text[k] = static_cast<QvrWChar>(MlgReadUnit(bytes + kMlgUnitSize * k));
    }
    StringEntry *entry;
    if (!EntryFor(r, number, &entry)) return false;
    if (entry != nullptr) {
        *entry = {text, static_cast<uint16_t>(aux), ShownLength(text, length)};
        ++r.count;
    }
    return true;
}

// Reads the block of `position` into the table, indexing its records as they
// arrive. The table may be partly built whatever the result; the caller frees
// or installs it.
BlockRead ReadActiveBlock(Reader &r, uint32_t position) {
    const uint64_t size = r.size;
    // The file's start: the header, or as much of it as the file has (a file
    // too short to hold it is still read, so that a failing read counts
    // before the defect), and what lies behind it as far as the room goes.
    if (!ReadFrom(r, 0)) return BlockRead::kReadFailed;
    if (size < kMlgHeaderSize) return BlockRead::kDefect;
    if (r.data[0] != kMlgMagic0 || r.data[1] != kMlgMagic1) return BlockRead::kDefect;
    // A negative position is above 65535 as an unsigned number.
    if (position > MlgReadU16(r.data + kMlgBoundOffset)) return BlockRead::kDefect;

    const uint64_t entryOffset = MlgTableEntryOffset(position);
    if (!Within(entryOffset, kMlgTableEntrySize, size)) return BlockRead::kDefect;
    uint8_t entry[kMlgTableEntrySize];
    if (entryOffset + kMlgTableEntrySize <= r.filled) memcpy(entry, r.data + entryOffset, sizeof entry);
    else if (PlatFileReadAt(r.file, entryOffset, entry, sizeof entry) != sizeof entry) return BlockRead::kReadFailed;
    const uint64_t blockOffset = MlgReadU32(entry);
    if (!Within(blockOffset, kMlgBlockHeaderSize, size)) return BlockRead::kDefect;
    // The block stays where the first read put it when it begins there at an
    // even place; otherwise the chunk is read anew from the block's start.
    if (blockOffset % kMlgUnitSize != 0 || blockOffset + kMlgBlockHeaderSize > r.filled) {
        if (!ReadFrom(r, blockOffset)) return BlockRead::kReadFailed;
    }
    uint32_t at = uint32_t(blockOffset - r.dataStart);
    if (MlgReadU16(r.data + at) != position) return BlockRead::kDefect;
    const uint32_t texts = MlgReadU32(r.data + at + kMlgBlockCountOffset);
    const uint64_t firstRecord = blockOffset + kMlgBlockHeaderSize;
    // No more records than record headers fit behind the block header.
    if (texts > (size - firstRecord) / kMlgRecordHeaderSize) return BlockRead::kDefect;
    at += kMlgBlockHeaderSize;

    for (uint32_t i = 0; i < texts; ++i) {
        const uint64_t recordOffset = r.dataStart + at;
        if (!Within(recordOffset, kMlgRecordHeaderSize, size)) return BlockRead::kDefect;
        if (r.filled - at < kMlgRecordHeaderSize) {
            const BlockRead made = Make(r, at, kMlgRecordHeaderSize, firstRecord, i, texts);
            if (made != BlockRead::kLoaded) return made;
        }
        const uint8_t *record = r.data + at;
        const uint32_t aux = MlgReadU16(record);
        const uint32_t number = MlgReadU16(record + kMlgRecordNumberOffset);
        const uint16_t length = static_cast<uint16_t>(MlgReadU16(record + kMlgRecordLengthOffset));
        const uint32_t recordBytes = kMlgRecordHeaderSize + kMlgUnitSize * uint32_t(length);
        if (!Within(recordOffset, recordBytes, size)) return BlockRead::kDefect;
        if (r.filled - at < recordBytes) {
            const BlockRead made = Make(r, at, recordBytes, firstRecord, i, texts);
            if (made != BlockRead::kLoaded) return made;
        }
        if (!Enter(r, at, aux, number, length)) return BlockRead::kDefect;
        at += recordBytes;
    }
    // The zero that ends the last text: at most the chunk's slack is needed.
    if (texts > 0) memset(r.data + at, 0, kMlgUnitSize);
    return BlockRead::kLoaded;
}

PlatFile *OpenMlgFile(const LanguageContext *context) {
    if (context->useWideFileOpen == 1) return PlatFileOpenWide(context->mlgPath);
    char ansiPath[kAnsiPathCapacity];
    if (PlatPathToAnsi(context->mlgPath, ansiPath, kAnsiPathCapacity) != 1) return nullptr;
    return PlatFileOpenAnsi(ansiPath);
}

void InstallTable(LanguageContext *context, StringTable *table, uint32_t count) {
    FreeStringTable(context->strings);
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
    // The new table holds the first read; it is built beside the old one, so
    // that a read failure part-way leaves the old table whole, and a defect
    // drops both (the one path every rejection of the contents takes). A
    // zero-byte file still gets room, so that "no memory" stays a failure of
    // its own; the contents then fail on the magic.
    const uint32_t room = uint32_t(std::max<uint64_t>(1, std::min<uint64_t>(kMlgReadWindow, uint64_t(size))));
    auto *table = static_cast<StringTable *>(PlatGlobalAllocUnfilled(sizeof(StringTable) + room + kChunkSlack));
    if (table == nullptr) {
        PlatFileClose(file);
        return 0;
    }
    for (const StringEntry *&page : table->pages) page = kEmptyStringPage;
    table->chunks = nullptr;

    Reader reader = {file, uint64_t(size), table, 0, reinterpret_cast<uint8_t *>(table + 1), room, 0, 0};
    const BlockRead read = ReadActiveBlock(reader, static_cast<uint32_t>(context->activeIndex));
    PlatFileClose(file);
    if (read != BlockRead::kLoaded) {
        FreeStringTable(table);
        if (read == BlockRead::kDefect) InstallTable(context, nullptr, 0);
        return 0;
    }
    // A block without texts is an empty table: no table at all.
    if (reader.count == 0) {
        FreeStringTable(table);
        table = nullptr;
    }
    InstallTable(context, table, reader.count);
    context->stringsStale = 0;
    return 1;
}

}  // namespace qvrcore
