// The INI file as the tool reads it: through the library's own reader, so
// that it takes every file as the library does (the probe corpus), with
// the places of its faults.
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include "config/language_list.h"
#include "diag.h"
#include "base/context.h"
#include "frame/handles.h"
#include "ini_corpus.h"
#include "ini_file.h"
#include "ini_fixtures.h"
#include "mlg_text.h"
#include "mlgtool_parts.h"
#include "test_support.h"

using namespace qvrcore;

using namespace mlgtool;
using namespace mlgparts;

namespace {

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

std::string Crlf(const std::string &lf) {
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

// The tool reads every INI file as the library does: each case of the probe
// corpus (ini_corpus.h), and files that lean on the value, reading and
// encoding rules, read through ReadIniConfig and through the exports (a
// handle switched to the file, seen in its context record).
TEST(Ini, TheToolReadsEveryFileAsTheExportsDo) {
    qvrtest::TempDir dir;
    std::vector<std::string> files = qvrtest::ini::CorpusCases(dir);
    ASSERT_GT(files.size(), 200u) << "the corpus is missing";
    const std::string list = "[main]\nNumberLangs=3\nDefaultLanguage=1\n"
                             "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                             "[Lang001]\nNAME=Deutsch // de\nID=0x0407\nACP=1252 // ANSI\n"
                             "[Lang002]\nNAME=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\nID=1041\nACP=932\n";
    std::vector<std::string> made = {
        list, "\xEF\xBB\xBF" + Crlf(list), Utf16Le(Crlf(list)),
        // case, trimming, quotes, comments, first key and first section win,
        // "ERROR" with a comment is present, Windows-1252 without a BOM
        "; comment\n  [ MAIN ]  \n numberlangs = \"1\" \nNumberLangs=5\nDefaultLanguage=0\n"
        "[lang000]\nNAME=ERROR // not absent\nid='7'\nACP=1252\n[Lang000]\nACP=932\n[other]\nNAME=Caf\xE9\n",
        "[main]\nNumberLangs=1\nDefaultLanguage=0\n[Lang000]\nNAME=Fran\xE7" "ais \x80\x81\x9F\nID=1036\nACP=1252\n",
    };
    for (const char *name : {"  Deutsch  //  de ", "a\t \"b", "a///b", "a/b"})
        made.push_back(std::string("[main]\nNumberLangs=1\nDefaultLanguage=0\n[Lang000]\nNAME=") + name +
                       "\nID=1\nACP=1\n");
    for (const char *id : {"0x1F", "0X1f", "0x409", "  12 // note", "0x10 // 0X20", "0x10 0X10", "0x", "0xG1",
                           "0x 1F", "0x123456789", "0xFFFFFFFF", "12 0x5", "\"0x10\"", "-42", "12abc", "1 2", "abc",
                           "//5", ""})
        made.push_back(std::string("[main]\nNumberLangs=1\nDefaultLanguage=0\n[Lang000]\nNAME=n\nID=") + id +
                       "\nACP=1\n");
    for (size_t i = 0; i < made.size(); ++i) {
        files.push_back(dir.Path("made" + std::to_string(i) + ".ini"));
        qvrtest::WriteFile(files.back(), made[i]);
    }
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
    EXPECT_GT(loaded, 20u + made.size() / 2);
}

// Where the tool says a list stands: the lines of its sections and of
// DefaultLanguage, counted as the library splits lines, in every encoding.
TEST(Ini, LinesAreThoseOfTheLibrarysReading) {
    const std::string lf = "; languages\n[main]\nNumberLangs=2\n\nDefaultLanguage=1\n[broken\n"
                           "[Lang000]\nNAME=English\nID=1033\nACP=1252\n[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n";
    const std::pair<const char *, std::string> variants[] = {
        {"UTF-8", lf}, {"UTF-8 with BOM, CRLF", "\xEF\xBB\xBF" + Crlf(lf)}, {"UTF-16LE with BOM, CRLF", Utf16Le(Crlf(lf))}};
    for (const auto &v : variants) {
        SCOPED_TRACE(v.first);
        // On Windows the library reads INI files through the profile API,
        // which reads a UTF-8 file as ANSI (the command-line tests show it).
        if (qvrtest::kWindowsProgram && v.second.compare(0, 2, "\xFF\xFE") != 0) continue;
        const IniConfig c = ParseIni(v.second);
        EXPECT_EQ(c.defaultLine, 5u);
        ASSERT_EQ(c.languages.size(), 2u);
        EXPECT_EQ(c.languages[0].line, 7u);
        EXPECT_EQ(c.languages[1].line, 11u);
    }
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
        {"NumberLangs 0", "[main]\nNumberLangs=0\n", 2, "NumberLangs \"0\" is 0"},
        {"NumberLangs a word", "[main]\n\nNumberLangs=two\n", 3, "NumberLangs \"two\" is 0"},
        // "[broken" is no header (no ']'): the key stays in [main].
        {"after a line that is no header", "[main]\n[broken\nNumberLangs=0\n", 3, "NumberLangs \"0\" is 0"},
        {"quoted, with a comment", "[main]\r\nNumberLangs = \"-1 // c\"\r\n", 2, "NumberLangs \"-1 // c\" is -1"},
        {"section missing", "[main]\nNumberLangs=2\n[Lang000]\nNAME=a\nID=1\nACP=1252\n", 2, "[Lang001]"},
        {"key missing", "[main]\nNumberLangs=1\n[Lang000]\nNAME=a\nACP=1252\n", 3, "has no ID"},
        {"key missing in the first of two sections", "[main]\nNumberLangs=1\n[Lang000]\nNAME=a\nACP=1252\n[Lang000]\nID=1\n",
         3, "has no ID"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ExpectToolError([&] { ParseIni(r.text); }, nullptr, r.line, r.phrase);
    }
}

}  // namespace
