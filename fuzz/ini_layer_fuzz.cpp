// Fuzz target: the POSIX INI layer (PlatIniRead, PlatIniWrite, PlatIniReplace). The input is
// the whole INI file. A set of section and key names is read at a capacity
// that holds any value, and a few of them at small capacities; then one key
// gets a new value, and the file is read again. The reads of the whole set
// go in a batch (one reading of the file), as the library's list load reads
// them; two names chosen by the input are also read alone, each read
// reading the file:
//   - every read stores min(length, capacity - 1) units and a terminator and
//     nothing behind it; capacity 0 stores nothing;
//   - the key written reads back the value written, under every spelling of
//     its names that matches it (ASCII case, blanks around the names);
//   - every other key reads as before. The one exception the rules allow:
//     a file without BOM is decoded as UTF-8 only when all of it is valid
//     UTF-8, so replacing an old value that held non-ASCII bytes may change
//     how the rest decodes; values with non-ASCII characters are then not
//     compared;
//   - a read alone answers what the batch answered;
//   - the replace of a key changes it exactly where it reads as present;
//   - writing the same value again leaves the file's bytes as they are;
//   - a file without write permission refuses the write and stays the same.
// The choice of key, value and read-only case comes from a hash of the input.
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "target_files.h"
#include "platform/platform.h"

