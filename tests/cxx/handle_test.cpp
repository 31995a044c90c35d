// qvr::Handle (QVRlangW.hpp) through the real shared library: the DLL under
// 32- and 64-bit Wine, libqvrlangw.so natively; the same source.
//
// The C calls are the oracle: every whole text the layer gives must be what
// the C call gives into a buffer so large that nothing can be cut. Texts run
// across the sizes where the layer changes its way (the first buffer of 255
// units or 2048 bytes, each growth), in every kind of code page the library
// converts to (single-byte, double-byte, UTF-8, UTF-7, GB18030, one it
// does not know). The Windows programs are MinGW's: no MSVC-ABI C++ host
// can be built here (Debian has no MSVC C++ standard library).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "QVRlangW.hpp"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::TempDir;
using qvrtest::WString;

// Languages of the fixture, by position.
struct FixtureLanguage {
    const char *name;
    int32_t id;
    const char *acp;
};
const FixtureLanguage kLanguages[] = {
    {"English", 1033, "1252"},   // 0
    {"Russian", 1049, "1251"},   // 1
    {"Japanese", 1041, "932"},   // 2
    {"Arabic", 1025, "65001"},   // 3: UTF-8 as its code page
    {"Unknown", 1031, "12345"},  // 4: a code page no system has
    {"Czech", 1029, "1250"},     // 5
    {"Nobody", 0x7ABC, "1252"},  // 6: an ID that names no language
    {"Utf7", 0x7ABD, "65000"},   // 7: UTF-7: runs of base64, shifts in and out
    {"Chinese", 2052, "54936"},  // 8: GB18030: four bytes for some units
};
const size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

// A text of `units` code units made of `pattern` repeated (cut to the size,
// and never ending in half a surrogate pair: a pair cut off is dropped and
// the rest filled with 'x').
std::u16string Repeat(const std::u16string &pattern, size_t units) {
    std::u16string t;
    while (t.size() < units) t += pattern;
    t.resize(units);
    if (!t.empty() && t.back() >= 0xD800 && t.back() <= 0xDBFF) t.back() = u'x';
    return t;
}

// The numbers of the long texts: 1000 + their index in LongTexts().
std::vector<std::u16string> LongTexts() {
    std::vector<std::u16string> out;
    const std::u16string patterns[] = {
        u"a",                             // one byte everywhere
        u"\u044F\u0436",                  // Cyrillic: 1 byte in 1251, 2 in UTF-8
        u"\u30D5\u30A1\u30A4\u30EB",      // Katakana: 2 bytes in 932, 3 in UTF-8
        u"a\U0001F600",                   // a surrogate pair after every letter
        u"\u0645\u0644\u0641 {0} ",       // Arabic with a placeholder
    };
    // Around the first rooms (1023 units, 2048 bytes: whole below 1024 bytes
    // and 16 bytes before its end) and the growths (4092 units, twice the
    // bytes).
    const size_t sizes[] = {0,    1,    100,  341,  342,  500,  511,  512,  513,  680,  681,
                            682,  1000, 1015, 1016, 1022, 1023, 1024, 1025, 1030, 2040, 2047,
                            2048, 4091, 4092, 4093, 5000, 9000};
    for (const std::u16string &p : patterns)
        for (size_t s : sizes) out.push_back(Repeat(p, s));
    // A surrogate pair across the end of the first buffer (units 1022 and 1023).
    out.push_back(std::u16string(1022, u'b') + u"\U0001F600" + u"cd");
    // The longest text a record holds.
    out.push_back(Repeat(u"\u0416z", 65535));
    return out;
}

// The plural text at 100 (slots 100 to 105), and what each language has of
// it: Russian lacks "other" (no whole number takes it), Czech lacks its
// "few" form, Japanese has "other" alone, "Nobody" only "one".
const uint16_t kPlural = 100;

