// The narrow lookup of the DLL (WideCharToMultiByte) under Wine, against the
// floor of bench_ansi.cpp built into this program, on 1 and on 8 threads:
//
//   wine_ansi.exe <QVRlangW.dll> <code page> <work directory>
//
// Google Benchmark has no MinGW build here, so this program times its loops
// itself (QueryPerformanceCounter, best of 5 runs) and prints nanoseconds of
// wall time per lookup and the ratios library / floor of the same run.
// bench/wine_ansi.sh builds and runs it.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mlg_writer.h"

namespace {

typedef uint32_t Handle;
Handle(__stdcall *Initialize)(void);
int32_t(__stdcall *Release)(Handle);
int32_t(__stdcall *SetIni)(Handle, const wchar_t *);
int32_t(__stdcall *SetMlg)(Handle, const wchar_t *);
int32_t(__stdcall *Narrow)(Handle, uint32_t, char *, int32_t);

// The floor: sorted (number, length, text), lower_bound, a flat table of
// codes. Each thread has its own, as each handle has a table of its own.
struct Entry {
    uint32_t number, length;
    const wchar_t *text;
};
std::vector<uint16_t> g_numbers;
std::vector<std::vector<wchar_t>> g_texts;  // by number
std::vector<uint16_t> g_codes(0x10000);

class Floor {
  public:
    Floor() : codes_(g_codes) {
        for (const std::vector<wchar_t> &t : g_texts) {
            at_.push_back(units_.size());
            units_.insert(units_.end(), t.begin(), t.end());
            units_.push_back(0);
        }
        for (size_t n = 0; n < g_texts.size(); ++n) entries_.push_back({uint32_t(n), uint32_t(g_texts[n].size()), units_.data() + at_[n]});
    }
    [[gnu::noinline]] int Lookup(uint32_t number, char *buffer, int32_t size) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                   [](const Entry &e, uint32_t n) { return e.number < n; });
        if (it == entries_.end() || it->number != number || size_t(size) <= size_t(it->length) * 2) return 0;
        unsigned char *out = reinterpret_cast<unsigned char *>(buffer);
        for (uint32_t k = 0; k < it->length; ++k) {
            const uint16_t code = codes_[it->text[k]];
            if (code > 0xFF) *out++ = static_cast<unsigned char>(code >> 8);
            *out++ = static_cast<unsigned char>(code);
        }
        *out = 0;
        return 1;
    }

  private:
    std::vector<uint16_t> codes_;
    std::vector<wchar_t> units_;
    std::vector<size_t> at_;
    std::vector<Entry> entries_;
};

double Seconds() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

std::wstring g_ini, g_mlg;
CRITICAL_SECTION g_setUp;

// Nanoseconds of wall time per lookup, `threads` threads doing `each`
// lookups at once; each thread of the library has a handle of its own.
double Run(bool library, int threads, int each) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LONG ready = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            Handle h = 0;
            char buffer[512];
            std::unique_ptr<Floor> floor;
            if (!library) floor = std::make_unique<Floor>();
            if (library) {
                // The override is one for the process: handles are made in
                // turn, and each loads its table in turn, so that no table's
                // blocks are strewn among another's.
                EnterCriticalSection(&g_setUp);
                h = Initialize();
                SetIni(h, g_ini.c_str());
                const Handle off = Initialize();
                SetIni(off, L"C:\\qvrbench-nonexistent.ini");
                Release(off);
                SetMlg(h, g_mlg.c_str());
                if (Narrow(h, g_numbers[0], buffer, sizeof buffer) != 1) abort();
                LeaveCriticalSection(&g_setUp);
            }
            InterlockedIncrement(&ready);
            WaitForSingleObject(go, INFINITE);
            size_t i = size_t(t) * 997 % g_numbers.size();
            int found = 0;
            for (int k = 0; k < each; ++k) {
                found += library ? Narrow(h, g_numbers[i], buffer, sizeof buffer) : floor->Lookup(g_numbers[i], buffer, sizeof buffer);
                if (++i == g_numbers.size()) i = 0;
            }
            if (found != each) abort();
            if (library) Release(h);
        });
    }
    while (ready < threads) Sleep(1);
    const double start = Seconds();
    SetEvent(go);
    for (std::thread &w : workers) w.join();
    CloseHandle(go);
    return (Seconds() - start) * 1e9 / (double(each) * threads);
}

