// Fuzz target: the MLG loader reached through the exports. Each input writes
// its bytes as the MLG file, names it with SetMLGFile on a handle of the
// state it chooses and looks texts up with GetLanguageStringW and
// GetLanguageStringA at every kind of capacity. Two oracles say which texts the active block holds: a
// reference reader written here, and mlgwriter's reader, by whose verdict
// ("this block loads") mlgtool's check judges files. They must agree with each
// other, and every lookup is checked against the sorted-table model of their
// records (sorted stably by number, the first of equal numbers found), with
// sentinels around every buffer; so the tool can never call a block loadable
// that the exports refuse, or the other way round, and the index answers
// every number as the sorted table would.
//
// Input: byte 0 chooses the state, the rest is the MLG file.
//   bits 0-2  "DefaultLanguage" in the INI file: 0, 1, 2, 3, 4 (one past the
//             list), 9, 65535 or -1
//   bits 3-5  0-3: SetActiveLanguage with the ID of that position; 4: with
//             an ID no language has; 5-7: keep the default
//   bits 6-7  1: the n-th allocation fails during the first lookup (n from
//             the input's size); 2: the file read comes up one byte short
// The INI file (four languages, code pages 1252, 1251, 932 and 65001) is
// named once with SetInitQVRlagIniFileW at start-up. With QVR_FUZZ_NO_INI=1
// in the environment no INI file is in force instead: every handle then has
// no language list, reads block 0, and its ANSI lookups answer 0.
//
// Handles are kept from input to input, one per "DefaultLanguage" value,
// made (with the INI file rewritten to hold the value) when an input first
// needs it: making one reads the whole language list, which would cost more
// than the input's own lookups. After an input its handle names an empty
// file, which the loader refuses, and has looked a text up in it: it then
// holds no table and no MLG file of the input, as a new handle, and the
// input has freed what it allocated (libFuzzer takes an input that leaves
// more allocations than it found for a leak to look for). A handle whose
// position the input changed gets it back by SetActiveLanguage; an input
// that would move a handle from a position outside the list, which no ID
// chooses, makes a handle of its own and releases it.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/ini_override.h"
#include "base/wide.h"
#include "fuzz_support.h"
#include "target_files.h"
#include "mlg_reader.h"
#include "platform/platform.h"
#include "strings/mlg_format.h"

using namespace qvrcore;