std::vector<mlgw::MlgBlock> FixtureBlocks() {
    std::vector<mlgw::MlgBlock> blocks(kLanguageCount);
    const std::vector<std::u16string> texts = LongTexts();
    for (size_t p = 0; p < kLanguageCount; ++p) {
        std::vector<mlgw::MlgRecord> &r = blocks[p].records;
        r.push_back({0, 1, u"Datei"});
        r.push_back({0, 2, std::u16string(u"Zwei\0Teile!", 11)});  // the C call stops at the zero
        r.push_back({0, 3, u""});
        for (size_t i = 0; i < texts.size(); ++i) r.push_back({0, static_cast<uint16_t>(1000 + i), texts[i]});
    }
    auto plural = [&](size_t position, std::vector<std::pair<int, std::u16string>> forms) {
        for (auto &f : forms) blocks[position].records.push_back({0, uint16_t(kPlural + f.first), f.second});
    };
    plural(0, {{0, u"%1 file"}, {1, u"%1 files"}});
    plural(1, {{0, u"%1 \u0444\u0430\u0439\u043B"}, {4, u"%1 \u0444\u0430\u0439\u043B\u0430"},
               {5, u"%1 \u0444\u0430\u0439\u043B\u043E\u0432"}});
    plural(2, {{1, u"%1 \u30D5\u30A1\u30A4\u30EB"}});
    plural(3, {{2, u"\u0644\u0627 \u0645\u0644\u0641\u0627\u062A"}, {0, u"\u0645\u0644\u0641 \u0648\u0627\u062D\u062F"},
               {3, u"\u0645\u0644\u0641\u0627\u0646"}, {4, u"%1 \u0645\u0644\u0641\u0627\u062A"},
               {5, u"%1 \u0645\u0644\u0641\u064B\u0627"}, {1, u"%1 \u0645\u0644\u0641"}});
    plural(5, {{0, u"%1 soubor"}, {1, u"%1 soubor\u016F"}});
    plural(6, {{0, u"%1 one"}});
    for (mlgw::MlgBlock &b : blocks)
        std::sort(b.records.begin(), b.records.end(),
                  [](const mlgw::MlgRecord &a, const mlgw::MlgRecord &c) { return a.number < c.number; });
    return blocks;
}

class HandleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<qvrtest::ini::Language> list;
        for (const FixtureLanguage &l : kLanguages) list.push_back({l.name, std::to_string(l.id), l.acp});
        ini_ = dir_.Path("QVRLANG.INI");
        qvrtest::WriteFile(ini_, qvrtest::ini::MakeIni(std::to_string(kLanguageCount), "0", list));
        mlg_ = dir_.Path("texts.mlg");
        qvrtest::WriteFile(mlg_, mlgw::WriteMlg(FixtureBlocks()));
    }
    void TearDown() override { qvrtest::ini::SwitchOverrideOff(dir_.Path("absent.ini")); }

    // A handle on the fixture's INI file and MLG file.
    qvr::Handle Open() {
        qvr::Handle h;
        EXPECT_TRUE(h.setIniFile(qvrtest::Wide(ini_)));
        EXPECT_TRUE(h.setFile(qvrtest::Wide(mlg_)));
        return h;
    }

    TempDir dir_;
    std::string ini_, mlg_;
};

// What the C call gives with room for any text: the text, or false.
bool WholeW(TlsHandle h, uint32_t number, WString *out) {
    std::vector<QvrWChar> buffer(70000, 0x5A5A);
    if (GetLanguageStringW(h, number, buffer.data(), static_cast<int32_t>(buffer.size() - 1)) != 1) return false;
    *out = WString(buffer.data());
    return true;
}

bool WholeA(TlsHandle h, uint32_t number, std::string *out) {
    std::vector<char> buffer(70000 * 8, 'Z');
    if (GetLanguageStringA(h, number, buffer.data(), static_cast<int32_t>(buffer.size())) != 1) return false;
    *out = std::string(buffer.data());
    return true;
}

static_assert(!std::is_copy_constructible<qvr::Handle>::value, "a handle is not copied");
static_assert(!std::is_copy_assignable<qvr::Handle>::value, "a handle is not copied");
static_assert(std::is_nothrow_move_constructible<qvr::Handle>::value, "a handle moves");
static_assert(std::is_nothrow_move_assignable<qvr::Handle>::value, "a handle moves");
static_assert(std::is_same<qvr::String, std::basic_string<QvrWChar>>::value, "texts are QvrWChar strings");
#if defined(_WIN32)
static_assert(std::is_same<qvr::String, std::wstring>::value, "std::wstring on Windows");
#endif

