// The narrow lookup (GetLanguageStringA), the library against a floor
// written here and measured in the same run:
//
//   floor    every text in one array; an array of 65,536 (text pointer,
//            length) entries indexed by the number; then one table entry per
//            code unit from a flat table of the code page (ansi_floor.h);
//            for 65001 instead the UTF-8 of each character, written straight
//            with one check of the room per text (Utf8Floor below)
//
// The floor's tables hold the same bytes as the library's (made here from
// the checked-in code-page data), so both write the same output. A floor
// lookup is a call of its own, as a host's call of the library is; the
// buffer size is a value the compiler cannot see.
//
// Groups (see bench_support.h for names and ratios):
//   ansi/<impl>/<cp>-<texts>   random lookups of present numbers, texts of
//                              10 to 80 code units drawn from what the code
//                              page holds (Latin letters for 1252; CJK and
//                              some ASCII for 932, 936, 949, 950; for 65001
//                              ASCII, two- and three-byte characters and a
//                              few surrogate pairs)
//   ansi8/<impl>/<cp>          the same on 8 threads at once, each with a
//                              handle (the floor: a table) of its own (real
//                              time; not under callgrind, which runs one
//                              thread at a time)
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ansi_floor.h"
#include "bench_support.h"
#include "codepages/cp_data.h"
#include "mlg_writer.h"

