// Code-page conversion from the dumped tables, and UTF-7, UTF-8 and the
// symbol page by code, each as the reference system's WideCharToMultiByte
// writes them (flags 0, no default char given).
#include "codepages/codepages.h"

#include <string.h>

#include <atomic>
#include <thread>

#include "text/utf8_char.h"

namespace {

// Whether `k` units may end the converted prefix: not between the halves of
// a surrogate pair within the `units` converted.
bool IsCutPoint(const char16_t *text, size_t units, size_t k) { return !TextSplitsPair(text, units, k); }

// ---- Tables -------------------------------------------------------------------
// A table page is expanded into a flat array by unit on its first use. The
// arrays are static storage: they need no destructor and go away with the
// module, so a lookup from an exit handler finds them, and unloading the
// library leaves nothing behind.

uint8_t g_sbcs[kCodePageMaxSbcs][0x10000];
uint16_t g_dbcs[kCodePageMaxDbcs][0x10000];
enum : uint8_t { kEmpty = 0, kFilling = 1, kFilled = 2 };
std::atomic<uint8_t> g_sbcsState[kCodePageMaxSbcs];
std::atomic<uint8_t> g_dbcsState[kCodePageMaxDbcs];
uint32_t g_gb18030[1][0x10000];
std::atomic<uint8_t> g_gb18030State[1];

// The bytes of the four-byte GB18030 code of linear number `n` (81 30 81 30
// is 0), as one number, first byte highest.
uint32_t FourByteCode(uint32_t n) {
    const uint32_t b4 = 0x30 + n % 10, b3 = 0x81 + n / 10 % 126, b2 = 0x30 + n / 1260 % 10, b1 = 0x81 + n / 12600;
    return b1 << 24 | b2 << 16 | b3 << 8 | b4;
}

template <typename Code>
void Expand(const CodePage *page, Code *flat) {
    for (size_t u = 0; u < 0x10000; ++u) flat[u] = static_cast<Code>(page->defaultCode);
    flat[0] = 0;
    for (size_t i = 0; i + 2 <= page->mapSize;) {
        const size_t first = page->map[i];
        const size_t count = page->map[i + 1];
        i += 2;
        for (size_t k = 0; k < count && i < page->mapSize; ++k, ++i) flat[first + k] = static_cast<Code>(page->map[i]);
    }
    if (page->gb18030 == nullptr) return;
    const Gb18030Data &gb = *page->gb18030;
    for (size_t i = 0; i + 3 <= gb.fourSize; i += 3)
        for (size_t k = 0; k < gb.four[i + 1]; ++k) flat[gb.four[i] + k] = static_cast<Code>(FourByteCode(gb.four[i + 2] + uint32_t(k)));
}

// The flat array of a table page; the first caller fills it while any
// other waits (the fill takes microseconds).
template <typename Code>
const Code *Flat(const CodePage *page, Code (*arrays)[0x10000], std::atomic<uint8_t> *states) {
    std::atomic<uint8_t> &state = states[page->slot];
    Code *flat = arrays[page->slot];
    if (state.load(std::memory_order_acquire) == kFilled) return flat;
    uint8_t expected = kEmpty;
    if (state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
        Expand(page, flat);
        state.store(kFilled, std::memory_order_release);
    } else {
        while (state.load(std::memory_order_acquire) != kFilled) std::this_thread::yield();
    }
    return flat;
}

const uint8_t *SbcsFlat(const CodePage *page) { return Flat(page, g_sbcs, g_sbcsState); }
const uint16_t *DbcsFlat(const CodePage *page) { return Flat(page, g_dbcs, g_dbcsState); }
const uint32_t *Gb18030Flat(const CodePage *page) { return Flat(page, g_gb18030, g_gb18030State); }

// One byte a unit: the prefix that fits is as long as the room, less the
// first half of a pair that the room would split.
int ConvertSbcs(const CodePage *page, const char16_t *text, size_t units, char *buffer, size_t room) {
    const uint8_t *flat = SbcsFlat(page);
    int whole = 1;
    if (units > room) {
        units = IsCutPoint(text, units, room) ? room : room - 1;
        whole = 0;
    }
    unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
    for (size_t i = 0; i < units; ++i) out[i] = flat[text[i]];
    out[units] = 0;
    return whole;
}

// One or two bytes a unit. A unit that does not fit ends the text there, and
// when it is the second half of a pair the first half goes too.
int ConvertDbcs(const CodePage *page, const char16_t *text, size_t units, char *buffer, size_t room) {
    const uint16_t *flat = DbcsFlat(page);
    unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
    unsigned char *const end = out + room;
    size_t i = 0;
    if (room / 2 >= units) {
        // No unit can fail to fit.
        for (; i < units; ++i) {
            const uint16_t code = flat[text[i]];
            if (code > 0xFF) *out++ = static_cast<unsigned char>(code >> 8);
            *out++ = static_cast<unsigned char>(code);
        }
        *out = 0;
        return 1;
    }
    for (; i < units; ++i) {
        const uint16_t code = flat[text[i]];
        const size_t need = code > 0xFF ? 2 : 1;
        if (need > size_t(end - out)) {
            if (!IsCutPoint(text, units, i)) out -= flat[text[i - 1]] > 0xFF ? 2 : 1;
            *out = 0;
            return 0;
        }
        if (need == 2) *out++ = static_cast<unsigned char>(code >> 8);
        *out++ = static_cast<unsigned char>(code);
    }
    *out = 0;
    return 1;
}

// ---- UTF-8 ----------------------------------------------------------------------
// A pair is one four-byte character; a lone surrogate becomes U+FFFD. A
// character that does not fit ends the text before it.

// The UTF-8 of the character at *text, advancing it past the character; a
// lone surrogate as U+FFFD. `out` has room for kTextUtf8MaxBytes.
inline size_t EncodeNext(const char16_t *&text, const char16_t *end, unsigned char *out) {
    // A unit outside the surrogates is its own code point: one test before
    // the encoder, the most common case after ASCII.
    if (!TextIsSurrogate(*text)) return TextUtf8Encode(*text++, out);
    size_t taken;
    uint32_t c = TextUtf16Next(text, size_t(end - text), &taken);
    text += taken;
    return TextUtf8Encode(TextIsSurrogate(c) ? kTextReplacement : c, out);
}

int ConvertUtf8(const char16_t *text, size_t units, char *buffer, size_t room) {
    unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
    const char16_t *const end = text + units;
    if (room / kTextUtf8MaxBytesPerUnit >= units) {
        // Room for the most any unit can take: no character can fail to fit,
        // and none is measured before it is written. The path of nearly every
        // lookup.
        while (text < end) {
            if (*text < 0x80) *out++ = static_cast<unsigned char>(*text++);
            else out += EncodeNext(text, end, out);
        }
        *out = 0;
        return 1;
    }
    // A character that does not fit whole ends the text before it.
    unsigned char *const last = out + room;
    unsigned char bytes[kTextUtf8MaxBytes];
    while (text < end) {
        const char16_t *next = text;
        const size_t n = EncodeNext(next, end, bytes);
        if (n > size_t(last - out)) break;
        memcpy(out, bytes, n);
        out += n;
        text = next;
    }
    *out = 0;
    return text == end ? 1 : 0;
}

// ---- GB18030 --------------------------------------------------------------------
// One, two or four bytes a character: a BMP unit from the table, a pair by
// the rule or as one of the few with a two-byte code, a lone surrogate as '?'.

uint32_t Gb18030PairCode(const Gb18030Data &gb, char16_t high, char16_t low) {
    for (size_t i = 0; i + 3 <= gb.pairsSize; i += 3)
        if (gb.pairs[i] == high && gb.pairs[i + 1] == low) return gb.pairs[i + 2];
    return FourByteCode(189000 + (TextPairCodePoint(high, low) - 0x10000));
}

int ConvertGb18030(const CodePage *page, const char16_t *text, size_t units, char *buffer, size_t room) {
    const uint32_t *flat = Gb18030Flat(page);
    unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
    unsigned char *const end = out + room;
    for (size_t i = 0; i < units;) {
        uint32_t code = flat[text[i]];
        size_t taken = 1;
        if (TextSplitsPair(text, units, i + 1)) {
            code = Gb18030PairCode(*page->gb18030, text[i], text[i + 1]);
            taken = 2;
        }
        const size_t need = code < 0x100 ? 1 : code < 0x10000 ? 2 : 4;
        if (need > size_t(end - out)) {
            *out = 0;
            return 0;
        }
        for (size_t k = need; k-- > 0;) *out++ = static_cast<unsigned char>(code >> (8 * k));
        i += taken;
    }
    *out = 0;
    return 1;
}

// ---- UTF-7 ----------------------------------------------------------------------
// Tab, LF, CR, space and the letters, digits and '(),-./:? stand for
// themselves; '+' is "+-"; every other run of units is '+', the base64 of
// its UTF-16 (big-endian) padded with zero bits, and '-'.

bool IsUtf7Direct(char16_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return c != 0 && c < 0x80 && strchr("\t\n\r '(),-./:?", static_cast<char>(c)) != nullptr;
}

// Writes the UTF-7 of the first `units` units to `out` (when not null), at
// most `limit` bytes of it, and returns its whole length in bytes. Writing
// stops for good at the first byte that does not fit, and a "+-" goes whole
// or not at all: what the reference system's call leaves in a buffer too
// small for the text before it fails.
size_t EncodeUtf7(const char16_t *text, size_t units, char *out, size_t limit = SIZE_MAX) {
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t n = 0;
    bool full = out == nullptr;
    // `reserve`: bytes that must fit after this one for it to be written.
    auto put = [&](char c, size_t reserve = 0) {
        if (!full && n + reserve < limit) out[n] = c;
        else full = true;
        ++n;
    };
    for (size_t i = 0; i < units;) {
        if (IsUtf7Direct(text[i]) || text[i] == 0) {
            put(static_cast<char>(text[i++]));
            continue;
        }
        if (text[i] == '+') {
            if (n + 1 >= limit) full = true;
            put('+');
            put('-');
            ++i;
            continue;
        }
        put('+');
        uint32_t bits = 0;
        int count = 0;
        for (; i < units && !IsUtf7Direct(text[i]) && text[i] != 0 && text[i] != '+'; ++i) {
            bits = bits << 16 | text[i];
            count += 16;
            while (count >= 6) {
                count -= 6;
                put(kBase64[bits >> count & 0x3F]);
            }
            bits &= (1u << count) - 1;
        }
        if (count > 0) put(kBase64[bits << (6 - count) & 0x3F], 1);
        put('-');
    }
    return n;
}

// The longest prefix that fits, found the way the Windows layer finds it:
// the bytes of a prefix only grow with its length. As there, the whole
// text's failed conversion comes first, so the bytes after the prefix's
// terminator are those it left (the start of the whole text's UTF-7).
int ConvertUtf7(const char16_t *text, size_t units, char *buffer, size_t room) {
    size_t length = EncodeUtf7(text, units, nullptr);
    int whole = 1;
    if (length > room) {
        whole = 0;
        EncodeUtf7(text, units, buffer, room);
        size_t low = 0, high = units;
        auto cut = [&](size_t k) { return IsCutPoint(text, units, k) ? k : k - 1; };
        while (low < high) {
            const size_t mid = low + (high - low + 1) / 2;
            if (EncodeUtf7(text, cut(mid), nullptr) <= room) low = mid;
            else high = mid - 1;
        }
        units = cut(low);
    }
    length = EncodeUtf7(text, units, buffer);
    buffer[length] = 0;
    return whole;
}

// ---- Symbol (42) ----------------------------------------------------------------
// Units 0000-001F and F020-F0FF become their low byte. A unit outside them
// fails the whole text when it comes before the room runs out.

bool IsSymbolUnit(char16_t c) { return c < 0x20 || (c >= 0xF020 && c <= 0xF0FF); }

int ConvertSymbol(const char16_t *text, size_t units, char *buffer, size_t room) {
    const size_t checked = units <= room ? units : room;
    for (size_t i = 0; i < checked; ++i) {
        if (!IsSymbolUnit(text[i])) {
            buffer[0] = 0;
            return 0;
        }
    }
    int whole = 1;
    if (units > room) {
        units = IsCutPoint(text, units, room) ? room : room - 1;
        whole = 0;
    }
    for (size_t i = 0; i < units; ++i) buffer[i] = static_cast<char>(text[i] & 0xFF);
    buffer[units] = 0;
    return whole;
}

// ---- Finding a page -------------------------------------------------------------

const CodePage kUtf7Page = {65000, kCodePageUtf7, 0x3F, 0x003F, 0, nullptr, 0, nullptr, 0, nullptr, nullptr};
const CodePage kUtf8Page = {65001, kCodePageUtf8, 0x3F, 0x003F, 0, nullptr, 0, nullptr, 0, nullptr, nullptr};
const CodePage kSymbolPage = {42, kCodePageSymbol, 0x3F, 0x003F, 0, nullptr, 0, nullptr, 0, nullptr, nullptr};

const CodePage *FindTable(int32_t number) {
    size_t low = 0, high = kCodePageTableCount;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (kCodePageTables[mid].number < number) low = mid + 1;
        else high = mid;
    }
    return low < kCodePageTableCount && kCodePageTables[low].number == number ? &kCodePageTables[low] : nullptr;
}