TEST_F(HandleTest, OwnsItsHandleAndHandsItOn) {
    EXPECT_EQ(qvr::kInvalidHandle, QVRLANGW_INVALID_HANDLE);
    int32_t id = 0;
    TlsHandle raw;
    {
        qvr::Handle h = Open();
        ASSERT_TRUE(h.valid());
        raw = h.get();
        ASSERT_TRUE(h.setLanguage(1049));
        qvr::Handle moved(std::move(h));
        EXPECT_FALSE(h.valid());
        EXPECT_FALSE(static_cast<bool>(h));
        EXPECT_EQ(moved.get(), raw);
        EXPECT_EQ(moved.language(), 1049);
        EXPECT_EQ(h.text(1), qvr::String());  // an empty handle answers as the C call does for it
        qvr::Handle other;
        const TlsHandle otherRaw = other.get();
        other = std::move(moved);  // releases the handle `other` had
        EXPECT_EQ(GetActiveLanguage(otherRaw, &id), 0);
        EXPECT_EQ(other.get(), raw);
        EXPECT_EQ(GetActiveLanguage(raw, &id), 1);
    }
    EXPECT_EQ(GetActiveLanguage(raw, &id), 0) << "the destructor releases the handle";

    qvr::Handle h;
    const TlsHandle given = h.release();
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(GetActiveLanguage(given, &id), 1) << "release gives the handle up without releasing it";
    EXPECT_EQ(UnInitializeQVRlagTls(given), 1);
    qvr::Handle r;
    const TlsHandle before = r.get();
    r.reset();
    EXPECT_FALSE(r.valid());
    EXPECT_EQ(GetActiveLanguage(before, &id), 0);
}

TEST_F(HandleTest, LanguageAndFileAsTheCCalls) {
    qvr::Handle h = Open();
    EXPECT_EQ(h.language(), 1033);  // DefaultLanguage=0
    EXPECT_FALSE(h.setLanguage(4242));
    EXPECT_EQ(h.language(), 1033);
    EXPECT_TRUE(h.setLanguage(1041));
    EXPECT_EQ(h.language(-1), 1041);
    EXPECT_FALSE(h.setFile(qvr::String()));
    EXPECT_FALSE(h.setFile(static_cast<const QvrWChar *>(nullptr)));
    EXPECT_EQ(h.text(1), qvrtest::Wide("Datei")) << "a refused path leaves the file as it was";
    // A switch to an INI file without languages: no active language.
    const std::string empty = dir_.Path("empty.ini");
    qvrtest::WriteFile(empty, qvrtest::ini::MakeIni("0", "0", {}));
    EXPECT_EQ(h.setIniFile(qvrtest::Wide(empty)), SetInitQVRlagIniFileW(h.get(), qvrtest::Wide(empty).c_str()) == 1);
    EXPECT_EQ(h.language(-7), -7);
}

TEST_F(HandleTest, TextIsTheWholeTextOfTheCCall) {
    qvr::Handle h = Open();
    const size_t count = LongTexts().size();
    for (size_t position : {0, 2, 3}) {
        ASSERT_TRUE(h.setLanguage(kLanguages[position].id));
        for (uint32_t number = 0; number < 1000 + count + 2; number = number == 4 ? 1000 : number + 1) {
            SCOPED_TRACE("position " + std::to_string(position) + ", text " + std::to_string(number));
            WString expected;
            const bool found = WholeW(h.get(), number, &expected);
            qvr::String out = qvrtest::Wide("left over");
            EXPECT_EQ(h.text(number, out), found);
            EXPECT_EQ(out, found ? expected : WString());
            EXPECT_EQ(h.text(number), out);
        }
    }
    // The longest record, and the pair across the first buffer's end.
    const std::vector<std::u16string> texts = LongTexts();
    EXPECT_EQ(h.text(static_cast<uint32_t>(1000 + texts.size() - 1)).size(), 65535u);
    EXPECT_EQ(h.text(static_cast<uint32_t>(1000 + texts.size() - 2)), qvrtest::ToWString(texts[texts.size() - 2]));
    EXPECT_EQ(h.text(2), qvrtest::Wide("Zwei")) << "up to the first zero unit, as the C call";
}