namespace {

using qvrbench::Utf16;
using qvrbench::WriteFile;

// ---- Code pages -----------------------------------------------------------------

// The bytes of every unit in code page `number` as one code (a single byte
// as itself, two bytes as lead * 256 + trail), from the checked-in runs.
std::vector<uint16_t> CodesOf(int32_t number) {
    for (size_t i = 0; i < kCodePageTableCount; ++i) {
        const CodePage &page = kCodePageTables[i];
        if (page.number != number) continue;
        std::vector<uint16_t> codes(0x10000, page.defaultCode);
        codes[0] = 0;
        for (size_t k = 0; k + 2 <= page.mapSize;) {
            const unsigned first = page.map[k], count = page.map[k + 1];
            for (unsigned j = 0; j < count; ++j) codes[first + j] = page.map[k + 2 + j];
            k += 2 + count;
        }
        return codes;
    }
    abort();
}

// ---- Catalogs -------------------------------------------------------------------

struct Catalog {
    int32_t codePage = 0;
    std::string dir, mlg, ini;
    std::vector<mlgw::MlgRecord> records;  // as written, in file order
    // Present numbers in random order, 32-bit as a host passes them, so that
    // no lookup can count on a range the compiler sees.
    std::vector<uint32_t> numbers;
};

// `count` texts of 10 to 80 units in code page `codePage`, numbered
// 0..count-1 and stored in random order.
const Catalog &GetCatalog(int32_t codePage, size_t count) {
    static std::mutex lock;
    static std::map<std::pair<int32_t, size_t>, std::unique_ptr<Catalog>> catalogs;
    std::lock_guard<std::mutex> guard(lock);
    auto &slot = catalogs[{codePage, count}];
    if (slot) return *slot;
    slot = std::make_unique<Catalog>();
    Catalog &c = *slot;
    c.codePage = codePage;
    // What the texts are made of: the units the code page writes as two
    // bytes (a double-byte page) or as one byte other than the default.
    std::vector<char16_t> wide, narrow;
    if (codePage != 65001) {
        const std::vector<uint16_t> codes = CodesOf(codePage);
        for (unsigned u = 0x20; u < 0x10000; ++u) {
            if (u >= 0xD800 && u < 0xE000) continue;
            if (codes[u] > 0xFF) wide.push_back(static_cast<char16_t>(u));
            else if (codes[u] != '?' && (u < 0x7F || (u >= 0xC0 && u <= 0xFF))) narrow.push_back(static_cast<char16_t>(u));
        }
    }
    std::mt19937 rng(static_cast<uint32_t>(count * 7 + uint32_t(codePage)));
    for (size_t i = 0; i < count; ++i) {
        mlgw::MlgRecord r;
        r.number = static_cast<uint16_t>(i);
        const size_t length = 10 + rng() % 71;
        for (size_t k = 0; k < length; ++k) {
            if (codePage == 65001) {
                // A mixed text: 40 % ASCII, 30 % Latin, Greek and Cyrillic
                // letters (two bytes), 25 % CJK (three), 5 % pairs (four).
                const uint32_t pick = rng() % 100;
                if (pick < 40) r.text.push_back(static_cast<char16_t>(0x20 + rng() % 0x5F));
                else if (pick < 70) r.text.push_back(static_cast<char16_t>(0xC0 + rng() % (0x500 - 0xC0)));
                else if (pick < 95) r.text.push_back(static_cast<char16_t>(0x4E00 + rng() % 0x5200));
                else if (k + 1 < length) {
                    const uint32_t v = rng() % 0x100000;
                    r.text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
                    r.text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
                    ++k;
                }
                continue;
            }
            const bool two = !wide.empty() && rng() % 10 < 7;
            const std::vector<char16_t> &from = two ? wide : narrow;
            r.text.push_back(from[rng() % from.size()]);
        }
        c.records.push_back(std::move(r));
        c.numbers.push_back(static_cast<uint16_t>(i));
    }
    std::shuffle(c.records.begin(), c.records.end(), rng);
    std::shuffle(c.numbers.begin(), c.numbers.end(), rng);
    char templ[] = "/tmp/qvrbench-XXXXXX";
    if (!mkdtemp(templ)) abort();
    c.dir = templ;
    // Every catalog's directory goes when the program ends.
    static std::vector<std::string> dirs;
    if (dirs.empty()) atexit([] {
            for (const std::string &dir : dirs) std::filesystem::remove_all(dir);
        });
    dirs.push_back(c.dir);
    c.mlg = c.dir + "/ansi.mlg";
    c.ini = c.dir + "/QVRLANG.INI";
    mlgw::MlgBlock block;
    block.records = c.records;
    WriteFile(c.mlg, mlgw::WriteMlg({block}));
    const std::string ini = "[main]\r\nNumberLangs=1\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=Bench\r\nID=1\r\nACP=" +
                            std::to_string(codePage) + "\r\n";
    WriteFile(c.ini, ini);
    return c;
}

// The buffer size of every lookup, as a value the compiler cannot see.
int32_t OpaqueSize() {
    int32_t size = 512;
    benchmark::DoNotOptimize(size);
    return size;
}

// ---- The library ----------------------------------------------------------------

// The override is one for the process: threads make their handles in turn,
// so that no thread's switch-off comes between another's switch and load,
// and load their tables in turn, so that no table's blocks are strewn among
// another's.
std::mutex g_handleSetUp;

struct Handle {
    TlsHandle h;
    explicit Handle(const Catalog &c) {
        std::lock_guard<std::mutex> guard(g_handleSetUp);
        h = InitializeQVRlagTls();
        if (SetInitQVRlagIniFileW(h, Utf16(c.ini).c_str()) != 1) abort();
        // Leave no override behind for the user's other processes.
        TlsHandle off = InitializeQVRlagTls();
        SetInitQVRlagIniFileW(off, u"/nonexistent/qvrbench.ini");
        UnInitializeQVRlagTls(off);
        if (SetMLGFile(h, Utf16(c.mlg).c_str()) != 1) abort();
        char buffer[512];
        if (GetLanguageStringA(h, c.numbers[0], buffer, sizeof buffer) != 1) abort();  // the load and the table
    }
    ~Handle() { UnInitializeQVRlagTls(h); }
};

void LibraryLookup(benchmark::State &state, const Catalog &c) {
    Handle handle(c);
    char buffer[512];
    const int32_t size = OpaqueSize();
    size_t i = state.thread_index() * 997 % c.numbers.size();
    qvrbench::Measure(state, [&] {
        benchmark::DoNotOptimize(GetLanguageStringA(handle.h, c.numbers[i], buffer, size));
        if (++i == c.numbers.size()) i = 0;
    });
    state.SetItemsProcessed(state.iterations());
}

// ---- The floor ------------------------------------------------------------------

// The floor of 65001: the table floor's array and index, then each
// character's UTF-8 written straight, with one check of the room per text
// (three bytes a unit at most) and none per character. A lone surrogate
// becomes U+FFFD, as the library writes it.
class Utf8Floor {
  public:
    explicit Utf8Floor(const std::vector<std::pair<uint32_t, std::u16string>> &texts) : texts_(texts) {}