namespace {

using qvrfuzz::Fresh;
using qvrfuzz::Hex;
using qvrfuzz::WText;

struct Language {
    const char *name;
    int32_t id;
    int32_t codePage;
};
const Language kLanguages[] = {{"English", 9, 1252}, {"Russkij", 25, 1251}, {"Nihongo", 17, 932},
                               {"Unicode", 101, 65001}};
constexpr int32_t kLanguageCount = 4;
const int32_t kDefaults[8] = {0, 1, 2, 3, 4, 9, 65535, -1};
constexpr int32_t kUnknownId = 12345;

constexpr QvrWChar kSentinelUnit = 0xA5A5;
constexpr char kSentinelByte = '\x5A';
constexpr size_t kGuard = 16;
// Room for the longest text of the active block with its terminator: the
// buffers given with the largest capacity and size are that big, as a host
// that knows its texts would make them. A code unit takes at most 3 bytes in
// any of the code pages (a surrogate pair 4 for its 2 units).
size_t g_wideRoom = 1;
size_t NarrowRoom() { return 3 * (g_wideRoom - 1) + 1; }

struct Setup {
    bool noIni = false;
    std::string dir, iniPath, mlgPath, emptyPath;
    WText iniText, mlgText, emptyText, missingText;
} g;

// The kept handles, by "DefaultLanguage" value (bits 0-2 of byte 0).
struct Kept {
    TlsHandle handle = QVRLANGW_INVALID_HANDLE;
    bool made = false;
};
Kept g_kept[8];

std::string IniContents(int32_t defaultPosition) {
    std::string s = "[main]\r\nNumberLangs=4\r\nDefaultLanguage=" + std::to_string(defaultPosition) + "\r\n";
    for (int i = 0; i < kLanguageCount; ++i) {
        char section[16];
        snprintf(section, sizeof section, "Lang%03d", i);
        s += std::string("[") + section + "]\r\nNAME=" + kLanguages[i].name + "\r\nID=" +
             std::to_string(kLanguages[i].id) + "\r\nACP=" + std::to_string(kLanguages[i].codePage) + "\r\n";
    }
    return s;
}

void Cleanup() {
    for (Kept &k : g_kept)
        if (k.made) UnInitializeQVRlagTls(k.handle);
    // The override goes off only while it still names this target's file.
    QvrWChar inForce[kOverridePathCapacity];
    if (!g.noIni && ReadIniOverride(inForce) == 1 && WideCompare(inForce, g.iniText.c_str()) == 0)
        ClearIniOverride();
    qvrfuzz::DropFile(g.iniPath);
    qvrfuzz::DropFile(g.mlgPath);
    qvrfuzz::DropFile(g.emptyPath);
    qvrfuzz::DropTargetDirectory(g.dir);
}

// ---- Reference reader ----------------------------------------------------------

struct RefEntry {
    uint32_t id;
    WText text;  // up to its first zero unit: what a lookup can show
};

// The entries of block `position` into `out`, or false (and `out` empty)
// when the file's contents refuse the load.
bool RefLoad(const uint8_t *f, size_t n, int32_t position, std::vector<RefEntry> &out) {
    out.clear();
    std::vector<RefEntry> entries;
    if (n < kMlgHeaderSize || f[0] != kMlgMagic0 || f[1] != kMlgMagic1) return false;
    const uint64_t a = static_cast<uint32_t>(position);
    if (a > MlgReadU16(f + kMlgBoundOffset)) return false;
    const uint64_t entry = MlgTableEntryOffset(uint32_t(a));
    if (entry + kMlgTableEntrySize > n) return false;
    const uint64_t block = MlgReadU32(f + entry);
    if (block + kMlgBlockHeaderSize > n || MlgReadU16(f + block) != a) return false;
    const uint64_t count = MlgReadU32(f + block + kMlgBlockCountOffset);
    uint64_t at = block + kMlgBlockHeaderSize;
    if (count * kMlgRecordHeaderSize > n - at) return false;
    for (uint64_t i = 0; i < count; ++i) {
        if (at + kMlgRecordHeaderSize > n) return false;
        const uint32_t id = MlgReadU16(f + at + kMlgRecordNumberOffset);
        const uint32_t length = MlgReadU16(f + at + kMlgRecordLengthOffset);
        const uint8_t *units = f + at + kMlgRecordHeaderSize;
        if (at + kMlgRecordHeaderSize + kMlgUnitSize * uint64_t(length) > n) return false;
        WText text;
        for (uint32_t k = 0; k < length; ++k) {
            const QvrWChar unit = static_cast<QvrWChar>(MlgReadUnit(units + kMlgUnitSize * k));
            if (unit == 0) break;
            text.push_back(unit);
        }
        entries.push_back({id, text});
        at += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t(length);
    }
    out.swap(entries);
    return true;
}

// The second oracle: whether mlgwriter's reader says the block of
// `position` loads, and its records then, each text up to its first zero.
// Only that block is read: a block's verdict depends on the header and
// itself alone, and a file's bound may name 65536 of them.
bool ToolLoad(const uint8_t *f, size_t n, int32_t position, std::vector<RefEntry> &out) {
    out.clear();
    mlgw::MlgMemoryBytes bytes(f, n);
    mlgw::MlgScanner scanner(bytes);
    const mlgw::MlgImage &header = scanner.Header();
    if (!header.hasBound || position < 0 || position > header.bound) return false;
    std::vector<mlgw::MlgFault> faults;
    const mlgw::MlgReadBlock block = scanner.Block(static_cast<uint16_t>(position), true, faults);
    if (!block.loads) return false;
    for (const mlgw::MlgReadRecord &r : block.records) {
        const std::u16string shown = r.text.substr(0, r.text.find(u'\0'));
        out.push_back({r.number, WText(shown.begin(), shown.end())});
    }
    return true;
}

// ---- Checks --------------------------------------------------------------------

struct Expect {
    bool found = false;
    WText text;  // the text the sorted table finds for the number
};

// The sorted-table model: the block's records sorted stably by number, and
// the first of those with the number found by binary search.
class SortedTable {
  public:
    explicit SortedTable(const std::vector<RefEntry> &records) : sorted_(records) {
        std::stable_sort(sorted_.begin(), sorted_.end(), [](const RefEntry &a, const RefEntry &b) { return a.id < b.id; });
    }
    Expect Find(uint32_t number) const {
        Expect e;
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), number,
                                   [](const RefEntry &r, uint32_t n) { return r.id < n; });
        if (it != sorted_.end() && it->id == number) {
            e.found = true;
            e.text = it->text;
        }
        return e;
    }

  private:
    std::vector<RefEntry> sorted_;
};

