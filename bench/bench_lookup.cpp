// The wide lookup and the load, the library against baselines written here
// and measured in the same run. The baselines are the best implementations
// of the same data model that this file can give, each reading the file by
// the format's constants (strings/mlg_format.h) and nothing else:
//
//   floor    every text of the block decoded into one array; a sorted array
//            of (number, length, text pointer); std::lower_bound and memcpy
//   blocks   the same with one zero-filled heap block per text, as the
//            library keeps its texts
//
// A baseline lookup is a call of its own (not inlined into the loop), as a
// host's call of the library is. The loads map the file and parse only the
// active block, so that they too cost the block and not the file.
//
// Groups (see bench_support.h for names and ratios):
//   lookupW/<impl>/<texts>  random lookups of present numbers, 1,000 and
//                           65,536 texts of 10 to 80 code units
//   load/<impl>/<texts>     the first lookup after the file changed: the load
//                           of the one block, sort included
//   block/<impl>/<file>     the load of one block of 2,000 texts (some 190 KB)
//                           of a file of 20 languages: 3MB when every block
//                           is that size, 60MB when the other 19 are 3 MB each
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "bench_support.h"
#include "mlg_writer.h"
#include "strings/mlg_format.h"

namespace {

// ---- Catalogs ----------------------------------------------------------------

struct Catalog {
    std::string dir, mlgA, mlgB, ini;  // mlgB is a second name (a hard link) of mlgA
    uint16_t position = 0;             // the block every benchmark reads
    std::vector<uint16_t> numbers;     // its present numbers, in random order
};

std::string MakeTempDir() {
    char templ[] = "/tmp/qvrbench-XXXXXX";
    if (!mkdtemp(templ)) abort();
    return templ;
}

void Write(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

std::u16string Utf16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// `count` texts of 10 to 80 code units numbered 0..count-1, in random order
// so that the load has to sort.
mlgw::MlgBlock RandomBlock(size_t count, std::mt19937 &rng) {
    mlgw::MlgBlock block;
    for (size_t i = 0; i < count; ++i) {
        mlgw::MlgRecord r;
        r.number = static_cast<uint16_t>(i);
        const size_t length = 10 + rng() % 71;
        for (size_t k = 0; k < length; ++k) r.text.push_back(static_cast<char16_t>(0x20 + rng() % 0x2000));
        block.records.push_back(std::move(r));
    }
    std::shuffle(block.records.begin(), block.records.end(), rng);
    return block;
}

// A block of about `bytes` bytes in few long texts: the bulk of a big file.
mlgw::MlgBlock BulkBlock(size_t bytes) {
    mlgw::MlgBlock block;
    for (uint16_t n = 0; bytes > 0; ++n) {
        const size_t units = std::min<size_t>(30000, bytes / 2 + 1);
        block.records.push_back(mlgw::MlgRecord(0, n, std::u16string(units, u'x')));
        bytes -= std::min(bytes, 2 * units + 6);
    }
    return block;
}

const Catalog &MakeCatalog(const std::string &key, std::vector<mlgw::MlgBlock> blocks, uint16_t position,
                           std::mt19937 &rng) {
    static std::map<std::string, std::unique_ptr<Catalog>> catalogs;
    auto &slot = catalogs[key];
    slot = std::make_unique<Catalog>();
    Catalog &c = *slot;
    c.position = position;
    for (const mlgw::MlgRecord &r : blocks[position].records) c.numbers.push_back(r.number);
    std::shuffle(c.numbers.begin(), c.numbers.end(), rng);
    c.dir = MakeTempDir();
    c.mlgA = c.dir + "/a.mlg";
    c.mlgB = c.dir + "/b.mlg";
    c.ini = c.dir + "/QVRLANG.INI";
    Write(c.mlgA, mlgw::WriteMlg(blocks));
    if (link(c.mlgA.c_str(), c.mlgB.c_str()) != 0) abort();
    std::string ini = "[main]\r\nNumberLangs=" + std::to_string(blocks.size()) +
                      "\r\nDefaultLanguage=" + std::to_string(position) + "\r\n";
    for (size_t p = 0; p < blocks.size(); ++p) {
        char section[32];
        snprintf(section, sizeof section, "[Lang%03u]\r\n", unsigned(p));
        ini += std::string(section) + "NAME=Bench\r\nID=" + std::to_string(100 + p) + "\r\nACP=65001\r\n";
    }
    Write(c.ini, std::vector<uint8_t>(ini.begin(), ini.end()));
    return c;
}

// One block of `count` random texts.
const Catalog &TextsCatalog(size_t count) {
    static std::map<size_t, const Catalog *> made;
    if (made[count] == nullptr) {
        std::mt19937 rng(static_cast<uint32_t>(count));
        made[count] = &MakeCatalog("texts" + std::to_string(count), {RandomBlock(count, rng)}, 0, rng);
    }
    return *made[count];
}

// 20 languages, position 10 the one read: 2,000 random texts, with 19 other
// blocks of the same kind ("3MB") or of 3 MB each ("60MB").
const Catalog &LanguagesCatalog(const std::string &kind) {
    static std::map<std::string, const Catalog *> made;
    if (made[kind] == nullptr) {
        std::mt19937 rng(2000);
        std::vector<mlgw::MlgBlock> blocks;
        for (int p = 0; p < 20; ++p) blocks.push_back(p == 10 || kind == "3MB" ? RandomBlock(2000, rng) : BulkBlock(3 << 20));
        made[kind] = &MakeCatalog("languages" + kind, blocks, 10, rng);
    }
    return *made[kind];
}

// ---- The library ----------------------------------------------------------------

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

// The capacity every lookup is given, as a value the compiler cannot see, so
// that no baseline is specialised for it: a library cannot be either.
int32_t OpaqueCapacity() {
    int32_t capacity = 127;
    benchmark::DoNotOptimize(capacity);
    return capacity;
}

void LibraryLookup(benchmark::State &state, const Catalog &c) {
    Handle handle(c);
    SetMLGFile(handle.h, Utf16(c.mlgA).c_str());
    char16_t buffer[128];
    const int32_t capacity = OpaqueCapacity();
    if (GetLanguageStringW(handle.h, c.numbers[0], buffer, capacity) != 1) abort();  // the load, before the loop
    size_t i = 0;
    qvrbench::Measure(state, [&] {
        benchmark::DoNotOptimize(GetLanguageStringW(handle.h, c.numbers[i], buffer, capacity));
        if (++i == c.numbers.size()) i = 0;
    });
}

void LibraryLoad(benchmark::State &state, const Catalog &c) {
    Handle handle(c);
    const std::u16string a = Utf16(c.mlgA), b = Utf16(c.mlgB);
    char16_t buffer[128];
    bool useA = true;
    qvrbench::Measure(state, [&] {
        // Another name of the file marks the table stale: the lookup loads.
        SetMLGFile(handle.h, (useA ? a : b).c_str());
        useA = !useA;
        benchmark::DoNotOptimize(GetLanguageStringW(handle.h, c.numbers[0], buffer, 127));
    });
}

// ---- The baselines ------------------------------------------------------------------

// The file mapped for reading, and its active block's records.
class Mapped {
  public:
    explicit Mapped(const std::string &path) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) abort();
        size_ = size_t(st.st_size);
        data_ = static_cast<const uint8_t *>(mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0));
        close(fd);
        if (data_ == MAP_FAILED) abort();
    }
    ~Mapped() { munmap(const_cast<uint8_t *>(data_), size_); }
    Mapped(const Mapped &) = delete;
    Mapped &operator=(const Mapped &) = delete;

    // Calls record(number, units, length) for each record of the block of
    // `position` of a well-formed file; returns the count.
    template <typename Record>
    uint32_t ForEachRecord(uint32_t position, Record record) const {
        const uint64_t block = MlgReadU32(data_ + MlgTableEntryOffset(position));
        const uint32_t count = MlgReadU32(data_ + block + kMlgBlockCountOffset);
        uint64_t at = block + kMlgBlockHeaderSize;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t length = MlgReadU16(data_ + at + kMlgRecordLengthOffset);
            record(MlgReadU16(data_ + at + kMlgRecordNumberOffset), data_ + at + kMlgRecordHeaderSize, length);
            at += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t(length);
        }
        return count;
    }

  private:
    const uint8_t *data_;
    size_t size_;
};

