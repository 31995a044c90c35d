// GetLanguageStringA through the real library gives, for every code unit in
// every table code page, the bytes the checked-in tables hold: natively that
// is the library's own conversion, under Wine the system's. The tables are
// read here straight from their runs, not through the library's converter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "QVRlangW.h"
#include "codepages/cp_data.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Session;
using qvrtest::TempDir;

constexpr uint16_t kTexts = 256;  // text k holds the units k*256 ... k*256+255 (no 0000)

// The bytes of every unit by the runs of `page`.
std::vector<std::string> BytesByUnit(const CodePage &page) {
    std::string fallback;
    if (page.defaultCode > 0xFF) fallback += static_cast<char>(page.defaultCode >> 8);
    fallback += static_cast<char>(page.defaultCode & 0xFF);
    std::vector<std::string> bytes(0x10000, fallback);
    for (size_t i = 0; i + 2 <= page.mapSize;) {
        const unsigned first = page.map[i], count = page.map[i + 1];
        for (unsigned k = 0; k < count; ++k) {
            const uint16_t code = page.map[i + 2 + k];
            std::string b;
            if (code > 0xFF) b += static_cast<char>(code >> 8);
            b += static_cast<char>(code & 0xFF);
            bytes[first + k] = b;
        }
        i += 2 + count;
    }
    return bytes;
}

std::u16string TextUnits(uint16_t number) {
    std::u16string text;
    for (unsigned u = number * 256u; u < number * 256u + 256u; ++u)
        if (u != 0) text.push_back(static_cast<char16_t>(u));
    return text;
}

class AnsiTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(session_.handle(), QVRLANGW_INVALID_HANDLE);
        std::vector<mlgw::MlgBlock> blocks(1);
        for (uint16_t k = 0; k < kTexts; ++k) {
            mlgw::MlgRecord r;
            r.number = k;
            r.text = TextUnits(k);
            blocks[0].records.push_back(r);
        }
        mlg_ = dir_.Path("units.mlg");
        ini_ = dir_.Path("units.ini");
        qvrtest::WriteFile(mlg_, mlgw::WriteMlg(blocks));
    }

    // Every text through GetLanguageStringA with `codePage` active; the
    // number of units whose bytes differ from `expected`, each reported.
    int Mismatches(int32_t codePage, const std::vector<std::string> &expected) {
        qvrtest::WriteFile(ini_, qvrtest::ini::MakeIni("1", "0", {{"Units", "1", std::to_string(codePage)}}));
        EXPECT_EQ(session_.UseIni(ini_), 1);
        EXPECT_EQ(session_.UseMlg(mlg_), 1);
        int mismatches = 0;
        std::vector<char> buffer(600);
        for (uint16_t k = 0; k < kTexts && mismatches < 5; ++k) {
            std::string want;
            for (char16_t u : TextUnits(k)) want += expected[u];
            buffer.assign(buffer.size(), static_cast<char>(0xCC));
            EXPECT_EQ(GetLanguageStringA(session_.handle(), k, buffer.data(), int32_t(buffer.size())), 1);
            const std::string got(buffer.data());
            if (got == want) continue;
            // Name the first unit that differs.
            size_t at = 0;
            for (char16_t u : TextUnits(k)) {
                if (got.compare(at, expected[u].size(), expected[u]) != 0) {
                    ADD_FAILURE() << "code page " << codePage << ", U+" << std::hex << unsigned(u) << ": library "
                                  << qvrtest::Hex(got.substr(at, 2)) << ", table " << qvrtest::Hex(expected[u]);
                    break;
                }
                at += expected[u].size();
            }
            ++mismatches;
        }
        return mismatches;
    }

    TempDir dir_;
    Session session_;
    std::string mlg_, ini_;
};

TEST_F(AnsiTablesTest, EveryUnitOfEveryTablePageGivesTheTableBytes) {
    for (size_t i = 0; i < kCodePageTableCount; ++i) {
        const CodePage &page = kCodePageTables[i];
        EXPECT_EQ(Mismatches(page.number, BytesByUnit(page)), 0) << "code page " << page.number;
    }
}

TEST_F(AnsiTablesTest, CodePageZeroIs1252) {
#if defined(_WIN32)
    if (GetACP() != 1252) GTEST_SKIP() << "on Windows code page 0 is the system's ANSI code page, here " << GetACP();
#endif
    for (size_t i = 0; i < kCodePageTableCount; ++i) {
        if (kCodePageTables[i].number == 1252) {
            EXPECT_EQ(Mismatches(0, BytesByUnit(kCodePageTables[i])), 0);
        }
    }
}

}  // namespace
