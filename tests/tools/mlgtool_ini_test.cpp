// The INI file as the tool reads it: through the library's own reader, so
// that it takes every file as the library does (the probe corpus), with
// the places of its faults.
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include "config/language_list.h"
#include "diag.h"
#include "frame/context.h"
#include "ini_corpus.h"
#include "ini_file.h"
#include "ini_fixtures.h"
#include "mlg_text.h"
#include "mlgtool_parts.h"
#include "test_support.h"

using namespace mlgtool;
using namespace mlgparts;

namespace {

// Names are cleaned and numbers read by the library's rules.
TEST(Ini, ValueCleaningAndNumbers) {
    auto name = [](const std::string &value) {
        return ParseIni("[main]\nNumberLangs=1\n[Lang000]\nNAME=" + value + "\nID=1\nACP=1\n").languages.at(0).name;
    };
    EXPECT_EQ(name("  Deutsch  //  de "), "Deutsch");
    EXPECT_EQ(name("a\t \"b"), "a b");
    EXPECT_EQ(name("a///b"), "a");
    EXPECT_EQ(name("a/b"), "a/b");
    struct Row {
        const char *text;
        int32_t value;
    };
    const Row rows[] = {
        {"0x1F", 31},      {"0X1f", 31},         {"0x409", 1033},       {"1033", 1033},   {"  12 // note", 12},
        {"0x10 // 0X20", 16}, {"0x10 0X10", 0},  {"0x", 0},             {"0xG1", 0},      {"0x 1F", 0},
        {"0x123456789", 591751049}, {"0xFFFFFFFF", -1}, {"12 0x5", 5},  {"\"0x10\"", 16}, {"-42", -42},
        {"12abc", 12},     {"1 2", 1},           {"abc", 0},            {"//5", 0},       {"", 0},
    };
    for (const Row &r : rows) {
        const IniConfig c = ParseIni(std::string("[main]\nNumberLangs=1\n[Lang000]\nNAME=n\nID=") + r.text +
                                     "\nACP=1\n");
        EXPECT_EQ(c.languages.at(0).id, r.value) << r.text;
    }
}

std::string Utf16Le(const std::string &utf8) {
    std::u16string w;
    EXPECT_TRUE(mlgw::Utf8ToUtf16(utf8, w));
    std::string out = "\xFF\xFE";
    for (char16_t u : w) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

TEST(Ini, ReadsTheLanguageListInEachEncoding) {
    const std::string lf = "[main]\nNumberLangs=3\nDefaultLanguage=1\n"
                           "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                           "[Lang001]\nNAME=Deutsch // de\nID=0x0407\nACP=1252 // ANSI\n"
                           "[Lang002]\nNAME=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\nID=1041\nACP=932\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::pair<const char *, std::string> variants[] = {
        {"UTF-8, LF", lf}, {"UTF-8 with BOM, CRLF", "\xEF\xBB\xBF" + crlf}, {"UTF-16LE with BOM, CRLF", Utf16Le(crlf)}};
    for (const auto &v : variants) {
        SCOPED_TRACE(v.first);
        // On Windows the library reads INI files through the profile API: the
        // UTF-16LE file reads the same there; UTF-8 is the API's business (a
        // file without BOM reads in the ANSI code page, the command-line
        // tests show it).
        if (qvrtest::kWindowsProgram && v.second.compare(0, 2, "\xFF\xFE") != 0) continue;
        IniConfig c = ParseIni(v.second);
        ASSERT_EQ(c.languages.size(), 3u);
        EXPECT_TRUE(c.hasDefault);
        EXPECT_EQ(c.defaultLanguage, 1);
        EXPECT_EQ(c.languages[1].name, "Deutsch");
        EXPECT_EQ(c.languages[1].id, 1031);
        EXPECT_EQ(c.languages[1].codePage, 1252);
        EXPECT_EQ(c.languages[2].name, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
        EXPECT_EQ(c.languages[2].codePage, 932);
        EXPECT_EQ(c.languages[2].line, 12u);
    }
}

TEST(Ini, ReaderRules) {
    // Case-insensitive names, trimming, quotes, comments, first key and first
    // section win, "ERROR" is absent, Windows-1252 without a BOM.
    const std::string text =
        "; comment\n  [ MAIN ]  \n numberlangs = \"1\" \nNumberLangs=5\n"
        "[lang000]\nNAME=ERROR // not absent\nid='7'\nACP=1252\n[Lang000]\nACP=932\n"
        "[other]\nNAME=Caf\xE9\n";
    IniConfig c = ParseIni(text);
    ASSERT_EQ(c.languages.size(), 1u);
    EXPECT_EQ(c.languages[0].name, "ERROR");
    EXPECT_EQ(c.languages[0].id, 7);
    EXPECT_EQ(c.languages[0].codePage, 1252);
    EXPECT_FALSE(c.hasDefault);
}

// A file that is not UTF-8 reads as Windows-1252 through the library's
// table: the euro sign at 0x80, the C1 control the code page leaves at 0x81.
TEST(Ini, Windows1252NamesReadAsTheLibraryReadsThem) {
    const std::string text = "[main]\nNumberLangs=1\nDefaultLanguage=0\n"
                             "[Lang000]\nNAME=Fran\xE7" "ais \x80\x81\x9F\nID=1036\nACP=1252\n";
    IniConfig c = ParseIni(text);
    ASSERT_EQ(c.languages.size(), 1u);
    EXPECT_EQ(c.languages[0].name, "Fran\xC3\xA7" "ais \xE2\x82\xAC\xC2\x81\xC5\xB8");
}

TEST(Ini, ListsTheLibraryRefusesAreErrors) {
    struct Row {
        const char *name;
        std::string text;
        size_t line;
        const char *phrase;
    };
    const Row rows[] = {
        {"no NumberLangs", "[main]\nDefaultLanguage=0\n", 0, "no NumberLangs"},
        {"NumberLangs ERROR", "[main]\nNumberLangs=ERROR\n", 0, "no NumberLangs"},
        {"NumberLangs 0", "[main]\nNumberLangs=0\n", 2, "loads no language"},
        {"NumberLangs a word", "[main]\n\nNumberLangs=two\n", 3, "loads no language"},
        {"section missing", "[main]\nNumberLangs=2\n[Lang000]\nNAME=a\nID=1\nACP=1252\n", 2, "[Lang001]"},
        {"key missing", "[main]\nNumberLangs=1\n[Lang000]\nNAME=a\nACP=1252\n", 3, "has no ID"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ExpectToolError([&] { ParseIni(r.text); }, nullptr, r.line, r.phrase);
    }
}

// The tool reads every INI file as the library does: each case of the probe
// corpus (ini_corpus.h) through ReadIniConfig and through the exports (a
// handle switched to the file, seen in its context record).
TEST(Ini, TheToolReadsTheCorpusAsTheExportsDo) {
    qvrtest::TempDir dir;
    const std::vector<std::string> files = qvrtest::ini::CorpusCases(dir);
    ASSERT_GT(files.size(), 200u) << "the corpus is missing";
    size_t loaded = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        std::optional<IniConfig> tool;
        try {
            tool = ReadIniConfig(file);
        } catch (const ToolError &e) {
            EXPECT_EQ(e.file, file);
        }
        TlsHandle handle = InitializeQVRlagTls();
        ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
        const int result = SetInitQVRlagIniFileW(handle, qvrtest::Wide(file).c_str());
        const LanguageContext *context = LookupContext(handle);
        ASSERT_NE(context, nullptr);
        if (result == 1) {
            ++loaded;
            ASSERT_TRUE(tool.has_value()) << "the library loads a list the tool refuses";
            EXPECT_TRUE(tool->hasDefault);
            EXPECT_EQ(tool->defaultLanguage, context->activeIndex);
            ASSERT_EQ(tool->languages.size(), static_cast<size_t>(context->languageCount));
            for (size_t i = 0; i < tool->languages.size(); ++i) {
                EXPECT_EQ(tool->languages[i].name, qvrtest::ToUtf8(context->languages[i].name)) << i;
                EXPECT_EQ(tool->languages[i].id, context->languages[i].id) << i;
                EXPECT_EQ(tool->languages[i].codePage, context->languages[i].codePage) << i;
            }
        } else if (tool) {
            // The tool takes a list without DefaultLanguage, for check to
            // report that the library refuses it.
            EXPECT_FALSE(tool->hasDefault);
        }
        UnInitializeQVRlagTls(handle);
    }
    qvrtest::ini::ClearOverride();
    EXPECT_GT(loaded, 20u);
}

}  // namespace
