// A language switch: SetActiveLanguage, which records the choice in the INI
// file, and the first lookup after it, which loads the new language's block;
// against the block-load floor measured in the same run: the block of the
// same language mapped, decoded into one array, indexed and sorted, then one
// lookup (the floor of bench_lookup.cpp, written here again over the format's
// constants in strings/mlg_format.h).
//
// The INI file and the MLG file lie in a directory on a disk file system
// (QVR_BENCH_DIR, else the current directory; the file system's type is
// printed), not in a tmpfs, so that what a write costs on the disk shows:
//   switch/<impl>/quiet   nothing else writes to the disk
//   switch/<impl>/busy    a child process writes 1 MiB and flushes it
//                         (fdatasync) again and again on the same file system
// Groups:
//   switch/library        positions 10 and 11 in turn (a value of as many
//                         digits as the old one)
//   switch9/library       positions 9 and 10 in turn (the value's length
//                         changes every time)
//   choice/library,       SetActiveLanguage alone, for what the INI write
//   choice9/library       costs (no baseline)
//   switch/floor,         the floor of the same block loads, under either
//   switch9/floor         name so that each group has its ratio
// At the end the ratio library / floor is printed (bench_support.h); no
// figure is asserted.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "bench_support.h"
#include "bench_texts.h"
#include "mlg_writer.h"
#include "strings/mlg_format.h"

namespace {

using qvrbench::Utf16;
using qvrbench::WriteFile;

constexpr int kLanguages = 20;
constexpr size_t kTexts = 2000;

struct Fixture {
    std::string dir, mlg, ini;
    Fixture() {
        const char *base = getenv("QVR_BENCH_DIR");
        std::string pattern = std::string(base != nullptr && *base ? base : ".") + "/qvr-bench-switch-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) abort();
        dir = pattern;
        mlg = dir + "/texts.mlg";
        ini = dir + "/QVRLANG.INI";
        std::mt19937 rng(2000);
        std::vector<mlgw::MlgBlock> blocks;
        for (int p = 0; p < kLanguages; ++p) blocks.push_back(qvrbench::RandomBlock(kTexts, rng));
        const std::vector<uint8_t> bytes = mlgw::WriteMlg(blocks);
        WriteFile(mlg, bytes);
        std::string text = "[main]\r\nNumberLangs=" + std::to_string(kLanguages) + "\r\nDefaultLanguage=10\r\n";
        for (int p = 0; p < kLanguages; ++p) {
            char section[32];
            snprintf(section, sizeof section, "[Lang%03d]\r\n", p);
            text += std::string(section) + "NAME=Language " + std::to_string(p) + "\r\nID=" + std::to_string(100 + p) +
                    "\r\nACP=1252\r\n";
        }
        WriteFile(ini, text);
        struct statfs fs;
        if (statfs(dir.c_str(), &fs) == 0)
            fprintf(stderr, "INI and MLG file in %s (file system type 0x%lx%s)\n", dir.c_str(),
                    static_cast<unsigned long>(fs.f_type), fs.f_type == 0xEF53 ? ", ext2/3/4" : "");
    }
    ~Fixture() {
        unlink(mlg.c_str());
        unlink(ini.c_str());
        rmdir(dir.c_str());
    }
};

Fixture &TheFixture() {
    static Fixture fixture;
    return fixture;
}

// A child process that keeps the disk busy while it lives: 1 MiB written and
// flushed, again and again, in a file of its own beside the INI file.
class DiskWriter {
  public:
    explicit DiskWriter(bool on) {
        if (!on) return;
        const std::string path = TheFixture().dir + "/busy.bin";
        pid_ = fork();
        if (pid_ == 0) {
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            std::vector<char> chunk(1 << 20, 'b');
            for (uint64_t i = 0; fd >= 0; ++i) {
                if (pwrite(fd, chunk.data(), chunk.size(), static_cast<off_t>((i % 64) << 20)) < 0) break;
                fdatasync(fd);
            }
            _exit(0);
        }
        usleep(200000);  // let it get going
        path_ = path;
    }
    ~DiskWriter() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        unlink(path_.c_str());
    }
    DiskWriter(const DiskWriter &) = delete;
    DiskWriter &operator=(const DiskWriter &) = delete;

  private:
    pid_t pid_ = -1;
    std::string path_;
};

// ---- the library ---------------------------------------------------------------

