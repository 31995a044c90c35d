// The load and the lookups of the library, against two baselines written
// here, each measured in the same run:
//   flat     one read of the file, an array of (number, offset, length) into
//            the buffer, sort, std::lower_bound and a copy;
//   blocks   the same with one zero-filled heap block per text, as the
//            library keeps its texts.
// At the end the ratios library/baseline are printed; no figure is asserted.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "mlg_writer.h"

namespace {

struct Catalog {
    std::string dir, mlgA, mlgB, ini;
    std::vector<uint16_t> numbers;  // present numbers, in random order
};

std::string MakeTempDir() {
    char templ[] = "/tmp/qvrbench-XXXXXX";
    if (!mkdtemp(templ)) abort();
    return templ;
}

void Write(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::u16string Utf16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// `count` texts of 10 to 80 code units with numbers 0..count-1, stored in a
// random order so that the load has to sort.
Catalog &GetCatalog(size_t count) {
    static std::map<size_t, std::unique_ptr<Catalog>> catalogs;
    auto &slot = catalogs[count];
    if (slot) return *slot;
    slot = std::make_unique<Catalog>();
    Catalog &c = *slot;
    std::mt19937 rng(static_cast<uint32_t>(count));
    mlgw::MlgBlock block;
    for (size_t i = 0; i < count; ++i) {
        mlgw::MlgRecord r;
        r.number = static_cast<uint16_t>(i);
        size_t length = 10 + rng() % 71;
        for (size_t k = 0; k < length; ++k) r.text.push_back(static_cast<char16_t>(0x20 + rng() % 0x2000));
        block.records.push_back(std::move(r));
        c.numbers.push_back(static_cast<uint16_t>(i));
    }
    std::shuffle(block.records.begin(), block.records.end(), rng);
    std::shuffle(c.numbers.begin(), c.numbers.end(), rng);
    c.dir = MakeTempDir();
    c.mlgA = c.dir + "/a.mlg";
    c.mlgB = c.dir + "/b.mlg";
    c.ini = c.dir + "/QVRLANG.INI";
    std::vector<uint8_t> bytes = mlgw::WriteMlg({block});
    Write(c.mlgA, bytes);
    Write(c.mlgB, bytes);
    std::string ini =
        "[main]\r\nNumberLangs=1\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=Bench\r\nID=1\r\nACP=65001\r\n";
    Write(c.ini, std::vector<uint8_t>(ini.begin(), ini.end()));
    return c;
}

// ---- the library -------------------------------------------------------------

struct Handle {
    TlsHandle h;
    explicit Handle(const Catalog &c) {
        h = InitializeQVRlagTls();
        if (SetInitQVRlagIniFileW(h, Utf16(c.ini).c_str()) != 1) abort();
    }
    ~Handle() {
        UnInitializeQVRlagTls(h);
        // Leave no override behind for the user's other processes.
        TlsHandle off = InitializeQVRlagTls();
        SetInitQVRlagIniFileW(off, u"/nonexistent/qvrbench.ini");
        UnInitializeQVRlagTls(off);
    }
};

void LibraryLoad(benchmark::State &state) {
    const Catalog &c = GetCatalog(static_cast<size_t>(state.range(0)));
    Handle handle(c);
    const std::u16string a = Utf16(c.mlgA), b = Utf16(c.mlgB);
    char16_t buffer[128];
    bool useA = true;
    for (auto _ : state) {
        // A different path marks the table stale: the lookup loads it.
        SetMLGFile(handle.h, (useA ? a : b).c_str());
        useA = !useA;
        benchmark::DoNotOptimize(GetLanguageStringW(handle.h, c.numbers[0], buffer, 127));
    }
}

void LibraryLookupW(benchmark::State &state) {
    const Catalog &c = GetCatalog(static_cast<size_t>(state.range(0)));
    Handle handle(c);
    SetMLGFile(handle.h, Utf16(c.mlgA).c_str());
    char16_t buffer[128];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetLanguageStringW(handle.h, c.numbers[i], buffer, 127));
        if (++i == c.numbers.size()) i = 0;
    }
}

void LibraryLookupA(benchmark::State &state) {
    const Catalog &c = GetCatalog(static_cast<size_t>(state.range(0)));
    Handle handle(c);
    SetMLGFile(handle.h, Utf16(c.mlgA).c_str());
    char buffer[512];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetLanguageStringA(handle.h, c.numbers[i], buffer, sizeof buffer));
        if (++i == c.numbers.size()) i = 0;
    }
}

// ---- the baselines -------------------------------------------------------------

struct FlatEntry {
    uint32_t number, offset, length;
};
struct BlockEntry {
    uint32_t number;
    char16_t *text;
};

