// The code-page tables of src/codepages against the system they were dumped
// from: every code unit of every table page converts as WideCharToMultiByte
// converts it, the system has exactly the table pages, what the tables call
// lost is what does not come back through MultiByteToWideChar, and random
// texts in every code page, cut for every buffer size, come out of
// CodePageConvert (what the POSIX build runs) exactly as out of the Win32
// layer's PlatWideToCodePage.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codepages/codepages.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

constexpr char kSentinel = static_cast<char>(0xCC);

const char16_t *U16(const wchar_t *text) { return reinterpret_cast<const char16_t *>(text); }

// The system's bytes for `units` units, or "<fails>".
std::string SystemBytes(UINT cp, const wchar_t *text, int units) {
    char bytes[64];
    const int n = WideCharToMultiByte(cp, 0, text, units, bytes, sizeof bytes, nullptr, nullptr);
    return n > 0 ? std::string(bytes, size_t(n)) : std::string("<fails>");
}

// Whether the system's bytes for the character read back as it.
bool SystemKeeps(UINT cp, const wchar_t *text, int units) {
    const std::string bytes = SystemBytes(cp, text, units);
    if (bytes == "<fails>") return false;
    wchar_t back[8];
    const int n = MultiByteToWideChar(cp, 0, bytes.data(), int(bytes.size()), back, 8);
    return n == units && std::wstring(back, size_t(n)) == std::wstring(text, size_t(units));
}

std::vector<int32_t> TableNumbers() {
    std::vector<int32_t> numbers;
    for (size_t i = 0; i < kCodePageTableCount; ++i) numbers.push_back(kCodePageTables[i].number);
    return numbers;
}

std::set<int32_t> g_enumerated;
BOOL CALLBACK Enumerated(LPWSTR text) {
    g_enumerated.insert(static_cast<int32_t>(wcstol(text, nullptr, 10)));
    return TRUE;
}

TEST(CodePageTables, TheSystemHasExactlyTheTablePages) {
    g_enumerated.clear();
    ASSERT_TRUE(EnumSystemCodePagesW(Enumerated, CP_INSTALLED));
    const std::vector<int32_t> numbers = TableNumbers();
    EXPECT_EQ(g_enumerated, std::set<int32_t>(numbers.begin(), numbers.end()))
        << "the system's code pages changed: run tools/cpdump/dump.sh";
    for (int32_t cp : numbers) {
        CPINFO info;
        ASSERT_TRUE(GetCPInfo(UINT(cp), &info)) << cp;
        const CodePage *page = CodePageFind(cp);
        ASSERT_NE(page, nullptr) << cp;
        EXPECT_EQ(page->kind, info.MaxCharSize == 1 ? kCodePageSbcs : kCodePageDbcs) << cp;
    }
}

// GB18030 comes from glibc because the reference has none; once the system
// converts 54936, its table should be dumped from the system like the rest.
TEST(CodePageTables, TheSystemHasNoGb18030) {
    const wchar_t text[] = L"a\x4E2D";
    char bytes[8];
    EXPECT_EQ(WideCharToMultiByte(54936, 0, text, 2, bytes, sizeof bytes, nullptr, nullptr), 0)
        << "the system converts 54936: dump it from the system (tools/cpdump)";
    ASSERT_NE(CodePageFind(54936), nullptr);
    EXPECT_EQ(CodePageFind(54936)->kind, kCodePageGb18030);
}

// The pseudo numbers stand for the code pages of this (Western) system.
TEST(CodePageTables, PseudoCodePagesAreThoseOfTheSystem) {
    if (GetACP() != 1252) GTEST_SKIP() << "the system's ANSI code page is " << GetACP() << ", not Western";
    struct Row {
        UINT pseudo;
        int32_t expected;
    };
    const Row rows[] = {{CP_ACP, 1252}, {CP_OEMCP, 437}, {CP_MACCP, 10000}, {CP_THREAD_ACP, 1252}};
    for (const Row &r : rows) {
        CPINFOEXW info;
        ASSERT_TRUE(GetCPInfoExW(r.pseudo, 0, &info)) << r.pseudo;
        EXPECT_EQ(int32_t(info.CodePage), r.expected) << "pseudo code page " << r.pseudo;
        const CodePage *page = CodePageFind(int32_t(r.pseudo));
        ASSERT_NE(page, nullptr) << r.pseudo;
        EXPECT_EQ(page->number, r.expected) << "pseudo code page " << r.pseudo;
    }
}

