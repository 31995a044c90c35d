// The wide lookup and the load, the library against baselines written here
// and against its peers, measured in the same run. The baselines are the
// best implementations of the same answers that this file can give, each
// reading the file by the format's constants (strings/mlg_format.h) and
// nothing else:
//
//   floor    the physical limit. Lookup: one indexed load from an array of
//            65,536 (text, length) entries, and the copy of the text. Load:
//            the block read straight into memory that the table keeps (in
//            pieces of 256 KiB, a record that a piece cuts moved to the
//            next) and indexed as it arrives, in one pass: each text's
//            length to its first zero found eight units at a time (SSE2),
//            its (text, length) put in a page of 256 numbers
//   sorted   the sorted table: every text of the block decoded into one
//            array; a sorted array of (number, length, text pointer);
//            std::lower_bound and memcpy (the load sorts)
//
// A baseline lookup is a call of its own (not inlined into the loop), as a
// host's call of the library is. The peers (peers.h: gettext, ICU, Qt) get
// the same texts, each catalog made by its own tool.
//
// Groups (see bench_support.h for names and ratios):
//   lookupW/<impl>/<texts>  random lookups of present numbers, 1,000 and
//                           65,536 texts of 10 to 80 code units
//   load/<impl>/<texts>     the first lookup after the file changed: the load
//                           of the one block, same files
//   block/<impl>/<file>     the load of one block of 2,000 texts (some 190 KB)
//                           of a file of 20 languages: 3MB when every block
//                           is that size, 60MB when the other 19 are 3 MB each
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "bench_support.h"
#include "bench_texts.h"
#include "mlg_writer.h"
#include "peers.h"
#include "strings/mlg_format.h"

namespace {

using qvrbench::RandomBlock;
using qvrbench::Utf16;
using qvrbench::WriteFile;

// ---- Catalogs ----------------------------------------------------------------

struct Catalog {
    std::string dir, mlgA, mlgB, ini;  // mlgB is a second name (a hard link) of mlgA
    uint16_t position = 0;             // the block every benchmark reads
    // Its present numbers in random order, 32-bit as a host passes them, so
    // that no lookup can count on a range the compiler sees.
    std::vector<uint32_t> numbers;
    std::vector<qvrpeers::PeerText> texts;  // its texts, for the peers
};

// Every catalog's directory goes when the program ends.
std::vector<std::string> &TempDirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

std::string MakeTempDir() {
    char templ[] = "/tmp/qvrbench-XXXXXX";
    if (!mkdtemp(templ)) abort();
    if (TempDirs().empty()) atexit([] {
            for (const std::string &dir : TempDirs()) std::filesystem::remove_all(dir);
        });
    TempDirs().push_back(templ);
    return templ;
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
    for (const mlgw::MlgRecord &r : blocks[position].records) {
        c.numbers.push_back(r.number);
        c.texts.push_back({r.number, r.text});
    }
    std::shuffle(c.numbers.begin(), c.numbers.end(), rng);
    c.dir = MakeTempDir();
    c.mlgA = c.dir + "/a.mlg";
    c.mlgB = c.dir + "/b.mlg";
    c.ini = c.dir + "/QVRLANG.INI";
    WriteFile(c.mlgA, mlgw::WriteMlg(blocks));
    if (link(c.mlgA.c_str(), c.mlgB.c_str()) != 0) abort();
    std::string ini = "[main]\r\nNumberLangs=" + std::to_string(blocks.size()) +
                      "\r\nDefaultLanguage=" + std::to_string(position) + "\r\n";
    for (size_t p = 0; p < blocks.size(); ++p) {
        char section[32];
        snprintf(section, sizeof section, "[Lang%03u]\r\n", unsigned(p));
        ini += std::string(section) + "NAME=Bench\r\nID=" + std::to_string(100 + p) + "\r\nACP=65001\r\n";
    }
    WriteFile(c.ini, ini);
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

// Copies `length` units of `text`, cut to `capacity`, and a zero.
inline void CopyOut(const char16_t *text, uint32_t length, char16_t *buffer, uint32_t capacity) {
    const uint32_t n = std::min(length, capacity);
    memcpy(buffer, text, n * sizeof(char16_t));
    buffer[n] = 0;
}

// Every text in one array. Texts are 10 to 80 units long and hold no zero,
// so the stored length is the text's length.
struct DecodedTexts {
    std::vector<char16_t> units;
    std::vector<TextEntry> entries;  // in file order
    DecodedTexts(const std::string &path, uint32_t position) {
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
    }
};

// The sorted table: std::lower_bound over the entries sorted by number.
struct SortedTable {
    DecodedTexts texts;
    SortedTable(const std::string &path, uint32_t position) : texts(path, position) {
        std::stable_sort(texts.entries.begin(), texts.entries.end(),
                         [](const TextEntry &x, const TextEntry &y) { return x.number < y.number; });
    }
    __attribute__((noinline)) bool Lookup(uint32_t number, char16_t *buffer, uint32_t capacity) const {
        auto it = std::lower_bound(texts.entries.begin(), texts.entries.end(), number,
                                   [](const TextEntry &e, uint32_t n) { return e.number < n; });
        if (it == texts.entries.end() || it->number != number) return false;
        CopyOut(it->text, it->length, buffer, capacity);
        return true;
    }
};

// The lookup's floor: one array of 65,536 entries indexed by the number.
struct DirectTable {
    DecodedTexts texts;
    std::vector<TextEntry> byNumber;
    DirectTable(const std::string &path, uint32_t position) : texts(path, position), byNumber(65536) {
        for (const TextEntry &e : texts.entries)
            if (byNumber[e.number].text == nullptr) byNumber[e.number] = e;
    }
    __attribute__((noinline)) bool Lookup(uint32_t number, char16_t *buffer, uint32_t capacity) const {
        if (number > 0xFFFF) return false;
        const TextEntry &e = byNumber[number];
        if (e.text == nullptr) return false;
        CopyOut(e.text, e.length, buffer, capacity);
        return true;
    }
};

// The units before the first zero of `length` units, eight at a time, the
// last eight overlapping the ones before.
uint32_t ShownLengthSse2(const char16_t *text, uint32_t length) {
    const __m128i zero = _mm_setzero_si128();
    uint32_t k = 0;
    for (; k + 8 <= length; k += 8) {
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + k)), zero));
        if (mask != 0) return k + uint32_t(__builtin_ctz(unsigned(mask))) / 2;
    }
    if (k == length) return length;
    if (length >= 8) {
        const int mask = _mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + length - 8)), zero));
        return mask == 0 ? length : length - 8 + uint32_t(__builtin_ctz(unsigned(mask))) / 2;
    }
    while (k < length && text[k] != 0) ++k;
    return k;
}