bool AllSentinel(const QvrWChar *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != kSentinelUnit) return false;
    return true;
}
bool AllSentinel(const char *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != kSentinelByte) return false;
    return true;
}

// A buffer per kind of lookup, kept from lookup to lookup (qvrfuzz::Fresh).
const int32_t kCapacities[] = {INT32_MIN, -5, 0, 1, 2, 7, 300};
constexpr size_t kCapacityCount = sizeof kCapacities / sizeof kCapacities[0];
const int32_t kSizes[] = {INT32_MIN, -1, 0, 1, 2, 7, 300, INT32_MAX};
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
std::vector<QvrWChar> g_wideBuffers[kCapacityCount + 1];  // the last: INT32_MAX
std::vector<char> g_narrowBuffers[kSizeCount];

std::string Where(uint32_t number, int64_t capacity) {
    return "number " + std::to_string(number) + ", capacity " + std::to_string(capacity);
}

// Which of the cut lookups a number gets (CheckWide, CheckNarrow): all of
// them, none, or the one of index `rotation` alone (of the wide capacities
// and of the narrow sizes, each taken modulo its count), so that across the
// numbers of an input every capacity and size still meets texts of several
// lengths.
struct Cuts {
    bool all;
    bool any;
    size_t rotation;
};

// GetLanguageStringW at a capacity that holds any text, then at the cut
// capacities `cuts` names: the text found must be the one the sorted table
// finds, cut the same way at every capacity. The text found, empty when
// none.
WText CheckWide(TlsHandle h, uint32_t number, const Expect &e, Cuts cuts) {
    std::vector<QvrWChar> &bigBuffer = g_wideBuffers[kCapacityCount];
    const QvrWChar *big = Fresh(bigBuffer, g_wideRoom + kGuard, kSentinelUnit);
    int32_t r = GetLanguageStringW(h, number, bigBuffer.data(), INT32_MAX);
    FUZZ_CHECK(r == (e.found ? 1 : 0), Where(number, INT32_MAX) + ": result " + std::to_string(r));
    if (r == 0) {
        FUZZ_CHECK(AllSentinel(big, bigBuffer.size()), Where(number, INT32_MAX) + ": buffer written without a text");
        return WText();
    }
    const WText got(big);
    FUZZ_CHECK(got == e.text, Where(number, INT32_MAX) + ": text " + Hex(got) + ", where the sorted table has " +
                                  Hex(e.text));
    FUZZ_CHECK(AllSentinel(big + got.size() + 1, bigBuffer.size() - got.size() - 1),
               Where(number, INT32_MAX) + ": written past the terminator");

    for (size_t c = 0; c < kCapacityCount; ++c) {
        if (!cuts.all && (!cuts.any || c != cuts.rotation % kCapacityCount)) continue;
        const int32_t capacity = kCapacities[c];
        const size_t room = capacity > 0 ? size_t(capacity) + 1 : 1;
        QvrWChar *buf = Fresh(g_wideBuffers[c], room + kGuard, kSentinelUnit);
        int32_t rc = GetLanguageStringW(h, number, buf, capacity);
        FUZZ_CHECK(rc == 1, Where(number, capacity) + ": result " + std::to_string(rc));
        const size_t k = std::min(got.size(), capacity > 0 ? size_t(capacity) : size_t(0));
        FUZZ_CHECK(got.compare(0, k, buf, k) == 0 && buf[k] == 0,
                   Where(number, capacity) + ": got " + Hex(buf, k + 1) + " of " + Hex(got));
        FUZZ_CHECK(AllSentinel(buf + k + 1, room + kGuard - k - 1), Where(number, capacity) + ": written past the terminator");
    }
    return got;
}