// With `lookup` false, the choice alone: what recording it in the INI file
// costs.
void LibrarySwitch(benchmark::State &state, bool busy, int first, bool lookup = true) {
    Fixture &f = TheFixture();
    const TlsHandle h = InitializeQVRlagTls();
    bool ok = SetInitQVRlagIniFileW(h, Utf16(f.ini).c_str()) == 1 && SetMLGFile(h, Utf16(f.mlg).c_str()) == 1;
    QvrWChar buffer[128];
    ok = ok && GetLanguageStringW(h, 0, buffer, 127) == 1;
    DiskWriter writer(busy);
    int next = first;
    qvrbench::Measure(state, [&] {
        ok = SetActiveLanguage(h, 100 + next) == 1 && ok;
        ok = (!lookup || GetLanguageStringW(h, 7, buffer, 127) == 1) && ok;
        next = next == first ? first + 1 : first;
    });
    if (!ok) state.SkipWithError("a switch failed");
    SetInitQVRlagIniFileW(h, Utf16(f.dir + "/absent.ini").c_str());  // no override left behind
    UnInitializeQVRlagTls(h);
}

// ---- the floor ---------------------------------------------------------------------

struct TextEntry {
    uint32_t number;
    uint32_t length;
    char16_t *text;
};

// The block of `position` mapped, decoded into one array, indexed, sorted.
struct FloorTable {
    std::vector<char16_t> units;
    std::vector<TextEntry> entries;
    FloorTable(const std::string &path, uint32_t position) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) abort();
        const size_t size = size_t(st.st_size);
        const auto *data = static_cast<const uint8_t *>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
        close(fd);
        if (data == MAP_FAILED) abort();
        const uint64_t block = MlgReadU32(data + MlgTableEntryOffset(position));
        const uint32_t count = MlgReadU32(data + block + kMlgBlockCountOffset);
        size_t total = 0;
        uint64_t at = block + kMlgBlockHeaderSize;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t length = MlgReadU16(data + at + kMlgRecordLengthOffset);
            total += length + 1;
            at += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t(length);
        }
        units.assign(total, 0);
        entries.reserve(count);
        at = block + kMlgBlockHeaderSize;
        size_t put = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t length = MlgReadU16(data + at + kMlgRecordLengthOffset);
            const uint8_t *text = data + at + kMlgRecordHeaderSize;
            for (uint32_t k = 0; k < length; ++k) units[put + k] = MlgReadUnit(text + kMlgUnitSize * k);
            entries.push_back({MlgReadU16(data + at + kMlgRecordNumberOffset), length, &units[put]});
            put += length + 1;
            at += kMlgRecordHeaderSize + kMlgUnitSize * uint64_t(length);
        }
        munmap(const_cast<uint8_t *>(data), size);
        std::sort(entries.begin(), entries.end(), [](const TextEntry &x, const TextEntry &y) { return x.number < y.number; });
    }
    __attribute__((noinline)) bool Lookup(uint32_t number, char16_t *buffer, uint32_t capacity) const {
        auto it = std::lower_bound(entries.begin(), entries.end(), number,
                                   [](const TextEntry &e, uint32_t n) { return e.number < n; });
        if (it == entries.end() || it->number != number) return false;
        const uint32_t n = std::min(it->length, capacity);
        memcpy(buffer, it->text, n * sizeof(char16_t));
        buffer[n] = 0;
        return true;
    }
};

void FloorSwitch(benchmark::State &state, bool busy) {
    Fixture &f = TheFixture();
    DiskWriter writer(busy);
    char16_t buffer[128];
    uint32_t position = 10;
    bool ok = true;
    qvrbench::Measure(state, [&] {
        const FloorTable table(f.mlg, position);
        ok = table.Lookup(7, buffer, 127) && ok;
        position = position == 10 ? 11 : 10;
    });
    if (!ok) state.SkipWithError("the floor found no text");
}

}  // namespace

int main(int argc, char **argv) {
    for (bool busy : {false, true}) {
        const std::string tail = busy ? "/busy" : "/quiet";
        qvrbench::Add("switch/library" + tail, 50, [busy](benchmark::State &s) { LibrarySwitch(s, busy, 10); },
                      benchmark::kMicrosecond);
        qvrbench::Add("switch9/library" + tail, 20, [busy](benchmark::State &s) { LibrarySwitch(s, busy, 9); },
                      benchmark::kMicrosecond);
        qvrbench::Add("choice/library" + tail, 50, [busy](benchmark::State &s) { LibrarySwitch(s, busy, 10, false); },
                      benchmark::kMicrosecond);
        qvrbench::Add("choice9/library" + tail, 20, [busy](benchmark::State &s) { LibrarySwitch(s, busy, 9, false); },
                      benchmark::kMicrosecond);
        qvrbench::Add("switch/floor" + tail, 50, [busy](benchmark::State &s) { FloorSwitch(s, busy); },
                      benchmark::kMicrosecond);
        qvrbench::Add("switch9/floor" + tail, 20, [busy](benchmark::State &s) { FloorSwitch(s, busy); },
                      benchmark::kMicrosecond);
    }
    return qvrbench::RunAll(argc, argv);
}