// The load's floor: the block read into memory the table keeps and indexed
// in the same pass. Well-formed files only; little-endian host.
class ReadIndexTable {
  public:
    ReadIndexTable(const std::string &path, uint32_t position) {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd_ < 0 || fstat(fd_, &st) != 0) abort();
        size_ = uint64_t(st.st_size);
        uint8_t entry[kMlgTableEntrySize], block[kMlgBlockHeaderSize];
        ReadAt(entry, sizeof entry, MlgTableEntryOffset(position));
        const uint64_t blockOffset = MlgReadU32(entry);
        ReadAt(block, sizeof block, blockOffset);
        const uint32_t count = MlgReadU32(block + kMlgBlockCountOffset);
        fileAt_ = blockOffset + kMlgBlockHeaderSize;
        for (uint32_t i = 0; i < count; ++i) {
            Have(kMlgRecordHeaderSize);
            const uint8_t *record = chunk_ + used_;
            const uint32_t number = MlgReadU16(record + kMlgRecordNumberOffset);
            const uint32_t length = MlgReadU16(record + kMlgRecordLengthOffset);
            Have(kMlgRecordHeaderSize + kMlgUnitSize * length);
            const char16_t *text = reinterpret_cast<const char16_t *>(chunk_ + used_ + kMlgRecordHeaderSize);
            Entry *&page = pages_[number >> 8];
            if (page == nullptr) page = static_cast<Entry *>(calloc(256, sizeof(Entry)));
            Entry &e = page[number & 0xFF];
            if (e.text == nullptr) e = {text, ShownLengthSse2(text, length)};
            used_ += kMlgRecordHeaderSize + kMlgUnitSize * length;
        }
        close(fd_);
    }
    ~ReadIndexTable() {
        for (Entry *page : pages_) free(page);
        for (uint8_t *chunk : chunks_) free(chunk);
    }
    ReadIndexTable(const ReadIndexTable &) = delete;
    ReadIndexTable &operator=(const ReadIndexTable &) = delete;
    bool Lookup(uint32_t number, char16_t *buffer, uint32_t capacity) const {
        if (number > 0xFFFF || pages_[number >> 8] == nullptr) return false;
        const Entry &e = pages_[number >> 8][number & 0xFF];
        if (e.text == nullptr) return false;
        CopyOut(e.text, e.length, buffer, capacity);
        return true;
    }

  private:
    struct Entry {
        const char16_t *text;
        uint32_t length;
    };
    static constexpr size_t kPiece = 256 * 1024;
    void ReadAt(void *out, size_t bytes, uint64_t offset) {
        if (pread(fd_, out, bytes, off_t(offset)) != ssize_t(bytes)) abort();
    }
    // Makes `need` bytes from used_ on lie in the chunk, reading on.
    void Have(size_t need) {
        if (filled_ - used_ >= need) return;
        if (capacity_ - used_ < need) {
            const size_t part = filled_ - used_;
            const size_t capacity = std::max(kPiece, need);
            auto *chunk = static_cast<uint8_t *>(malloc(capacity));
            if (chunk == nullptr) abort();
            if (part > 0) memcpy(chunk, chunk_ + used_, part);
            chunks_.push_back(chunk);
            chunk_ = chunk;
            capacity_ = capacity;
            filled_ = part;
            used_ = 0;
        }
        const size_t want = size_t(std::min<uint64_t>(capacity_ - filled_, size_ - fileAt_));
        ReadAt(chunk_ + filled_, want, fileAt_);
        filled_ += want;
        fileAt_ += want;
    }
    int fd_;
    uint64_t size_;
    uint64_t fileAt_;  // the file offset of chunk_[filled_]
    uint8_t *chunk_ = nullptr;
    size_t capacity_ = 0, filled_ = 0, used_ = 0;
    std::vector<uint8_t *> chunks_;
    Entry *pages_[256] = {};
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