struct TextEntry {
    uint32_t number;
    uint32_t length;
    char16_t *text;
};

void Decode(const uint8_t *units, uint32_t length, char16_t *out) {
    for (uint32_t k = 0; k < length; ++k) out[k] = MlgReadUnit(units + kMlgUnitSize * k);
}

void SortByNumber(std::vector<TextEntry> &entries) {
    std::sort(entries.begin(), entries.end(), [](const TextEntry &x, const TextEntry &y) { return x.number < y.number; });
}

__attribute__((noinline)) bool LookupIn(const std::vector<TextEntry> &entries, uint32_t number, char16_t *buffer,
                                        uint32_t capacity) {
    auto it = std::lower_bound(entries.begin(), entries.end(), number,
                               [](const TextEntry &e, uint32_t n) { return e.number < n; });
    if (it == entries.end() || it->number != number) return false;
    const uint32_t n = std::min(it->length, capacity);
    memcpy(buffer, it->text, n * sizeof(char16_t));
    buffer[n] = 0;
    return true;
}

// Every text in one array. Texts are 10 to 80 units long and hold no zero,
// so the stored length is the text's length.
struct FloorTable {
    std::vector<char16_t> units;
    std::vector<TextEntry> entries;
    FloorTable(const std::string &path, uint32_t position) {
        Mapped file(path);
        size_t total = 0;
        file.ForEachRecord(position, [&](uint32_t, const uint8_t *, uint32_t length) { total += length + 1; });
        units.assign(total, 0);
        size_t at = 0;
        file.ForEachRecord(position, [&](uint32_t number, const uint8_t *bytes, uint32_t length) {
            Decode(bytes, length, &units[at]);
            entries.push_back({number, length, &units[at]});
            at += length + 1;
        });
        SortByNumber(entries);
    }
    bool Lookup(uint32_t number, char16_t *buffer, uint32_t capacity) const {
        return LookupIn(entries, number, buffer, capacity);
    }
};

