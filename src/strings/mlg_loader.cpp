#include "strings/mlg_loader.h"

#include <stddef.h>

#include <algorithm>

#include "platform/platform.h"

namespace {

uint32_t ReadU16(const uint8_t *p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t ReadU32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// True when `length` bytes from `offset` lie within `size`. Offsets are 64-bit
// so that no sum of file fields can wrap on a 32-bit build.
bool Within(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

void DropTable(LanguageContext *context) {
    FreeStringTable(context->strings, context->stringCount);
    context->stringCount = 0;
    context->strings = nullptr;
}

// Reads the block of the active position from `data` into a new table. False
// on any defect of the contents; the table may then be partly built, and the
// caller drops it.
bool ParseActiveBlock(LanguageContext *context, const uint8_t *data, uint64_t size) {
    if (!Within(0, 8, size)) return false;
    if (data[0] != 'Q' || data[1] != 'V') return false;
    const uint32_t bound = ReadU16(data + 6);
    // A negative position is above 65535 as an unsigned number.
    const uint32_t position = static_cast<uint32_t>(context->activeIndex);
    if (position > bound) return false;

    const uint64_t entryOffset = 8 + 4 * uint64_t(position);
    if (!Within(entryOffset, 4, size)) return false;
    const uint64_t blockOffset = ReadU32(data + entryOffset);
    if (!Within(blockOffset, 6, size)) return false;
    if (ReadU16(data + blockOffset) != position) return false;
    const uint32_t count = ReadU32(data + blockOffset + 2);
    uint64_t recordOffset = blockOffset + 6;
    // No more entries than 6-byte record headers fit behind the block header.
    if (count > (size - recordOffset) / 6) return false;

    DropTable(context);
    if (count == 0) return true;
    context->strings = static_cast<StringEntry *>(PlatGlobalAlloc(size_t(count) * sizeof(StringEntry)));
    if (context->strings == nullptr) return false;
    context->stringCount = count;

    for (uint32_t i = 0; i < count; ++i) {
        if (!Within(recordOffset, 6, size)) return false;
        const uint8_t *record = data + recordOffset;
        StringEntry &entry = context->strings[i];
        entry.aux = ReadU16(record);
        entry.id = ReadU16(record + 2);
        const uint32_t length = ReadU16(record + 4);
        if (!Within(recordOffset + 6, 2 * uint64_t(length), size)) return false;
        entry.text = static_cast<WChar *>(PlatGlobalAlloc((size_t(length) + 1) * sizeof(WChar)));
        if (entry.text == nullptr) return false;
        const uint8_t *units = record + 6;
        for (uint32_t k = 0; k < length; ++k)
            entry.text[k] = static_cast<WChar>(units[2 * k] | (uint32_t(units[2 * k + 1]) << 8));
        recordOffset += 6 + 2 * uint64_t(length);
    }
    std::sort(context->strings, context->strings + count,
              [](const StringEntry &a, const StringEntry &b) { return a.id < b.id; });
    return true;
}

PlatFile *OpenMlgFile(const LanguageContext *context) {
    if (context->useWideFileOpen == 1) return PlatFileOpenWide(context->mlgPath);
    char ansiPath[kAnsiPathCapacity];
    if (PlatPathToAnsi(context->mlgPath, ansiPath, kAnsiPathCapacity) != 1) return nullptr;
    return PlatFileOpenAnsi(ansiPath);
}

}  // namespace

int LoadStringTable(LanguageContext *context) {
    // Opening phase: a failure here leaves the table and stringsStale alone.
    if (context->mlgPathLength <= 0) return 0;
    PlatFile *file = OpenMlgFile(context);
    if (file == nullptr) return 0;
    const int64_t size = PlatFileSize(file);
    if (size < 0 || size >= kMaxMlgFileSize) {
        PlatFileClose(file);
        return 0;
    }
    // A zero-byte file still gets a buffer, so that "no memory" stays a
    // failure of its own; the contents then fail on the magic.
    auto *data = static_cast<uint8_t *>(PlatGlobalAlloc(size > 0 ? size_t(size) : 1));
    if (data == nullptr) {
        PlatFileClose(file);
        return 0;
    }
    if (PlatFileRead(file, data, size_t(size)) != size_t(size)) {
        PlatGlobalFree(data);
        PlatFileClose(file);
        return 0;
    }

    // Content phase: every defect goes through this one rejection.
    const bool parsed = ParseActiveBlock(context, data, uint64_t(size));
    if (!parsed) DropTable(context);
    PlatGlobalFree(data);
    PlatFileClose(file);
    if (!parsed) return 0;
    context->stringsStale = 0;
    return 1;
}