// Every unit 0001-FFFF of every table page, alone: the table's bytes are the
// system's bytes, and the table calls it lost exactly when the system's
// bytes do not read back as it. The same for the pages made by code.
TEST(CodePageTables, EveryUnitConvertsAsTheSystemConvertsIt) {
    std::vector<int32_t> numbers = TableNumbers();
    numbers.insert(numbers.end(), {42, 65000, 65001});
    for (int32_t cp : numbers) {
        const CodePage *page = CodePageFind(cp);
        ASSERT_NE(page, nullptr) << cp;
        int mismatches = 0;
        for (unsigned u = 1; u < 0x10000 && mismatches < 5; ++u) {
            const wchar_t unit = static_cast<wchar_t>(u);
            char ours[8];
            CodePageConvert(page, U16(&unit), 1, ours, sizeof ours);
            const std::string system = SystemBytes(UINT(cp), &unit, 1);
            const std::string expected = system == "<fails>" ? std::string() : system;
            if (expected != ours) {
                ADD_FAILURE() << "code page " << cp << ", U+" << std::hex << u << ": system "
                              << qvrtest::Hex(system) << ", table " << qvrtest::Hex(ours);
                ++mismatches;
            }
            const bool kept = CodePageFirstLoss(page, U16(&unit), 1) == SIZE_MAX;
            if (kept != SystemKeeps(UINT(cp), &unit, 1)) {
                ADD_FAILURE() << "code page " << cp << ", U+" << std::hex << u << ": the table says "
                              << (kept ? "kept" : "lost");
                ++mismatches;
            }
        }
    }
}

// Every byte of every single-byte page reads back as MultiByteToWideChar
// reads it (the INI reader decodes files that are not Unicode with it).
TEST(CodePageTables, EveryByteOfASingleBytePageReadsAsTheSystemReadsIt) {
    for (size_t i = 0; i < kCodePageTableCount; ++i) {
        const CodePage &page = kCodePageTables[i];
        if (page.kind != kCodePageSbcs) continue;
        for (unsigned b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            wchar_t unit = 0;
            ASSERT_EQ(MultiByteToWideChar(UINT(page.number), 0, &byte, 1, &unit, 1), 1) << page.number;
            EXPECT_EQ(unsigned(CodePageByteToUnit(&page, static_cast<unsigned char>(b))), unsigned(unit))
                << "code page " << page.number << ", byte " << b;
        }
    }
}

// ---- Random texts ----------------------------------------------------------------

// Texts drawn from what trips conversions up: units the page maps, ASCII
// (with UTF-7's '+' and '-'), any BMP unit, pairs, lone halves, the symbol
// page's units.
class TextMaker {
  public:
    TextMaker(const CodePage *page, uint32_t seed) : random_(seed) {
        const CodePage *source = page->map != nullptr ? page : CodePageFind(1252);
        for (size_t i = 0; i + 2 <= source->mapSize;) {
            const unsigned first = source->map[i], count = source->map[i + 1];
            for (unsigned k = 0; k < count; ++k) mapped_.push_back(static_cast<wchar_t>(first + k));
            i += 2 + count;
        }
    }
    std::wstring Make() {
        std::wstring text;
        const size_t length = Pick(25);
        while (text.size() < length) {
            switch (Pick(8)) {
            case 0: text += mapped_[Pick(mapped_.size())]; break;
            case 1: text += static_cast<wchar_t>(Pick(2) ? 0x20 + Pick(0x5F) : "+-. a"[Pick(5)]); break;
            case 2: text += static_cast<wchar_t>(1 + Pick(0xFFFE)); break;
            case 3:
                text += static_cast<wchar_t>(0xD800 + Pick(0x400));
                text += static_cast<wchar_t>(0xDC00 + Pick(0x400));
                break;
            case 4: text += static_cast<wchar_t>((Pick(2) ? 0xD800 : 0xDC00) + Pick(0x400)); break;
            case 5: text += static_cast<wchar_t>(Pick(2) ? 0xF020 + Pick(0xE0) : 1 + Pick(0x1F)); break;
            default: text += mapped_[Pick(mapped_.size())]; break;
            }
        }
        return text;
    }