// The page found last by its own number: most calls ask for the same one
// again.
std::atomic<const CodePage *> g_lastFound{nullptr};

// Whether `unit` lies in one of the page's best-fit ranges, which are in
// ascending order.
bool InFit(const CodePage *page, char16_t unit) {
    size_t low = 0, high = page->fitSize / 2;  // ranges
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (page->fit[2 * mid] <= unit) low = mid + 1;
        else high = mid;
    }
    return low > 0 && unit - page->fit[2 * (low - 1)] < page->fit[2 * (low - 1) + 1];
}

}  // namespace

const CodePage *CodePageFind(int32_t number) {
    const CodePage *last = g_lastFound.load(std::memory_order_relaxed);
    if (last != nullptr && last->number == number) return last;
    const CodePage *page = nullptr;
    switch (number) {
    case 0:
    case 3: page = FindTable(1252); break;
    case 1: page = FindTable(437); break;
    case 2: page = FindTable(10000); break;
    case 42: page = &kSymbolPage; break;
    case 65000: page = &kUtf7Page; break;
    case 54936: page = &kGb18030Page; break;
    case 65001: page = &kUtf8Page; break;
    default: page = FindTable(number); break;
    }
    if (page != nullptr) g_lastFound.store(page, std::memory_order_relaxed);
    return page;
}

