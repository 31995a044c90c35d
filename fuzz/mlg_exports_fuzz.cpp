// Fuzz target: the MLG loader reached through the exports. Each input makes a
// fresh handle, writes its bytes as the MLG file, names it with SetMLGFile and
// looks texts up with GetLanguageStringW and GetLanguageStringA at every kind
// of capacity. Two oracles say which texts the active block holds: a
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
// named once with SetInitQVRlagIniFileW at start-up and rewritten before
// every input. With QVR_FUZZ_NO_INI=1 in the environment no INI file is in
// force instead: every handle then has no language list, reads block 0, and
// its ANSI lookups answer 0.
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
    std::string dir, iniPath, mlgPath;
    WText iniText, mlgText, missingText;
} g;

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
    // The override goes off only while it still names this target's file.
    QvrWChar inForce[kOverridePathCapacity];
    if (!g.noIni && ReadIniOverride(inForce) == 1 && WideCompare(inForce, g.iniText.c_str()) == 0)
        ClearIniOverride();
    qvrfuzz::DropFile(g.iniPath);
    qvrfuzz::DropFile(g.mlgPath);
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

std::string Where(uint32_t number, int64_t capacity) {
    return "number " + std::to_string(number) + ", capacity " + std::to_string(capacity);
}

// GetLanguageStringW at every capacity: the text found must be the one the
// sorted table finds, cut the same way at every capacity.
void CheckWide(TlsHandle h, uint32_t number, const Expect &e) {
    std::vector<QvrWChar> big(g_wideRoom + kGuard, kSentinelUnit);
    int32_t r = GetLanguageStringW(h, number, big.data(), INT32_MAX);
    FUZZ_CHECK(r == (e.found ? 1 : 0), Where(number, INT32_MAX) + ": result " + std::to_string(r));
    if (r == 0) {
        FUZZ_CHECK(AllSentinel(big.data(), big.size()), Where(number, INT32_MAX) + ": buffer written without a text");
        return;
    }
    const WText got(big.data());
    FUZZ_CHECK(got == e.text, Where(number, INT32_MAX) + ": text " + Hex(got) + ", where the sorted table has " +
                                  Hex(e.text));
    FUZZ_CHECK(AllSentinel(big.data() + got.size() + 1, big.size() - got.size() - 1),
               Where(number, INT32_MAX) + ": written past the terminator");

    const int32_t capacities[] = {INT32_MIN, -5, 0, 1, 2, 7, 300};
    for (int32_t capacity : capacities) {
        const size_t room = capacity > 0 ? size_t(capacity) + 1 : 1;
        std::vector<QvrWChar> buf(room + kGuard, kSentinelUnit);
        int32_t rc = GetLanguageStringW(h, number, buf.data(), capacity);
        FUZZ_CHECK(rc == 1, Where(number, capacity) + ": result " + std::to_string(rc));
        const size_t k = std::min(got.size(), capacity > 0 ? size_t(capacity) : size_t(0));
        FUZZ_CHECK(WText(buf.data(), k) == got.substr(0, k) && buf[k] == 0,
                   Where(number, capacity) + ": got " + Hex(buf.data(), k + 1) + " of " + Hex(got));
        FUZZ_CHECK(AllSentinel(buf.data() + k + 1, buf.size() - k - 1), Where(number, capacity) + ": written past the terminator");
    }
}

bool IsAscii(const WText &t) {
    for (QvrWChar c : t)
        if (static_cast<uint16_t>(c) >= 0x80) return false;
    return true;
}

// GetLanguageStringA at every kind of size, when the active position lies
// in the language list (`listed`), with the text the wide lookup found.
void CheckNarrow(TlsHandle h, uint32_t number, const Expect &e, bool listed, const WText &wide) {
    const int32_t sizes[] = {INT32_MIN, -1, 0, 1, 2, 7, 300, INT32_MAX};
    for (int32_t size : sizes) {
        const size_t room = size == INT32_MAX ? NarrowRoom() : size > 0 ? size_t(size) : 0;
        std::vector<char> buf(room + kGuard, kSentinelByte);
        int32_t r = GetLanguageStringA(h, number, buf.data(), size);
        const bool expected = listed && size >= 0 && e.found;
        FUZZ_CHECK(r == (expected ? 1 : 0), Where(number, size) + ": narrow result " + std::to_string(r));
        if (r == 0 || size == 0) {
            FUZZ_CHECK(AllSentinel(buf.data(), buf.size()), Where(number, size) + ": narrow buffer written");
            continue;
        }
        const char *end = static_cast<const char *>(memchr(buf.data(), 0, room));
        FUZZ_CHECK(end != nullptr, Where(number, size) + ": no terminator within the buffer");
        FUZZ_CHECK(AllSentinel(buf.data() + room, kGuard), Where(number, size) + ": written past the buffer");
        if (IsAscii(wide)) {
            const size_t k = std::min(wide.size(), room - 1);
            std::string expect(wide.begin(), wide.begin() + static_cast<ptrdiff_t>(k));
            FUZZ_CHECK(std::string(buf.data()) == expect,
                       Where(number, size) + ": narrow text \"" + std::string(buf.data()) + "\", expected \"" + expect + "\"");
        }
    }
}

// The wide text the lookup gives now (empty when none), for the narrow check.
WText WideNow(TlsHandle h, uint32_t number) {
    std::vector<QvrWChar> big(g_wideRoom + kGuard, kSentinelUnit);
    if (GetLanguageStringW(h, number, big.data(), INT32_MAX) != 1) return WText();
    return WText(big.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *noIni = getenv("QVR_FUZZ_NO_INI");
    g.noIni = noIni != nullptr && strcmp(noIni, "1") == 0;
    g.dir = qvrfuzz::TargetDirectory("mlg");
    g.iniPath = qvrfuzz::Join(g.dir, "fuzz.ini");
    g.mlgPath = qvrfuzz::Join(g.dir, "input.mlg");
    g.iniText = qvrfuzz::PathText(g.iniPath);
    g.mlgText = qvrfuzz::PathText(g.mlgPath);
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

    int32_t position = 0;
    if (!g.noIni) {
        position = kDefaults[selector & 7];
        std::string ini = IniContents(position);
        FUZZ_CHECK(qvrfuzz::PutFile(g.iniPath, ini.data(), ini.size()), g.iniPath);
    }
    FUZZ_CHECK(qvrfuzz::PutFile(g.mlgPath, file, fileSize), g.mlgPath);

    TlsHandle h = InitializeQVRlagTls();
    FUZZ_CHECK(h != QVRLANGW_INVALID_HANDLE, std::string("no handle"));

    const int action = (selector >> 3) & 7;
    if (action <= 4) {
        const int32_t id = action < 4 ? kLanguages[action].id : kUnknownId;
        const int32_t r = SetActiveLanguage(h, id);
        const bool known = !g.noIni && action < 4;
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

    for (uint32_t number : numbers) CheckWide(h, number, model.Find(number));
    for (uint32_t number : numbers) CheckNarrow(h, number, model.Find(number), listed, WideNow(h, number));

    FUZZ_CHECK(UnInitializeQVRlagTls(h) == 1, std::string("release refused"));
    std::vector<QvrWChar> after(8, kSentinelUnit);
    FUZZ_CHECK(GetLanguageStringW(h, numbers[0], after.data(), 4) == 0 && AllSentinel(after.data(), after.size()),
               std::string("a released handle still answers"));
    return 0;
}
