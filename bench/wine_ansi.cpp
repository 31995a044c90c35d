// The narrow lookup of the DLL (WideCharToMultiByte) under Wine, against the
// floor of bench_ansi.cpp (ansi_floor.h) built into this program, on 1 and on 8 threads:
//
//   wine_ansi.exe <QVRlangW.dll> <code page> <work directory>
//
// Google Benchmark has no MinGW build here, so this program times its loops
// itself (QueryPerformanceCounter, best of 5 runs) and prints nanoseconds of
// wall time per lookup and the ratios library / floor of the same run.
// bench/wine_ansi.sh builds and runs it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ansi_floor.h"
#include "mlg_writer.h"

namespace {

typedef uint32_t Handle;
Handle(__stdcall *Initialize)(void);
int32_t(__stdcall *Release)(Handle);
int32_t(__stdcall *SetIni)(Handle, const wchar_t *);
int32_t(__stdcall *SetMlg)(Handle, const wchar_t *);
int32_t(__stdcall *Narrow)(Handle, uint32_t, char *, int32_t);

std::vector<uint32_t> g_numbers;  // 32-bit as a host passes them
std::vector<std::pair<uint32_t, std::wstring>> g_texts;
std::vector<uint16_t> g_codes(0x10000);
using Floor = qvrbench::AnsiFloor<wchar_t>;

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
            if (!library) floor = std::make_unique<Floor>(g_codes, g_texts);  // one a thread, as a table a handle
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
    for (const mlgw::MlgRecord &r : block.records) g_texts.emplace_back(r.number, std::wstring(r.text.begin(), r.text.end()));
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