    [[gnu::noinline]] int Lookup(uint32_t number, char *buffer, int32_t size) const {
        const qvrbench::FloorTexts<char16_t>::Entry *it = texts_.Find(number);
        if (it == nullptr || size <= 0) return 0;
        if (size_t(size) <= size_t(it->length) * 3) abort();
        unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
        const char16_t *t = it->text, *const end = t + it->length;
        while (t < end) {
            uint32_t u = *t++;
            if (u < 0x80) {
                *out++ = static_cast<unsigned char>(u);
            } else if (u < 0x800) {
                out[0] = static_cast<unsigned char>(0xC0 | u >> 6);
                out[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
                out += 2;
            } else if ((u & 0xF800) != 0xD800) {
                out[0] = static_cast<unsigned char>(0xE0 | u >> 12);
                out[1] = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
                out[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
                out += 3;
            } else if (u < 0xDC00 && t < end && (*t & 0xFC00) == 0xDC00) {
                u = 0x10000 + ((u & 0x3FF) << 10) + (*t++ & 0x3FF);
                out[0] = static_cast<unsigned char>(0xF0 | u >> 18);
                out[1] = static_cast<unsigned char>(0x80 | (u >> 12 & 0x3F));
                out[2] = static_cast<unsigned char>(0x80 | (u >> 6 & 0x3F));
                out[3] = static_cast<unsigned char>(0x80 | (u & 0x3F));
                out += 4;
            } else {
                out[0] = 0xEF, out[1] = 0xBF, out[2] = 0xBD;
                out += 3;
            }
        }
        *out = 0;
        return 1;
    }

  private:
    qvrbench::FloorTexts<char16_t> texts_;
};

using TableFloor = qvrbench::AnsiFloor<char16_t>;

std::vector<std::pair<uint32_t, std::u16string>> TextsOf(const Catalog &c) {
    std::vector<std::pair<uint32_t, std::u16string>> texts;
    for (const mlgw::MlgRecord &r : c.records) texts.emplace_back(r.number, r.text);
    return texts;
}

std::unique_ptr<TableFloor> MakeFloor(const Catalog &c, const TableFloor *) {
    return std::make_unique<TableFloor>(CodesOf(c.codePage), TextsOf(c));
}
std::unique_ptr<Utf8Floor> MakeFloor(const Catalog &c, const Utf8Floor *) {
    return std::make_unique<Utf8Floor>(TextsOf(c));
}

// One floor a catalog; on several threads one a thread, as the library keeps
// a table a handle.
template <typename Floor>
void FloorLookup(benchmark::State &state, const Catalog &c) {
    static std::mutex lock;
    static std::map<const Catalog *, std::unique_ptr<Floor>> floors;
    std::unique_ptr<Floor> own;
    const Floor *floor;
    if (state.threads() > 1) {
        own = MakeFloor(c, static_cast<const Floor *>(nullptr));
        floor = own.get();
    } else {
        std::lock_guard<std::mutex> guard(lock);
        auto &slot = floors[&c];
        if (!slot) slot = MakeFloor(c, static_cast<const Floor *>(nullptr));
        floor = slot.get();
    }
    char buffer[512];
    const int32_t size = OpaqueSize();
    size_t i = state.thread_index() * 997 % c.numbers.size();
    qvrbench::Measure(state, [&] {
        benchmark::DoNotOptimize(floor->Lookup(c.numbers[i], buffer, size));
        if (++i == c.numbers.size()) i = 0;
    });
    state.SetItemsProcessed(state.iterations());
}

void Register() {
    using Body = void (*)(benchmark::State &, const Catalog &);
    const std::pair<const char *, Body> impls[] = {{"library", LibraryLookup}, {"floor", FloorLookup<TableFloor>}};
    const std::pair<int32_t, size_t> sets[] = {{1252, 1000},  {1252, 65536}, {932, 65536},  {936, 65536},
                                               {949, 65536},  {950, 65536},  {65001, 1000}, {65001, 65536}};
    for (const auto &set : sets) {
        const std::string arg = std::to_string(set.first) + "-" + std::to_string(set.second);
        for (const auto &impl : impls) {
            const int32_t cp = set.first;
            const Body body = cp == 65001 && impl.second != LibraryLookup ? FloorLookup<Utf8Floor> : impl.second;
            const size_t count = set.second;
            qvrbench::Add("ansi/" + std::string(impl.first) + "/" + arg, 100000,
                          [body, cp, count](benchmark::State &s) { body(s, GetCatalog(cp, count)); });
        }
    }
    if (qvrbench::UnderCallgrind()) return;
    for (int32_t cp : {1252, 932}) {
        for (const auto &impl : impls) {
            const Body body = impl.second;
            benchmark::RegisterBenchmark(("ansi8/" + std::string(impl.first) + "/" + std::to_string(cp)).c_str(),
                                         [body, cp](benchmark::State &s) { body(s, GetCatalog(cp, 65536)); })
                ->Threads(8)
                ->UseRealTime();
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    Register();
    return qvrbench::RunAll(argc, argv);
}