void Write(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: wine_ansi.exe <QVRlangW.dll> <code page> <work directory>\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA(argv[1]);
    if (dll == nullptr) return 3;
    Initialize = reinterpret_cast<decltype(Initialize)>(reinterpret_cast<void *>(GetProcAddress(dll, "InitializeQVRlagTls")));
    Release = reinterpret_cast<decltype(Release)>(reinterpret_cast<void *>(GetProcAddress(dll, "UnInitializeQVRlagTls")));
    SetIni = reinterpret_cast<decltype(SetIni)>(reinterpret_cast<void *>(GetProcAddress(dll, "SetInitQVRlagIniFileW")));
    SetMlg = reinterpret_cast<decltype(SetMlg)>(reinterpret_cast<void *>(GetProcAddress(dll, "SetMLGFile")));
    Narrow = reinterpret_cast<decltype(Narrow)>(reinterpret_cast<void *>(GetProcAddress(dll, "GetLanguageStringA")));
    InitializeCriticalSection(&g_setUp);
    const int codePage = atoi(argv[2]);
    const std::string dir = argv[3];

    // 65,536 texts of 10 to 80 units as bench_ansi.cpp makes them: two-byte
    // characters of the page (7 in 10) and single-byte letters.
    std::vector<wchar_t> wide, narrow;
    for (unsigned u = 0x20; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000) continue;
        const wchar_t unit = static_cast<wchar_t>(u);
        unsigned char b[4];
        const int n = WideCharToMultiByte(codePage, 0, &unit, 1, reinterpret_cast<char *>(b), 4, nullptr, nullptr);
        g_codes[u] = n == 2 ? static_cast<uint16_t>(b[0] << 8 | b[1]) : b[0];
        if (n == 2) wide.push_back(unit);
        else if (b[0] != '?' && (u < 0x7F || (u >= 0xC0 && u <= 0xFF))) narrow.push_back(unit);
    }
    std::mt19937 rng(7);
    mlgw::MlgBlock block;
    for (size_t i = 0; i < 65536; ++i) {
        mlgw::MlgRecord r;
        r.number = static_cast<uint16_t>(i);
        const size_t length = 10 + rng() % 71;
        for (size_t k = 0; k < length; ++k) {
            const std::vector<wchar_t> &from = !wide.empty() && rng() % 10 < 7 ? wide : narrow;
            r.text.push_back(static_cast<char16_t>(from[rng() % from.size()]));
        }
        block.records.push_back(r);
        g_numbers.push_back(static_cast<uint16_t>(i));
    }
    g_texts.resize(block.records.size());
    for (const mlgw::MlgRecord &r : block.records) g_texts[r.number].assign(r.text.begin(), r.text.end());
    std::shuffle(block.records.begin(), block.records.end(), rng);
    std::shuffle(g_numbers.begin(), g_numbers.end(), rng);

    const std::vector<uint8_t> mlg = mlgw::WriteMlg({block});
    Write(dir + "\\bench.mlg", std::string(mlg.begin(), mlg.end()));
    Write(dir + "\\bench.ini", "[main]\r\nNumberLangs=1\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=Bench\r\nID=1\r\nACP=" +
                                   std::to_string(codePage) + "\r\n");
    for (char c : dir + "\\bench.ini") g_ini.push_back(static_cast<unsigned char>(c));
    for (char c : dir + "\\bench.mlg") g_mlg.push_back(static_cast<unsigned char>(c));

    double library[2] = {1e30, 1e30}, floor[2] = {1e30, 1e30};
    const int threads[2] = {1, 8};
    for (int run = 0; run < 5; ++run) {
        for (int k = 0; k < 2; ++k) {
            library[k] = std::min(library[k], Run(true, threads[k], 200000));
            floor[k] = std::min(floor[k], Run(false, threads[k], 200000));
        }
    }
    for (int k = 0; k < 2; ++k)
        printf("code page %d, %d thread%s: library %.0f ns/lookup, floor %.0f ns/lookup, library / floor %.2fx\n",
               codePage, threads[k], threads[k] == 1 ? "" : "s", library[k], floor[k], library[k] / floor[k]);
    printf("code page %d, 8 threads against 1: library %.2fx the throughput, floor %.2fx\n", codePage,
           library[0] / library[1], floor[0] / floor[1]);
    return 0;
}