bool IsAscii(const WText &t) {
    for (QvrWChar c : t)
        if (static_cast<uint16_t>(c) >= 0x80) return false;
    return true;
}

// GetLanguageStringA at a size that holds any text and at the cut sizes
// `cuts` names, when the active position lies in the language list
// (`listed`), with the text the wide lookup found.
void CheckNarrow(TlsHandle h, uint32_t number, const Expect &e, bool listed, const WText &wide, Cuts cuts) {
    for (size_t s = 0; s < kSizeCount; ++s) {
        const int32_t size = kSizes[s];
        if (!cuts.all && size != INT32_MAX && (!cuts.any || s != cuts.rotation % (kSizeCount - 1))) continue;
        const size_t room = size == INT32_MAX ? NarrowRoom() : size > 0 ? size_t(size) : 0;
        char *buf = Fresh(g_narrowBuffers[s], room + kGuard, kSentinelByte);
        int32_t r = GetLanguageStringA(h, number, buf, size);
        const bool expected = listed && size >= 0 && e.found;
        FUZZ_CHECK(r == (expected ? 1 : 0), Where(number, size) + ": narrow result " + std::to_string(r));
        if (r == 0 || size == 0) {
            FUZZ_CHECK(AllSentinel(buf, room + kGuard), Where(number, size) + ": narrow buffer written");
            continue;
        }
        const char *end = static_cast<const char *>(memchr(buf, 0, room));
        FUZZ_CHECK(end != nullptr, Where(number, size) + ": no terminator within the buffer");
        FUZZ_CHECK(AllSentinel(buf + room, kGuard), Where(number, size) + ": written past the buffer");
        if (IsAscii(wide)) {
            const size_t k = std::min(wide.size(), room - 1);
            const size_t n = size_t(end - buf);
            bool same = n == k;
            for (size_t i = 0; same && i < k; ++i) same = buf[i] == char(wide[i]);
            FUZZ_CHECK(same, Where(number, size) + ": narrow text \"" + std::string(buf) + "\", expected \"" +
                                 std::string(wide.begin(), wide.begin() + static_cast<ptrdiff_t>(k)) + "\"");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *noIni = getenv("QVR_FUZZ_NO_INI");
    g.noIni = noIni != nullptr && strcmp(noIni, "1") == 0;
    g.dir = qvrfuzz::TargetDirectory("mlg");
    g.iniPath = qvrfuzz::Join(g.dir, "fuzz.ini");
    g.mlgPath = qvrfuzz::Join(g.dir, "input.mlg");
    g.emptyPath = qvrfuzz::Join(g.dir, "empty.mlg");
    g.iniText = qvrfuzz::PathText(g.iniPath);
    g.mlgText = qvrfuzz::PathText(g.mlgPath);
    g.emptyText = qvrfuzz::PathText(g.emptyPath);
    FUZZ_CHECK(qvrfuzz::PutFile(g.emptyPath, "", 0), g.emptyPath);
    g.missingText = qvrfuzz::PathText(qvrfuzz::Join(g.dir, "missing.ini"));
    atexit(Cleanup);

    TlsHandle h = InitializeQVRlagTls();
    FUZZ_CHECK(h != QVRLANGW_INVALID_HANDLE, std::string("no handle"));
    if (g.noIni) {
        // A path naming no file switches the override off.
        FUZZ_CHECK(SetInitQVRlagIniFileW(h, g.missingText.c_str()) == 0, std::string("missing INI accepted"));
        int32_t id = -77;
        GetActiveLanguage(h, &id);
        FUZZ_CHECK(id == -77, std::string("QVR_FUZZ_NO_INI=1, but an INI file lies beside the program"));
    } else {
        std::string ini = IniContents(0);
        FUZZ_CHECK(qvrfuzz::PutFile(g.iniPath, ini.data(), ini.size()), g.iniPath);
        FUZZ_CHECK(SetInitQVRlagIniFileW(h, g.iniText.c_str()) == 1, "SetInitQVRlagIniFileW refused " + g.iniPath);
    }
    FUZZ_CHECK(UnInitializeQVRlagTls(h) == 1, std::string("release refused"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const uint8_t *file = data + 1;
    const size_t fileSize = size - 1;

    // Without an INI file every handle starts alike: one is kept.
    const int variant = g.noIni ? 0 : selector & 7;
    const int32_t startPosition = g.noIni ? 0 : kDefaults[variant];
    int32_t position = startPosition;
    const int action = (selector >> 3) & 7;
    const bool known = !g.noIni && action < 4;
    const bool listedStart = !g.noIni && startPosition >= 0 && startPosition < kLanguageCount;
    // The input's own handle, or the one kept for its state.
    const bool own = known && !listedStart;
    Kept &kept = g_kept[variant];
    TlsHandle h = kept.handle;
    if (own || !kept.made) {
        if (!g.noIni) {
            std::string ini = IniContents(position);
            FUZZ_CHECK(qvrfuzz::PutFile(g.iniPath, ini.data(), ini.size()), g.iniPath);
        }
        h = InitializeQVRlagTls();
        FUZZ_CHECK(h != QVRLANGW_INVALID_HANDLE, std::string("no handle"));
        if (!own) kept = Kept{h, true};
    }
    FUZZ_CHECK(qvrfuzz::PutFile(g.mlgPath, file, fileSize), g.mlgPath);

    if (action <= 4) {
        const int32_t id = action < 4 ? kLanguages[action].id : kUnknownId;
        const int32_t r = SetActiveLanguage(h, id);
        FUZZ_CHECK(r == (known ? 1 : 0), "SetActiveLanguage(" + std::to_string(id) + ") gave " + std::to_string(r));
        if (known) position = action;
    }
    const bool listed = !g.noIni && position >= 0 && position < kLanguageCount;
    int32_t activeId = -77;
    FUZZ_CHECK(GetActiveLanguage(h, &activeId) == 1, std::string("GetActiveLanguage refused its handle"));
    FUZZ_CHECK(activeId == (listed ? kLanguages[position].id : -77),
               "active ID " + std::to_string(activeId) + " at position " + std::to_string(position));

    FUZZ_CHECK(SetMLGFile(h, g.mlgText.c_str()) == 1, std::string("SetMLGFile refused the path"));

    // A refused file leaves an empty table. Both oracles give the same
    // verdict and the same texts in file order.
    std::vector<RefEntry> table, toolTable;
    const bool loads = RefLoad(file, fileSize, position, table);
    const bool toolLoads = ToolLoad(file, fileSize, position, toolTable);
    FUZZ_CHECK(loads == toolLoads, "position " + std::to_string(position) + ": the reference reader says " +
                                       (loads ? "loads" : "refused") + ", mlgwriter's reader " +
                                       (toolLoads ? "loads" : "refused"));
    FUZZ_CHECK(table.size() == toolTable.size(), "the readers have " + std::to_string(table.size()) + " and " +
                                                     std::to_string(toolTable.size()) + " texts");
    for (size_t i = 0; i < table.size(); ++i)
        FUZZ_CHECK(table[i].id == toolTable[i].id && table[i].text == toolTable[i].text,
                   "record " + std::to_string(i) + ": number " + std::to_string(table[i].id) + " " + Hex(table[i].text) +
                       " against " + std::to_string(toolTable[i].id) + " " + Hex(toolTable[i].text));
    g_wideRoom = 1;
    for (const RefEntry &r : table) g_wideRoom = std::max(g_wideRoom, r.text.size() + 1);
    const SortedTable model(table);

    // The numbers looked up: those of the table, a few from the input, and
    // some that no table can hold.
    std::vector<uint32_t> numbers;
    for (const RefEntry &r : table) {
        if (numbers.size() >= 48) break;
        if (std::find(numbers.begin(), numbers.end(), r.id) == numbers.end()) numbers.push_back(r.id);
    }
    for (size_t i = 0; i + 1 < fileSize && i < 8; i += 2) numbers.push_back(MlgReadU16(file + i));
    if (!table.empty()) numbers.push_back(table[0].id + 65536u);
    numbers.push_back(0xFFFFFFFFu);
    numbers.push_back(0x80000000u);

    // A fault during the first lookup's load: that lookup finds nothing (the
    // handle has no earlier table), and since no failure clears the stale
    // mark, the next lookup loads again and answers in full.
    const int faultMode = selector >> 6;
    if (faultMode == 1 || faultMode == 2) {
        const PlatFault kind = faultMode == 1 ? kPlatFaultAlloc : kPlatFaultFileRead;
        const uint32_t nth = faultMode == 1 ? 1 + uint32_t(size % 4) : 1;
        std::vector<QvrWChar> buf(g_wideRoom + kGuard, kSentinelUnit);
        PlatFaultArm(kind, nth);
        const int32_t r = GetLanguageStringW(h, numbers[0], buf.data(), INT32_MAX);
        const bool hit = PlatFaultCalls(kind) >= nth;
        PlatFaultArm(kind, 0);
        if (hit) {
            FUZZ_CHECK(r == 0 && AllSentinel(buf.data(), buf.size()), "lookup after a failed load gave " + std::to_string(r));
        } else {
            FUZZ_CHECK(r == (model.Find(numbers[0]).found ? 1 : 0), "lookup with an unused fault gave " + std::to_string(r));
        }
    }

    // Every number at a capacity and a size that hold any text; the cut
    // capacities and sizes all for the first few numbers and in rotation
    // for the others. A file the loader refuses is loaded again by every
    // lookup, the same load each time: its first number gets them all, the
    // others none.
    const size_t fullChecks = loads ? 8 : 1;
    std::vector<WText> wide(numbers.size());
    std::vector<Expect> expected(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        expected[i] = model.Find(numbers[i]);
        wide[i] = CheckWide(h, numbers[i], expected[i], Cuts{i < fullChecks, loads, i});
    }
    for (size_t i = 0; i < numbers.size(); ++i)
        CheckNarrow(h, numbers[i], expected[i], listed, wide[i], Cuts{i < fullChecks, loads, i});

    std::vector<QvrWChar> after(8, kSentinelUnit);
    if (own) {
        FUZZ_CHECK(UnInitializeQVRlagTls(h) == 1, std::string("release refused"));
        FUZZ_CHECK(GetLanguageStringW(h, numbers[0], after.data(), 4) == 0 && AllSentinel(after.data(), after.size()),
                   std::string("a released handle still answers"));
        return 0;
    }
    // The kept handle as it was before the input: at its position, with no
    // table, naming the empty file.
    if (position != startPosition) {
        const int32_t r = SetActiveLanguage(h, kLanguages[startPosition].id);
        FUZZ_CHECK(r == 1, "SetActiveLanguage back to position " + std::to_string(startPosition) + " gave " +
                               std::to_string(r));
    }
    FUZZ_CHECK(SetMLGFile(h, g.emptyText.c_str()) == 1, std::string("SetMLGFile refused the empty file's path"));
    FUZZ_CHECK(GetLanguageStringW(h, numbers[0], after.data(), 4) == 0 && AllSentinel(after.data(), after.size()),
               std::string("an empty MLG file gave a text"));
    return 0;
}