TEST_F(HandleTest, AnsiIsTheWholeTextOfTheCCallInEveryKindOfCodePage) {
    qvr::Handle h = Open();
    const size_t count = LongTexts().size();
    for (size_t position = 0; position < kLanguageCount; ++position) {
        ASSERT_TRUE(h.setLanguage(kLanguages[position].id));
        for (uint32_t number = 0; number < 1000 + count + 2; number = number == 4 ? 1000 : number + 1) {
            SCOPED_TRACE(std::string(kLanguages[position].name) + " (" + kLanguages[position].acp + "), text " +
                         std::to_string(number));
            std::string expected;
            const bool found = WholeA(h.get(), number, &expected);
            std::string out = "left over";
            EXPECT_EQ(h.ansi(number, out), found);
            EXPECT_EQ(out, found ? expected : std::string());
            // Where both systems convert: 12345 is no code page, and Wine has
            // no GB18030 (the DLL converts nothing in it there).
            if (number == 1 && position != 4 && position != 8) {
                EXPECT_EQ(out, "Datei");
            }
        }
    }
    // With no language list the narrow call finds nothing, the wide one does.
    const std::string empty = dir_.Path("empty.ini");
    qvrtest::WriteFile(empty, qvrtest::ini::MakeIni("0", "0", {}));
    h.setIniFile(qvrtest::Wide(empty));
    ASSERT_TRUE(h.setFile(qvrtest::Wide(mlg_)));
    std::string out = "left over";
    EXPECT_FALSE(h.ansi(1, out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(h.text(1), qvrtest::Wide("Datei"));
}

struct PluralRow {
    int32_t language;
    uint64_t count;
    const char *expected;  // UTF-8
};

TEST_F(HandleTest, PluralTakesTheCountsFormAndFallsBackToOtherThenOne) {
    const PluralRow rows[] = {
        {1033, 0, "%1 files"},
        {1033, 1, "%1 file"},
        {1033, 2, "%1 files"},
        {1033, UINT64_MAX, "%1 files"},
        {1049, 1, "%1 файл"},
        {1049, 3, "%1 файла"},
        {1049, 5, "%1 файлов"},
        {1049, 11, "%1 файлов"},
        {1049, 21, "%1 файл"},
        {1049, 22, "%1 файла"},
        {1049, 111, "%1 файлов"},
        {1049, UINT64_MAX - 4, "%1 файлов"},  // ...611: i % 100 = 11 is "many"
        {1049, UINT64_MAX - 14, "%1 файл"},   // ...601
        {1041, 1, "%1 ファイル"},                        // Japanese: "other" alone
        {1041, 7, "%1 ファイル"},
        {1025, 0, "لا ملفات"},
        {1025, 1, "ملف واحد"},
        {1025, 2, "ملفان"},
        {1025, 103, "%1 ملفات"},
        {1025, 111, "%1 ملفًا"},
        {1025, 100, "%1 ملف"},
        {1029, 1, "%1 soubor"},
        {1029, 3, "%1 souborů"},  // "few" missing: the "other" form
        {1029, 9, "%1 souborů"},
        {0x7ABC, 1, "%1 one"},    // root: "other", missing, then the first form
        {0x7ABC, 5, "%1 one"},
    };
    qvr::Handle h = Open();
    for (const PluralRow &row : rows) {
        SCOPED_TRACE(std::to_string(row.language) + ", count " + std::to_string(row.count));
        ASSERT_TRUE(h.setLanguage(row.language));
        EXPECT_EQ(qvrtest::ToUtf8(h.plural(kPlural, row.count)), row.expected);
    }
    ASSERT_TRUE(h.setLanguage(1033));
    qvr::String out = qvrtest::Wide("left over");
    EXPECT_FALSE(h.plural(500, 1, out)) << "no form at all";
    EXPECT_EQ(out, qvr::String());
    EXPECT_FALSE(h.plural(UINT32_MAX, 2, out)) << "the slots past the largest number do not wrap to 0";
    EXPECT_FALSE(h.plural(UINT32_MAX - 1, 2, out));
}

TEST_F(HandleTest, PluralThenFormatAsAHostWritesIt) {
    qvr::Handle h = Open();
    ASSERT_TRUE(h.setLanguage(1049));
    EXPECT_EQ(qvrtest::ToUtf8(qvr::Format(qvr::Placeholders::numbered, h.plural(kPlural, 24), 24)), "24 файла");
    ASSERT_TRUE(h.setLanguage(1025));
    EXPECT_EQ(qvrtest::ToUtf8(qvr::Format(qvr::Placeholders::numbered, h.plural(kPlural, 11), 11)), "11 ملفًا");
}

}  // namespace