namespace {

using qvrfuzz::Hex;
using qvrfuzz::WText;
using qvrfuzz::Widen;

// Names of the library's own sections and keys, and spellings of them that
// match the same entries (case, blanks around the names).
const char *const kSections[] = {"main", "Lang000", "  MAIN\t"};
const char *const kKeys[] = {"DefaultLanguage", "NAME", "defaultLANGUAGE", " k "};
constexpr size_t kSectionCount = sizeof kSections / sizeof kSections[0];
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
const WText kDefault = Widen("ERROR");
constexpr QvrWChar kSentinel = 0xA5A5;

struct Setup {
    std::string dir, path;
    WText pathText;
    WText sections[kSectionCount], keys[kKeyCount];
    // The read buffers: one for reads that hold any value, one per small
    // capacity (qvrfuzz::Fresh).
    std::vector<QvrWChar> buffers[6];
} g;

void Cleanup() {
    qvrfuzz::DropFile(g.path);
    qvrfuzz::DropTargetDirectory(g.dir);
}

// Names as the layer compares them: blanks trimmed, ASCII case folded.
std::string Canonical(const char *name) {
    std::string s(name);
    auto blank = [](char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == ' '; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    size_t b = 0;
    while (b < s.size() && blank(s[b])) ++b;
    s.erase(0, b);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool IsAscii(const WText &t) {
    for (QvrWChar c : t)
        if (static_cast<uint16_t>(c) >= 0x80) return false;
    return true;
}

std::string Name(size_t s, size_t k) { return std::string("[") + kSections[s] + "] " + kKeys[k]; }

// The buffer slot of a capacity: the small ones of their own, any other
// (one that holds any value) the last.
size_t Slot(uint32_t capacity) {
    switch (capacity) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 7: return 3;
        case 256: return 4;
        default: return 5;
    }
}

// PlatIniRead at `capacity`, checking what the call stored in the buffer.
WText Read(size_t s, size_t k, uint32_t capacity) {
    std::vector<QvrWChar> &buffer = g.buffers[Slot(capacity)];
    QvrWChar *buf = qvrfuzz::Fresh(buffer, size_t(capacity) + 8, kSentinel);
    uint32_t n = PlatIniRead(g.pathText.c_str(), g.sections[s].c_str(), g.keys[k].c_str(), kDefault.c_str(), buf,
                             capacity);
    auto where = [&] { return Name(s, k) + " at capacity " + std::to_string(capacity); };
    if (capacity == 0) {
        FUZZ_CHECK(n == 0, where() + ": result " + std::to_string(n));
        for (QvrWChar c : buffer) FUZZ_CHECK(c == kSentinel, where() + ": buffer written");
        return WText();
    }
    FUZZ_CHECK(n < capacity && buf[n] == 0, where() + ": result " + std::to_string(n) + " without its terminator");
    for (size_t i = n + 1; i < buffer.size(); ++i) FUZZ_CHECK(buf[i] == kSentinel, where() + ": written past the terminator");
    WText value(buf, n);
    FUZZ_CHECK(value.find(QvrWChar(0)) == WText::npos, where() + ": a zero inside the value " + Hex(value));
    return value;
}

uint64_t Hash(const uint8_t *data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h ^ (h >> 29);
}

// A value that reads back as written: no blank or quote at either end, no
// line break; sometimes empty, sometimes with an inner space or an a-umlaut.
WText MakeValue(uint64_t h) {
    static const QvrWChar kUnits[] = {'v', 'Q', '0', '7', '9', '.', '_', '-', 0x00E4, '=', ';', '/'};
    const size_t length = h % 9;
    WText v;
    for (size_t i = 0; i < length; ++i) {
        h /= 12;
        v.push_back(kUnits[h % 12]);
    }
    if (length >= 3 && (h & 0x100) != 0) v[length / 2] = ' ';
    return v;
}

std::string FileBytes() {
    std::string bytes;
    FUZZ_CHECK(qvrfuzz::GetFile(g.path, bytes), "cannot read " + g.path);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g.dir = qvrfuzz::TargetDirectory("ini");
    g.path = qvrfuzz::Join(g.dir, "fuzz.ini");
    g.pathText = qvrfuzz::PathText(g.path);
    for (size_t s = 0; s < kSectionCount; ++s) g.sections[s] = Widen(kSections[s]);
    for (size_t k = 0; k < kKeyCount; ++k) g.keys[k] = Widen(kKeys[k]);
    atexit(Cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FUZZ_CHECK(qvrfuzz::PutFile(g.path, data, size), "cannot write " + g.path);
    // Every value is at most as long as the file has units.
    const uint32_t whole = uint32_t(size) + 8;
    const uint64_t h = Hash(data, size);

    // The whole set in a batch, which reads the file once.
    WText before[kSectionCount][kKeyCount];
    PlatIniBatchBegin(g.pathText.c_str());
    for (size_t s = 0; s < kSectionCount; ++s)
        for (size_t k = 0; k < kKeyCount; ++k) before[s][k] = Read(s, k, whole);
    // Small capacities cut the same value: the second name's in the batch,
    // the first's alone, below.
    auto checkCuts = [&](size_t s, size_t k) {
        for (uint32_t capacity : {0u, 1u, 2u, 7u, 256u}) {
            WText cut = Read(s, k, capacity);
            if (capacity == 0) continue;
            FUZZ_CHECK(cut == before[s][k].substr(0, capacity - 1),
                       Name(s, k) + " at capacity " + std::to_string(capacity) + ": " + Hex(cut) + " is not a prefix of " +
                           Hex(before[s][k]));
        }
    };
    const size_t s0 = h % kSectionCount, k0 = (h >> 4) % kKeyCount;
    const size_t s1 = (h >> 8) % kSectionCount, k1 = (h >> 12) % kKeyCount;
    checkCuts(s1, k1);
    PlatIniBatchEnd();

    // A read alone, which reads the file each time, answers what the batch
    // answered.
    for (size_t probe = 0; probe < 2; ++probe) {
        const size_t s = probe == 0 ? s0 : s1, k = probe == 0 ? k0 : k1;
        const WText alone = Read(s, k, whole);
        FUZZ_CHECK(alone == before[s][k], Name(s, k) + " reads " + Hex(alone) + " alone, " + Hex(before[s][k]) +
                                              " in a batch");
    }
    checkCuts(s0, k0);

    const size_t ws = (h >> 20) % kSectionCount, wk = (h >> 24) % kKeyCount;
    const WText section = Widen(kSections[ws]), key = Widen(kKeys[wk]);
    const WText value = MakeValue(h >> 28);
    const std::string original = FileBytes();

    // The write that replaces a key only where it reads as present (not as
    // the default text): taken exactly then, and read back; refused, it
    // leaves the file as it was. Then the file is the input again.
    {
        const WText other = MakeValue(h >> 40);
        const int replaced = PlatIniReplace(g.pathText.c_str(), section.c_str(), key.c_str(), kDefault.c_str(),
                                            other.c_str());
        const bool present = before[ws][wk] != kDefault;
        FUZZ_CHECK(replaced == (present ? 1 : 0), "the replace of " + Name(ws, wk) + " answered " +
                                                      std::to_string(replaced));
        if (present) {
            const WText now = Read(ws, wk, whole + uint32_t(other.size()) * 4 + 64);
            FUZZ_CHECK(now == other, Name(ws, wk) + " reads " + Hex(now) + " after replacing it by " + Hex(other));
        } else {
            FUZZ_CHECK(FileBytes() == original, "a replace of a missing key changed the file");
        }
        FUZZ_CHECK(qvrfuzz::PutFile(g.path, data, size), "cannot write " + g.path);
    }

    if ((h & 0x8000000000000000ull) != 0) {
        FUZZ_CHECK(qvrfuzz::SetWritable(g.path, false), std::string("chmod"));
        int r = PlatIniWrite(g.pathText.c_str(), section.c_str(), key.c_str(), value.c_str());
        FUZZ_CHECK(r == 0, "a read-only file took the write of " + Name(ws, wk));
        FUZZ_CHECK(FileBytes() == original, "a refused write changed the file");
        FUZZ_CHECK(qvrfuzz::SetWritable(g.path, true), std::string("chmod"));
    }

    int r = PlatIniWrite(g.pathText.c_str(), section.c_str(), key.c_str(), value.c_str());
    FUZZ_CHECK(r == 1, "the write of " + Name(ws, wk) + " = " + Hex(value) + " failed");
    const std::string written = FileBytes();

    // Replacing non-ASCII bytes may turn a Windows-1252 file into valid UTF-8.
    const bool mayRedecode = !IsAscii(before[ws][wk]);
    const std::string writtenSection = Canonical(kSections[ws]), writtenKey = Canonical(kKeys[wk]);
    const uint32_t wholeNow = whole + uint32_t(value.size()) * 4 + 64;
    // The key written, alone; then the whole set in a batch of the new file.
    const WText writtenNow = Read(ws, wk, wholeNow);
    FUZZ_CHECK(writtenNow == value, Name(ws, wk) + " reads " + Hex(writtenNow) + " alone after writing " + Hex(value));
    PlatIniBatchBegin(g.pathText.c_str());
    for (size_t s = 0; s < kSectionCount; ++s) {
        for (size_t k = 0; k < kKeyCount; ++k) {
            const WText now = Read(s, k, wholeNow);
            if (Canonical(kSections[s]) == writtenSection && Canonical(kKeys[k]) == writtenKey) {
                FUZZ_CHECK(now == value, Name(s, k) + " reads " + Hex(now) + " after writing " + Hex(value) + " to " +
                                             Name(ws, wk));
            } else if (!mayRedecode || (IsAscii(before[s][k]) && IsAscii(now))) {
                FUZZ_CHECK(now == before[s][k], Name(s, k) + " changed from " + Hex(before[s][k]) + " to " + Hex(now) +
                                                    " by the write of " + Name(ws, wk));
            }
        }
    }
    PlatIniBatchEnd();

    r = PlatIniWrite(g.pathText.c_str(), section.c_str(), key.c_str(), value.c_str());
    FUZZ_CHECK(r == 1, std::string("writing the same value again failed"));
    FUZZ_CHECK(FileBytes() == written, "writing the same value again changed the file");
    return 0;
}