int CodePageConvert(const CodePage *page, const char16_t *text, size_t units, char *buffer, size_t bufferSize) {
    if (bufferSize == 0) return 0;
    if (page == nullptr) {
        buffer[0] = 0;
        return 0;
    }
    const size_t room = bufferSize - 1;
    switch (page->kind) {
    case kCodePageSbcs: return ConvertSbcs(page, text, units, buffer, room);
    case kCodePageDbcs: return ConvertDbcs(page, text, units, buffer, room);
    case kCodePageUtf7: return ConvertUtf7(text, units, buffer, room);
    case kCodePageUtf8: return ConvertUtf8(text, units, buffer, room);
    case kCodePageSymbol: return ConvertSymbol(text, units, buffer, room);
    case kCodePageGb18030: return ConvertGb18030(page, text, units, buffer, room);
    default: break;
    }
    buffer[0] = 0;
    return 0;
}

char16_t CodePageByteToUnit(const CodePage *page, unsigned char byte) {
    return page->kind == kCodePageSbcs ? page->text[byte] : char16_t{0xFFFD};
}

size_t CodePageFirstLoss(const CodePage *page, const char16_t *text, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = text[i];
        const bool pair = TextSplitsPair(text, units, i + 1);
        const bool lone = !pair && TextIsSurrogate(c);
        switch (page->kind) {
        case kCodePageSbcs:
        case kCodePageDbcs: {
            if (pair || lone) return i;
            const uint16_t code = page->kind == kCodePageSbcs ? SbcsFlat(page)[c] : DbcsFlat(page)[c];
            if (code == page->defaultCode ? c != page->defaultUnit : InFit(page, c)) return i;
            break;
        }
        case kCodePageUtf8:
            if (lone) return i;
            break;
        case kCodePageGb18030:
            if (lone) return i;
            if (!pair && Gb18030Flat(page)[c] == page->defaultCode && c != page->defaultUnit) return i;
            break;
        case kCodePageSymbol:
            if (!IsSymbolUnit(c)) return i;
            break;
        default: break;
        }
        if (pair) ++i;
    }
    return SIZE_MAX;
}