// One zero-filled heap block per text.
struct BlockTable {
    std::vector<TextEntry> entries;
    BlockTable(const std::string &path, uint32_t position) {
        Mapped file(path);
        file.ForEachRecord(position, [&](uint32_t number, const uint8_t *bytes, uint32_t length) {
            auto *text = static_cast<char16_t *>(calloc(length + 1, sizeof(char16_t)));
            if (text == nullptr) abort();
            Decode(bytes, length, text);
            entries.push_back({number, length, text});
        });
        SortByNumber(entries);
    }
    ~BlockTable() {
        for (TextEntry &e : entries) free(e.text);
    }
    BlockTable(const BlockTable &) = delete;
    BlockTable &operator=(const BlockTable &) = delete;
    bool Lookup(uint32_t number, char16_t *buffer, uint32_t capacity) const {
        return LookupIn(entries, number, buffer, capacity);
    }
};

template <typename Table>
void BaselineLookup(benchmark::State &state, const Catalog &c) {
    const Table table(c.mlgA, c.position);
    char16_t buffer[128];
    const uint32_t capacity = uint32_t(OpaqueCapacity());
    size_t i = 0;
    qvrbench::Measure(state, [&] {
        benchmark::DoNotOptimize(table.Lookup(c.numbers[i], buffer, capacity));
        if (++i == c.numbers.size()) i = 0;
    });
}

template <typename Table>
void BaselineLoad(benchmark::State &state, const Catalog &c) {
    char16_t buffer[128];
    bool useA = true;
    qvrbench::Measure(state, [&] {
        const Table table(useA ? c.mlgA : c.mlgB, c.position);
        useA = !useA;
        benchmark::DoNotOptimize(table.Lookup(c.numbers[0], buffer, 127));
    });
}

// Registers one group over its arguments: the library and both baselines.
template <typename Catalogs>
void AddGroup(const std::string &group, const std::vector<std::string> &args, benchmark::IterationCount iterations,
              Catalogs catalog, bool load, benchmark::TimeUnit unit) {
    for (const std::string &arg : args) {
        auto with = [=](void (*run)(benchmark::State &, const Catalog &)) {
            return [=](benchmark::State &s) { run(s, catalog(arg)); };
        };
        const std::string tail = "/" + arg;
        if (load) {
            qvrbench::Add(group + "/library" + tail, iterations, with(LibraryLoad), unit);
            qvrbench::Add(group + "/floor" + tail, iterations, with(BaselineLoad<FloorTable>), unit);
            qvrbench::Add(group + "/blocks" + tail, iterations, with(BaselineLoad<BlockTable>), unit);
        } else {
            qvrbench::Add(group + "/library" + tail, iterations, with(LibraryLookup), unit);
            qvrbench::Add(group + "/floor" + tail, iterations, with(BaselineLookup<FloorTable>), unit);
            qvrbench::Add(group + "/blocks" + tail, iterations, with(BaselineLookup<BlockTable>), unit);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    auto texts = [](const std::string &arg) -> const Catalog & { return TextsCatalog(std::stoul(arg)); };
    AddGroup("lookupW", {"1000", "65536"}, 100000, texts, false, benchmark::kNanosecond);
    AddGroup("load", {"1000", "65536"}, 5, texts, true, benchmark::kMicrosecond);
    AddGroup("block", {"3MB", "60MB"}, 10, LanguagesCatalog, true, benchmark::kMicrosecond);
    return qvrbench::RunAll(argc, argv);
}
