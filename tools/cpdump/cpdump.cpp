// Writes src/codepages/tables.cpp: how WideCharToMultiByte(cp, 0, ...) turns
// every UTF-16 code unit into bytes, for every table code page the system has
// (EnumSystemCodePagesW), and what MultiByteToWideChar reads those bytes back
// as. Run on Windows or under Wine by tools/cpdump/dump.sh; the C++ text goes
// to standard output, a summary line per code page to standard error.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "array_writer.h"

namespace {

std::vector<UINT> g_pages;

BOOL CALLBACK AddPage(LPWSTR text) {
    g_pages.push_back(static_cast<UINT>(wcstoul(text, nullptr, 10)));
    return TRUE;
}

[[noreturn]] void Fail(const char *what, UINT cp, unsigned value) {
    std::fprintf(stderr, "cpdump: code page %u: %s (%04X)\n", cp, what, value);
    std::exit(1);
}

// The code of one unit: a single byte as itself, two bytes as lead * 256 + trail.
uint16_t CodeOf(UINT cp, wchar_t unit) {
    unsigned char bytes[4];
    const int n = WideCharToMultiByte(cp, 0, &unit, 1, reinterpret_cast<char *>(bytes), sizeof bytes, nullptr,
                                      nullptr);
    if (n == 1) return bytes[0];
    if (n == 2) return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    Fail("a unit converts to neither one nor two bytes", cp, unit);
}

// The unit that `code` reads back as, or 0xFFFF when it reads back as
// anything but one unit.
unsigned UnitOf(UINT cp, uint16_t code) {
    char bytes[2];
    int length = 0;
    if (code > 0xFF) bytes[length++] = static_cast<char>(code >> 8);
    bytes[length++] = static_cast<char>(code & 0xFF);
    wchar_t units[4];
    const int n = MultiByteToWideChar(cp, 0, bytes, length, units, 4);
    return n == 1 ? static_cast<unsigned>(units[0]) : 0xFFFFu;
}
struct Row {
    UINT cp;
    unsigned maxBytes;
    uint16_t defaultCode;
    unsigned defaultUnit;
    unsigned slot;
    size_t mapSize, fitSize;
};

Row DumpPage(UINT cp, unsigned slot) {
    CPINFOEXW info;
    if (!GetCPInfoExW(cp, 0, &info)) Fail("GetCPInfoExW fails", cp, 0);
    if (info.MaxCharSize != 1 && info.MaxCharSize != 2) Fail("MaxCharSize is neither 1 nor 2", cp, info.MaxCharSize);
    uint16_t defaultCode = info.DefaultChar[0];
    if (info.DefaultChar[1] != 0) defaultCode = static_cast<uint16_t>(defaultCode << 8 | info.DefaultChar[1]);
    std::vector<uint16_t> codes(0x10000);
    for (unsigned u = 1; u < 0x10000; ++u) {
        codes[u] = CodeOf(cp, static_cast<wchar_t>(u));
        if (info.MaxCharSize == 1 && codes[u] > 0xFF) Fail("a single-byte page writes two bytes", cp, u);
    }
    Row row{cp, info.MaxCharSize, defaultCode, UnitOf(cp, defaultCode), slot, 0, 0};
    if (row.defaultUnit == 0xFFFF) Fail("the default char reads back as no unit", cp, defaultCode);
    ArrayWriter w;

    std::printf("\n// %u: runs of the units that do not become the default char 0x%X: first unit,\n"
                "// count, then their codes.\nconst uint16_t kMap%u[] = {\n",
                cp, defaultCode, cp);
    for (unsigned u = 1; u < 0x10000;) {
        if (codes[u] == defaultCode) {
            ++u;
            continue;
        }
        unsigned end = u;
        while (end < 0x10000 && codes[end] != defaultCode) ++end;
        w.Break();
        w.Item(u, true);
        w.Item(end - u);
        for (unsigned k = u; k < end; ++k) w.Item(codes[k]);
        row.mapSize += 2 + (end - u);
        u = end;
    }
    w.Break();

    auto bestFit = [&](unsigned u) { return codes[u] != defaultCode && UnitOf(cp, codes[u]) != u; };
    std::printf("};\n// %u: units whose code reads back as another unit (best fit): first unit, count.\n"
                "const uint16_t kFit%u[] = {\n",
                cp, cp);
    for (unsigned u = 1; u < 0x10000;) {
        if (!bestFit(u)) {
            ++u;
            continue;
        }
        unsigned end = u;
        while (end < 0x10000 && bestFit(end)) ++end;
        w.Item(u, true);
        w.Item(end - u);
        row.fitSize += 2;
        u = end;
    }
    if (row.fitSize == 0) w.Item(0);  // an array may not be empty; fitSize stays 0
    w.Break();
    std::printf("};\n");

    if (info.MaxCharSize == 1) {
        std::printf("// %u: the unit each byte 00-FF reads back as.\nconst uint16_t kText%u[256] = {\n", cp, cp);
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned unit = UnitOf(cp, static_cast<uint16_t>(b));
            if (unit == 0xFFFF) Fail("a byte reads back as no unit", cp, b);
            w.Item(unit, true);
        }
        w.Break();
        std::printf("};\n");
    }
    std::fprintf(stderr, "cpdump: %u: %u-byte, default 0x%X, %u map items, %u best-fit ranges\n", cp,
                 info.MaxCharSize, defaultCode, static_cast<unsigned>(row.mapSize),
                 static_cast<unsigned>(row.fitSize / 2));
    return row;
}

}  // namespace

int main(int argc, char **argv) {
    EnumSystemCodePagesW(AddPage, CP_INSTALLED);
    std::sort(g_pages.begin(), g_pages.end());
    std::printf("// How WideCharToMultiByte(cp, 0, ...) writes each UTF-16 code unit in every\n"
                "// table code page of the reference system, and what MultiByteToWideChar\n"
                "// reads the bytes back as. Written by tools/cpdump/dump.sh: do not edit.\n"
                "// Reference system: %s\n"
                "#include \"codepages/cp_data.h\"\n\nnamespace {\n",
                argc > 1 ? argv[1] : "Windows");
    std::vector<Row> rows;
    unsigned sbcs = 0, dbcs = 0;
    for (UINT cp : g_pages) {
        CPINFO info;
        if (!GetCPInfo(cp, &info)) Fail("GetCPInfo fails", cp, 0);
        rows.push_back(DumpPage(cp, info.MaxCharSize == 1 ? sbcs++ : dbcs++));
    }
    std::printf("\n}  // namespace\n\nstatic_assert(%u <= kCodePageMaxSbcs && %u <= kCodePageMaxDbcs,\n"
                "              \"more table pages than cp_data.h has room for\");\n\n"
                "extern const CodePage kCodePageTables[] = {\n",
                sbcs, dbcs);
    for (const Row &r : rows) {
        char text[16] = "nullptr";
        if (r.maxBytes == 1) std::snprintf(text, sizeof text, "kText%u", r.cp);
        std::printf("    {%u, %s, 0x%X, 0x%04X, %u, kMap%u, %u, kFit%u, %u, %s, nullptr},\n", r.cp,
                    r.maxBytes == 1 ? "kCodePageSbcs" : "kCodePageDbcs", r.defaultCode, r.defaultUnit, r.slot,
                    r.cp, static_cast<unsigned>(r.mapSize), r.cp, static_cast<unsigned>(r.fitSize), text);
    }
    std::printf("};\nextern const size_t kCodePageTableCount = %u;\n", static_cast<unsigned>(rows.size()));
    return 0;
}