// Registers one group over its arguments: the library, the floor and the
// sorted table; for lookups the peers too.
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
            qvrbench::Add(group + "/floor" + tail, iterations, with(BaselineLoad<ReadIndexTable>), unit);
            qvrbench::Add(group + "/sorted" + tail, iterations, with(BaselineLoad<SortedTable>), unit);
        } else {
            qvrbench::Add(group + "/library" + tail, iterations, with(LibraryLookup), unit);
            qvrbench::Add(group + "/floor" + tail, iterations, with(BaselineLookup<DirectTable>), unit);
            qvrbench::Add(group + "/sorted" + tail, iterations, with(BaselineLookup<SortedTable>), unit);
            const Catalog &c = catalog(arg);
            const std::vector<uint16_t> numbers(c.numbers.begin(), c.numbers.end());
            qvrpeers::AddPeerLookups(group, arg, c.dir, c.texts, numbers, iterations);
        }
    }
}

// ---- Memory ------------------------------------------------------------------------

// Heap bytes in use by the program.
size_t HeapInUse() { return mallinfo2().uordblks; }

// The heap the library's table of `c` takes: what a handle holds after its
// first lookup less what it holds with the file named and nothing loaded.
size_t LibraryTableBytes(const Catalog &c) {
    Handle handle(c);
    SetMLGFile(handle.h, Utf16(c.mlgA).c_str());
    const size_t before = HeapInUse();
    char16_t buffer[128];
    GetLanguageStringW(handle.h, c.numbers[0], buffer, 127);
    return HeapInUse() - before;
}

// The heap the table took before the index (the record-per-text model): an
// array of 16-byte entries and one zero-filled block per text with its
// terminator.
size_t PerTextTableBytes(const Catalog &c) {
    const size_t before = HeapInUse();
    std::vector<void *> blocks;
    blocks.push_back(calloc(c.texts.size(), 16));
    for (const qvrpeers::PeerText &t : c.texts) blocks.push_back(calloc(t.text.size() + 1, sizeof(char16_t)));
    const size_t bytes = HeapInUse() - before;
    for (void *b : blocks) free(b);
    return bytes;
}

// Texts 0 and 65,535 alone: the sparsest catalog the index has to bear.
const Catalog &SparseCatalog() {
    static const Catalog *made = nullptr;
    if (made == nullptr) {
        std::mt19937 rng(2);
        mlgw::MlgBlock block = RandomBlock(2, rng);
        block.records[0].number = 0;
        block.records[1].number = 65535;
        made = &MakeCatalog("sparse", {block}, 0, rng);
    }
    return *made;
}

// Printed before the benchmarks run: memory is counted, not timed.
void ReportMemory() {
    struct Row {
        const char *name;
        const Catalog &catalog;
    } rows[] = {{"1,000 texts", TextsCatalog(1000)}, {"65,536 texts", TextsCatalog(65536)},
                {"texts 0 and 65,535", SparseCatalog()}};
    printf("string table memory (heap bytes: the library; one block per text as before the index)\n");
    for (const Row &r : rows) {
        size_t units = 0;
        for (const qvrpeers::PeerText &t : r.catalog.texts) units += t.text.size();
        printf("  %-20s library %9zu  per-text %9zu  (text bytes %zu)\n", r.name, LibraryTableBytes(r.catalog),
               PerTextTableBytes(r.catalog), units * sizeof(char16_t));
    }
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    auto texts = [](const std::string &arg) -> const Catalog & { return TextsCatalog(std::stoul(arg)); };
    AddGroup("lookupW", {"1000", "65536"}, 100000, texts, false, benchmark::kNanosecond);
    AddGroup("load", {"1000", "65536"}, 5, texts, true, benchmark::kMicrosecond);
    AddGroup("block", {"3MB", "60MB"}, 10, LanguagesCatalog, true, benchmark::kMicrosecond);
    fprintf(stderr, "peers built in:%s\n", qvrpeers::PeersBuiltIn().c_str());
    if (!qvrbench::UnderCallgrind()) ReportMemory();
    return qvrbench::RunAll(argc, argv);
}