  private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937 random_;
    std::vector<wchar_t> mapped_;
};

// What `convert` leaves: its result, the text up to the terminator and the
// bytes after it up to the buffer's end (a UTF-7 text that does not fit
// leaves some there), or a note when it broke the contract.
template <typename Convert>
std::string Outcome(Convert convert, int32_t size) {
    std::vector<char> buffer(size_t(size) + 8, kSentinel);
    const int result = convert(buffer.data(), size);
    std::string outcome = std::to_string(result) + ":";
    if (size == 0) return outcome + (buffer[0] == kSentinel ? "untouched" : "written");
    const size_t n = strnlen(buffer.data(), size_t(size));
    if (n == size_t(size)) return outcome + "unterminated";
    for (size_t k = size_t(size); k < buffer.size(); ++k)
        if (buffer[k] != kSentinel) return outcome + "written past the buffer";
    return outcome + qvrtest::Hex(std::string(buffer.data(), n)) + " | " +
           qvrtest::Hex(std::string(buffer.data() + n, size_t(size) - n));
}

TEST(CodePageTables, RandomTextsAtEveryBufferSizeConvertAsTheWin32Layer) {
    std::vector<int32_t> numbers = TableNumbers();
    numbers.insert(numbers.end(), {0, 1, 2, 3, 42, 65000, 65001, 1200, 12345, -1});
    for (int32_t cp : numbers) {
        const CodePage *page = CodePageFind(cp);
        TextMaker maker(page != nullptr ? page : CodePageFind(1252), uint32_t(cp) * 7919u + 1);
        int mismatches = 0;
        for (int t = 0; t < 60 && mismatches < 3; ++t) {
            const std::wstring text = maker.Make();
            const std::string whole = SystemBytes(UINT(cp), text.c_str(), int(text.size()));
            const int32_t largest = int32_t(whole == "<fails>" ? 4 : whole.size() + 2);
            for (int32_t size = 0; size <= largest; ++size) {
                const std::string system = Outcome(
                    [&](char *b, int32_t s) { return PlatWideToCodePage(cp, text.c_str(), text.size(), b, s); }, size);
                const std::string tables = Outcome(
                    [&](char *b, int32_t s) { return CodePageConvert(page, U16(text.c_str()), text.size(), b, size_t(s)); },
                    size);
                if (system != tables) {
                    std::string units;
                    for (wchar_t u : text) units += qvrtest::Hex(std::string{char(u >> 8), char(u & 0xFF)}) + " ";
                    ADD_FAILURE() << "code page " << cp << ", text " << units << "bufferSize " << size
                                  << ": Win32 layer " << system << ", tables " << tables;
                    ++mismatches;
                    break;
                }
            }
        }
    }
}

// The first character whose own bytes do not read back as it: what mlgtool
// warns about.
TEST(CodePageTables, FirstLossIsTheFirstCharacterTheSystemDoesNotKeep) {
    std::vector<int32_t> numbers = TableNumbers();
    numbers.insert(numbers.end(), {42, 65000, 65001});
    for (int32_t cp : numbers) {
        const CodePage *page = CodePageFind(cp);
        TextMaker maker(page, uint32_t(cp) * 104729u + 3);
        for (int t = 0; t < 30; ++t) {
            const std::wstring text = maker.Make();
            size_t expected = SIZE_MAX;
            for (size_t i = 0; i < text.size() && expected == SIZE_MAX;) {
                const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                                  text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
                const int units = pair ? 2 : 1;
                if (!SystemKeeps(UINT(cp), text.c_str() + i, units)) expected = i;
                i += size_t(units);
            }
            EXPECT_EQ(CodePageFirstLoss(page, U16(text.c_str()), text.size()), expected)
                << "code page " << cp << ", text " << t;
        }
    }
}

}  // namespace
