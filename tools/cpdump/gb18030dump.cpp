// Writes src/codepages/gb18030.cpp: code page 54936, GB18030, as the C
// library's iconv ("GB18030") defines it. The reference system of the other
// tables has no GB18030, so this one comes from Debian's glibc; run by
// tools/cpdump/dump.sh, natively. Units outside the BMP follow the rule of
// the standard (four bytes from 90 30 81 30 on), which is checked here for
// every one of them; a pair whose code breaks the rule stops the dump.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "array_writer.h"

namespace {

[[noreturn]] void Fail(const char *what, unsigned value) {
    std::fprintf(stderr, "gb18030dump: %s (U+%04X)\n", what, value);
    std::exit(1);
}

// The GB18030 bytes of the UTF-16 units, or an empty string when iconv has
// none for them.
std::string Encode(iconv_t cd, const std::vector<uint16_t> &units) {
    std::string in;
    for (uint16_t u : units) {
        in += static_cast<char>(u & 0xFF);
        in += static_cast<char>(u >> 8);
    }
    char out[16];
    char *ip = &in[0], *op = out;
    size_t il = in.size(), ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return std::string();
    return std::string(out, sizeof out - ol);
}

// The linear number of a four-byte code: 81 30 81 30 is 0.
long FourIndex(const std::string &b) {
    auto at = [&](size_t i) { return static_cast<long>(static_cast<unsigned char>(b[i])); };
    return (((at(0) - 0x81) * 10 + (at(1) - 0x30)) * 126 + (at(2) - 0x81)) * 10 + (at(3) - 0x30);
}
}  // namespace

int main() {
    iconv_t cd = iconv_open("GB18030", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no GB18030", 0);

    // The code of every BMP unit: 1 or 2 bytes as a number below 0x10000,
    // four bytes as 0x10000 + their linear number, none as -1.
    std::vector<long> codes(0x10000, -1);
    codes[0] = 0;
    for (unsigned u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000) continue;
        const std::string b = Encode(cd, {static_cast<uint16_t>(u)});
        if (b.size() == 1) codes[u] = static_cast<unsigned char>(b[0]);
        else if (b.size() == 2) codes[u] = static_cast<unsigned char>(b[0]) << 8 | static_cast<unsigned char>(b[1]);
        else if (b.size() == 4) codes[u] = 0x10000 + FourIndex(b);
        else if (!b.empty()) Fail("a unit converts to neither 1, 2 nor 4 bytes", u);
    }
    // Pairs whose code is not the rule's: the characters the standard gives
    // a two-byte code of their own.
    std::vector<unsigned> pairs;
    for (unsigned c = 0x10000; c < 0x110000; ++c) {
        const unsigned v = c - 0x10000;
        const uint16_t high = static_cast<uint16_t>(0xD800 + (v >> 10)), low = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
        const std::string b = Encode(cd, {high, low});
        if (b.size() == 4 && FourIndex(b) == 189000 + static_cast<long>(v)) continue;
        if (b.size() != 2) Fail("a character outside the BMP has neither the rule's code nor two bytes", c);
        pairs.insert(pairs.end(), {high, low, static_cast<unsigned>(static_cast<unsigned char>(b[0]) << 8 |
                                                                   static_cast<unsigned char>(b[1]))});
    }

    std::printf("// Code page 54936 (GB18030) as Debian's glibc iconv defines it: the reference\n"
                "// system of tables.cpp has none. Written by tools/cpdump/dump.sh: do not edit.\n"
                "#include \"codepages/cp_data.h\"\n\nnamespace {\n\n");
    ArrayWriter w;
    std::printf("// Runs of the BMP units with a code of one or two bytes: first unit, count,\n"
                "// then their codes.\nconst uint16_t kMap54936[] = {\n");
    size_t mapSize = 0;
    auto shortCode = [&](unsigned u) { return codes[u] >= 0 && codes[u] < 0x10000; };
    for (unsigned u = 1; u < 0x10000;) {
        if (!shortCode(u)) {
            ++u;
            continue;
        }
        unsigned end = u;
        while (end < 0x10000 && shortCode(end)) ++end;
        w.Break();
        w.Item(u, true);
        w.Item(end - u);
        for (unsigned k = u; k < end; ++k) w.Item(static_cast<unsigned>(codes[k]));
        mapSize += 2 + (end - u);
        u = end;
    }
    w.Break();
    std::printf("};\n// Runs of the BMP units with four-byte codes of consecutive linear numbers\n"
                "// (81 30 81 30 is 0): first unit, count, the first one's number.\n"
                "const uint16_t kFour54936[] = {\n");
    size_t fourSize = 0;
    for (unsigned u = 1; u < 0x10000;) {
        if (codes[u] < 0x10000) {
            ++u;
            continue;
        }
        unsigned end = u + 1;
        while (end < 0x10000 && codes[end] >= 0x10000 && codes[end] == codes[end - 1] + 1) ++end;
        const long first = codes[u] - 0x10000;
        if (first > 0xFFFF) Fail("a BMP unit's four-byte number does not fit 16 bits", u);
        w.Item(u, true);
        w.Item(end - u);
        w.Item(static_cast<unsigned>(first));
        w.Break();
        fourSize += 3;
        u = end;
    }
    std::printf("};\n// Characters outside the BMP with a two-byte code: high unit, low unit, code.\n"
                "// Every other pair has the four-byte code of number 189000 + (c - 0x10000).\n"
                "const uint16_t kPairs54936[] = {\n");
    for (unsigned p : pairs) w.Item(p, true);
    w.Break();
    std::printf("};\n\nconst Gb18030Data kGb18030Data = {kFour54936, %u, kPairs54936, %u};\n\n}  // namespace\n\n"
                "// Units that iconv has no code for, and unpaired surrogates, become '?'.\n"
                "extern const CodePage kGb18030Page = {54936, kCodePageGb18030, 0x3F, 0x003F, 0, kMap54936, %u,\n"
                "                                      nullptr, 0, nullptr, &kGb18030Data};\n",
                static_cast<unsigned>(fourSize), static_cast<unsigned>(pairs.size()), static_cast<unsigned>(mapSize));
    iconv_close(cd);
    return 0;
}