uint32_t U16(const uint8_t *p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t U32(const uint8_t *p) { return (U16(p) << 16) | U16(p + 2); }

std::vector<uint8_t> ReadWhole(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (fread(data.data(), 1, data.size(), f) != data.size()) abort();
    fclose(f);
    return data;
}

// Block 0 of a well-formed file, as (number, offset, length).
std::vector<FlatEntry> ParseFlat(const std::vector<uint8_t> &data) {
    uint32_t block = U32(&data[8]);
    uint32_t count = U32(&data[block + 2]);
    std::vector<FlatEntry> entries(count);
    uint32_t pos = block + 6;
    for (uint32_t i = 0; i < count; ++i) {
        entries[i] = {U16(&data[pos + 2]), pos + 6, U16(&data[pos + 4])};
        pos += 6 + 2 * entries[i].length;
    }
    std::sort(entries.begin(), entries.end(), [](const FlatEntry &x, const FlatEntry &y) { return x.number < y.number; });
    return entries;
}

struct FlatTable {
    std::vector<uint8_t> data;
    std::vector<FlatEntry> entries;
    explicit FlatTable(const std::string &path) : data(ReadWhole(path)), entries(ParseFlat(data)) {}
    bool Lookup(uint32_t number, char16_t *buffer, size_t capacity) const {
        auto it = std::lower_bound(entries.begin(), entries.end(), number,
                                   [](const FlatEntry &e, uint32_t n) { return e.number < n; });
        if (it == entries.end() || it->number != number) return false;
        size_t n = std::min<size_t>(it->length, capacity);
        const uint8_t *p = &data[it->offset];
        for (size_t k = 0; k < n; ++k) buffer[k] = static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8));
        buffer[n] = 0;
        return true;
    }
};

struct BlockTable {
    std::vector<BlockEntry> entries;
    explicit BlockTable(const std::string &path) {
        std::vector<uint8_t> data = ReadWhole(path);
        uint32_t block = U32(&data[8]);
        uint32_t count = U32(&data[block + 2]);
        entries.resize(count);
        uint32_t pos = block + 6;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length = U16(&data[pos + 4]);
            auto *text = static_cast<char16_t *>(calloc(length + 1, sizeof(char16_t)));
            const uint8_t *p = &data[pos + 6];
            for (uint32_t k = 0; k < length; ++k) text[k] = static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8));
            entries[i] = {U16(&data[pos + 2]), text};
            pos += 6 + 2 * length;
        }
        std::sort(entries.begin(), entries.end(), [](const BlockEntry &x, const BlockEntry &y) { return x.number < y.number; });
    }
    ~BlockTable() {
        for (BlockEntry &e : entries) free(e.text);
    }
    bool Lookup(uint32_t number, char16_t *buffer, size_t capacity) const {
        auto it = std::lower_bound(entries.begin(), entries.end(), number,
                                   [](const BlockEntry &e, uint32_t n) { return e.number < n; });
        if (it == entries.end() || it->number != number) return false;
        size_t k = 0;
        for (; k < capacity && it->text[k] != 0; ++k) buffer[k] = it->text[k];
        buffer[k] = 0;
        return true;
    }
};

template <typename Table>
void BaselineLoad(benchmark::State &state) {
    const Catalog &c = GetCatalog(static_cast<size_t>(state.range(0)));
    char16_t buffer[128];
    bool useA = true;
    for (auto _ : state) {
        Table table(useA ? c.mlgA : c.mlgB);
        useA = !useA;
        benchmark::DoNotOptimize(table.Lookup(c.numbers[0], buffer, 127));
    }
}

template <typename Table>
void BaselineLookup(benchmark::State &state) {
    const Catalog &c = GetCatalog(static_cast<size_t>(state.range(0)));
    Table table(c.mlgA);
    char16_t buffer[128];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Lookup(c.numbers[i], buffer, 127));
        if (++i == c.numbers.size()) i = 0;
    }
}

// Prints the ratios of the library's figures to the baselines' after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\nratios (library / baseline, same run; lower is better)\n");
        for (const char *n : {"1000", "65536"}) {
            std::string s(n);
            Ratio("load        vs blocks", "LibraryLoad/" + s, "BaselineLoad<BlockTable>/" + s);
            Ratio("load        vs flat  ", "LibraryLoad/" + s, "BaselineLoad<FlatTable>/" + s);
            Ratio("lookup W    vs flat  ", "LibraryLookupW/" + s, "BaselineLookup<FlatTable>/" + s);
            Ratio("lookup W    vs blocks", "LibraryLookupW/" + s, "BaselineLookup<BlockTable>/" + s);
            Ratio("lookup A    vs flat  ", "LibraryLookupA/" + s, "BaselineLookup<FlatTable>/" + s);
        }
    }

  private:
    void Ratio(const char *label, const std::string &library, const std::string &baseline) {
        auto l = times_.find(library), b = times_.find(baseline);
        if (l == times_.end() || b == times_.end() || b->second <= 0) return;
        printf("  %-8s %s  %.2fx\n", library.substr(library.find('/') + 1).c_str(), label, l->second / b->second);
    }
    std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(LibraryLoad)->Arg(1000)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BaselineLoad, FlatTable)->Arg(1000)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BaselineLoad, BlockTable)->Arg(1000)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryLookupW)->Arg(1000)->Arg(65536);
BENCHMARK(LibraryLookupA)->Arg(1000)->Arg(65536);
BENCHMARK_TEMPLATE(BaselineLookup, FlatTable)->Arg(1000)->Arg(65536);
BENCHMARK_TEMPLATE(BaselineLookup, BlockTable)->Arg(1000)->Arg(65536);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
