// mlgtool's parts: the CSV reader's quoting rules, the INI reader, code
// pages, placeholders and pseudo texts; the diagnostics of a command run,
// the JSON layout and libgettextpo's error reports.
#define QVR_INI_FIXTURES_INTERNAL
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "codepage.h"
#include "commands/dump.h"
#include "commands/get.h"
#include "csv_io.h"
#include "config/language_list.h"
#include "diag.h"
#include "frame/context.h"
#include "ini_corpus.h"
#include "ini_file.h"
#include "ini_fixtures.h"
#include "json_out.h"
#include "mlg_file.h"
#include "mlg_reader.h"
#include "mlg_text.h"
#include "mlg_writer.h"
#include "po_io.h"
#include "pseudo_text.h"
#include "test_support.h"
#include "text_marks.h"
#include "text_table.h"

using namespace mlgtool;

namespace {

std::string Show(const std::vector<CsvRecord> &records) {
    std::string s;
    for (const CsvRecord &r : records) {
        s += std::to_string(r.line) + ":";
        for (const CsvField &f : r.fields) s += f ? "[" + *f + "]" : "-";
        s += "\n";
    }
    return s;
}

TEST(Csv, QuotingRules) {
    struct Row {
        const char *name;
        std::string input;
        std::string parsed;  // line:[field]... with '-' for an empty unquoted field
    };
    const Row rows[] = {
        {"plain, LF", "a,b\nc,d\n", "1:[a][b]\n2:[c][d]\n"},
        {"CRLF and no final line end", "a,b\r\nc,d", "1:[a][b]\n2:[c][d]\n"},
        {"empty and quoted empty", ",\"\",x\n", "1:-[][x]\n"},
        {"blanks are kept", " a , b \n", "1:[ a ][ b ]\n"},
        {"comma and doubled quote", "\"a,b\",\"say \"\"hi\"\"\"\n", "1:[a,b][say \"hi\"]\n"},
        {"line breaks inside quotes", "\"x\r\ny\nz\",w\nnext\n", "1:[x\r\ny\nz][w]\n4:[next]\n"},
        {"blank lines skipped", "a\n\n\r\nb\n", "1:[a]\n4:[b]\n"},
        {"byte order mark", "\xEF\xBB\xBFid\n", "1:[id]\n"},
        {"NUL byte in a field", std::string("a\0b,c\n", 6), std::string("1:[a\0b][c]\n", 11)},
        {"record after a multi-line first field", "\"1\n2\",x\n", "1:[1\n2][x]\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Show(ReadCsv(r.input, "t.csv")), r.parsed);
    }
}

TEST(Csv, MalformedQuotingNamesTheLine) {
    struct Row {
        const char *name;
        std::string input;
        size_t line;
        const char *phrase;
    };
    const Row rows[] = {
        {"quote inside an unquoted field", "a,b\nc,d\"e\n", 2, "double quote inside an unquoted field"},
        {"text after the closing quote", "a\n\"b\"c,d\n", 2, "after the closing quote"},
        {"blank after the closing quote", "a\nb\n\"c\" ,d\n", 3, "after the closing quote"},
        {"quoted field never closed", "a,b\nc,\"d\ne\n", 2, "not closed"},
        {"quoted first field never closed", "a\n\"x,y\n", 2, "not closed"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        try {
            ReadCsv(r.input, "t.csv");
            ADD_FAILURE() << "no error";
        } catch (const ToolError &e) {
            EXPECT_EQ(e.file, "t.csv");
            EXPECT_EQ(e.line, r.line);
            EXPECT_NE(std::string(e.what()).find(r.phrase), std::string::npos) << e.what();
        }
    }
}

TEST(Csv, CanonicalWriterQuotesOnlyWhereNeeded) {
    std::string out;
    AppendCsvRecord(out, {std::string("plain"), std::nullopt, std::string(""), std::string("a,b"),
                          std::string("q\"q"), std::string("l1\nl2"), std::string(" sp ")});
    EXPECT_EQ(out, "plain,,\"\",\"a,b\",\"q\"\"q\",\"l1\nl2\", sp \r\n");
    std::vector<CsvRecord> back = ReadCsv(out, "t.csv");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(Show(back), "1:[plain]-[][a,b][q\"q][l1\nl2][ sp ]\n");
}

// The language list of `text`, written to a file of its own, as the tool
// reads it.
IniConfig ParseIni(const std::string &text) {
    qvrtest::TempDir dir;
    const std::string path = dir.Path("x.ini");
    qvrtest::WriteFile(path, text);
    return ReadIniConfig(path);
}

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
        try {
            ParseIni(r.text);
            ADD_FAILURE() << "no error";
        } catch (const ToolError &e) {
            EXPECT_EQ(e.line, r.line);
            EXPECT_NE(std::string(e.what()).find(r.phrase), std::string::npos) << e.what();
        }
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

// The code pages check knows are those the library converts: the reference
// system's table pages (OEM, Mac, KOI8, EUC, Johab and EBCDIC ones too), the
// pages made by code, GB18030 and the pseudo numbers; nothing else.
TEST(CodePages, KnownAreThoseTheLibraryConverts) {
    std::vector<int32_t> known = {0,   1,   2,   3,   37,  42,  437, 500, 850, 852, 855,   857,   860,   861,  862,
                                  863, 864, 865, 866, 869, 874, 932, 936, 949, 950, 1026,  1361,  10000, 10001,
                                  20127, 20866, 20932, 20949, 21866, 28591, 28599, 28603, 28605, 54936, 65000, 65001};
    for (int32_t cp = 1250; cp <= 1258; ++cp) known.push_back(cp);
    // mlgtool.exe asks the system, as the DLL converts there: Wine converts
    // nothing in GB18030, which Windows and the tables have.
    if (qvrtest::kWindowsProgram) known.erase(std::find(known.begin(), known.end(), 54936));
    for (int32_t cp : known) EXPECT_TRUE(IsKnownCodePage(cp)) << cp;
    for (int32_t cp : {-1, 4, 1200, 1201, 12345, 28600, 28602, 28604, 28606, 50220, 51949, 65002})
        EXPECT_FALSE(IsKnownCodePage(cp)) << cp;
}

TEST(CodePages, RepresentabilityAndTheFirstLostCharacter) {
    struct Row {
        int32_t cp;
        std::u16string text;
        CodePageResult result;
        size_t bad;
    };
    const Row rows[] = {
        {1252, u"Gr\u00F6\u00DFe \u20AC", CodePageResult::Ok, 0},
        {1252, u"ab\u65E5", CodePageResult::Unrepresentable, 2},
        {932, u"\u65E5\u672C\u8A9E\uFF08&F\uFF09", CodePageResult::Ok, 0},
        {932, u"x\u00E4", CodePageResult::Unrepresentable, 1},
        {1251, u"\u0420\u0443\u0441\u00AB\u00BB", CodePageResult::Ok, 0},
        {20127, u"abc\u00E9", CodePageResult::Unrepresentable, 3},
        {65001, u"\U0001F600", CodePageResult::Ok, 0},
        {1252, std::u16string(u"a\0b", 3), CodePageResult::Ok, 0},
        {1252, u"", CodePageResult::Ok, 0},
        {4242, u"a", CodePageResult::Unknown, 0},
        // A best-fit substitute is a loss too: the narrow lookup gives "A".
        {1252, u"x\u0100", CodePageResult::Unrepresentable, 1},
        // 1258 has no precomposed "\u1EC7"; the lookup gives '?'.
        {1258, u"Vi\u1EC7t", CodePageResult::Unrepresentable, 2},
        {1258, u"Vi\u00EA\u0323t", CodePageResult::Ok, 0},
        {437, u"Gr\u00F6\u00DFe", CodePageResult::Ok, 0},
        {0, u"Gr\u00F6\u00DFe", CodePageResult::Ok, 0},
        {20866, u"\u041F\u0440\u0438", CodePageResult::Ok, 0},
        {1252, u"?", CodePageResult::Ok, 0},
        {1252, u"a\U0001F600", CodePageResult::Unrepresentable, 1},
        {932, u"\U0001F600", CodePageResult::Unrepresentable, 0},
        {65000, u"\u00E9+-\U0001F600", CodePageResult::Ok, 0},
        {42, u"\uF041\u0009", CodePageResult::Ok, 0},
        {42, u"\uF041A", CodePageResult::Unrepresentable, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.cp) + " " + mlgw::Utf16ToUtf8(r.text));
        size_t bad = 0;
        EXPECT_EQ(CheckCodePage(r.cp, r.text, &bad), r.result);
        if (r.result == CodePageResult::Unrepresentable) {
            EXPECT_EQ(bad, r.bad);
        }
    }
}

TEST(TextMarks, Placeholders) {
    struct Row {
        std::u16string text;
        std::vector<std::string> ordered, numbered;
    };
    const Row rows[] = {
        {u"%s of %d", {"%s", "%d"}, {}},
        {u"%-10.3f|%5ld|%lld|%I64u|%*d|%.*s", {"%f", "%ld", "%lld", "%I64u", "%d", "%s"}, {}},
        {u"%2$s %1$d", {}, {"%1$d", "%2$s"}},
        {u"%1 and %2, %1!d!", {}, {"%1", "%1", "%2"}},
        {u"100%% sure, 50% off, 5%", {}, {}},
        {u"%10d", {"%d"}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(mlgw::Utf16ToUtf8(r.text));
        TextMarks m = MarksOf(r.text);
        EXPECT_EQ(m.ordered, r.ordered);
        EXPECT_EQ(m.numbered, r.numbered);
    }
}

TEST(TextMarks, AcceleratorsAndBlanks) {
    EXPECT_EQ(MarksOf(u"&File").accelerators, 1u);
    EXPECT_EQ(MarksOf(u"Tom && Jerry").accelerators, 0u);
    EXPECT_EQ(MarksOf(u"Tom & Jerry").accelerators, 0u);
    EXPECT_EQ(MarksOf(u"\u30D5\u30A1\u30A4\u30EB(&F)").accelerators, 1u);
    EXPECT_EQ(MarksOf(u"end&").accelerators, 0u);
    TextMarks m = MarksOf(u" \tName:\r\n\n");
    EXPECT_EQ(m.leading, u" \t");
    EXPECT_EQ(m.trailing, u"\n\n");
    EXPECT_EQ(DescribeBlanks(m.trailing), "\"\\n\\n\"");
    EXPECT_EQ(MarksOf(u"   ").leading, u"   ");
}

TEST(Pseudo, KeepsMarksAndLengthens) {
    EXPECT_EQ(PseudoText(u"Open"), u"[\u00D3\u01A5\u00E9\u00F1~~]");
    EXPECT_EQ(PseudoText(u""), u"[]");
    EXPECT_EQ(PseudoText(u"  &Save %s\n"), u"  [&S\u00E1\u1E7D\u00E9 %s~~]\n");
    EXPECT_EQ(PseudoText(u"100%% %1 &&x"), u"[100%% %1 &&\u1E8B~~~]");
    const std::u16string text = u"File %s not found. %d of %2$s & &Retry";
    const std::u16string pseudo = PseudoText(text);
    TextMarks a = MarksOf(text), b = MarksOf(pseudo);
    EXPECT_EQ(a.ordered, b.ordered);
    EXPECT_EQ(a.numbered, b.numbered);
    EXPECT_EQ(a.accelerators, b.accelerators);
    EXPECT_GE(pseudo.size() * 3, text.size() * 4);
}

TEST(SourceTable, ColumnsMapToPositions) {
    IniConfig ini = ParseIni("[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\n"
                             "ACP=1252\n[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n");
    // Columns in any order, by name or by position.
    TextTable t = ReadCsvSource("id,aux,1,English\n5,2,Ja,Yes\n", "s.csv", &ini);
    ASSERT_EQ(t.languages.size(), 2u);
    EXPECT_EQ(t.languages[0].name, "English");
    EXPECT_EQ(t.languages[1].name, "Deutsch");
    EXPECT_EQ(t.languages[0].texts.at(5).text, u"Yes");
    EXPECT_EQ(t.languages[1].texts.at(5).text, u"Ja");
    EXPECT_EQ(t.languages[1].texts.at(5).aux, 2);
    // Without an INI file: numbers are positions, names take their column's.
    TextTable u = ReadCsvSource("id,aux,1,0\n5,,b,a\n", "s.csv", nullptr);
    EXPECT_EQ(u.languages[0].texts.at(5).text, u"a");
    EXPECT_EQ(u.languages[0].texts.at(5).aux, 0);
    EXPECT_THROW(ReadCsvSource("id,aux,2\n", "s.csv", nullptr), ToolError);  // no position 0 or 1
}

// A Diagnostics whose lines are kept for the test.
struct Collected {
    std::vector<std::string> lines;
    Diagnostics diagnostics{[this](const std::string &line) { lines.push_back(line); }};
};

TEST(Diagnostics, FormatsEachLineAndCountsBySeverity) {
    Collected c;
    c.diagnostics.Warn("a.csv", 3, "odd");
    c.diagnostics.Warn("", 0, "no file");
    c.diagnostics.Error(ToolError("b.po", 0, "bad"));
    c.diagnostics.Note("c.mlg", 0, "no text 9 in position 0");
    const std::vector<std::string> expected = {"a.csv:3: warning: odd", "mlgtool: warning: no file",
                                               "b.po: error: bad", "c.mlg: no text 9 in position 0"};
    EXPECT_EQ(c.lines, expected);
    EXPECT_EQ(c.diagnostics.Warnings(), 2u);
    EXPECT_EQ(c.diagnostics.Errors(), 1u);
}

// A command's exit status comes from the diagnostics of its own run, however
// many warnings other runs in the same process had.
TEST(Commands, ExitStatusComesFromTheRunsOwnDiagnostics) {
    qvrtest::TempDir dir;
    const std::string twice = dir.Path("twice.mlg"), clean = dir.Path("clean.mlg");
    qvrtest::WriteFile(twice, mlgw::WriteMlg({{{{0, 4, u"a"}, {0, 4, u"b"}}}}));
    qvrtest::WriteFile(clean, mlgw::WriteMlg({{{{0, 4, u"a"}}}}));

    Collected first;
    DumpOptions dump;
    dump.file = twice;
    dump.output = dir.Path("twice.csv");
    EXPECT_EQ(RunDump(dump, first.diagnostics), 1);
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_NE(first.lines[0].find("appears again"), std::string::npos) << first.lines[0];

    Collected second;
    dump.file = clean;
    dump.output = dir.Path("clean.csv");
    EXPECT_EQ(RunDump(dump, second.diagnostics), 0);
    EXPECT_EQ(qvrtest::ReadFile(dump.output), "id,aux,0\r\n4,0,a\r\n");
    GetOptions get;
    get.file = clean;
    get.number = 5;
    EXPECT_EQ(RunGet(get, second.diagnostics), 1);
    EXPECT_EQ(second.lines, std::vector<std::string>{clean + ": no text 5 in position 0"});
    EXPECT_EQ(second.diagnostics.Warnings(), 0u);
}

TEST(Json, LayoutAndEscaping) {
    struct Row {
        const char *name;
        Json document;
        std::string text;
    };
    Json nested;
    nested["list"] = Json::array({Json::object({{"a", 1}, {"b", Json::array({1, 2})}}), "x"});
    nested["empty"] = Json::array();
    nested["none"] = Json();
    Json texts;
    texts["bytes"] = std::string("caf\xE9 \x01\"\\\n");
    texts["utf8"] = "Gr\xC3\xB6\xC3\x9F" "e";
    const Row rows[] = {
        {"empty object", Json::object(), "{}\n"},
        {"members on lines, inner containers inline", nested,
         "{\n  \"list\": [\n    {\"a\": 1, \"b\": [1, 2]},\n    \"x\"\n  ],\n  \"empty\": [],\n"
         "  \"none\": null\n}\n"},
        {"texts: bytes that are not UTF-8 replaced, controls escaped", texts,
         "{\n  \"bytes\": \"caf\xEF\xBF\xBD \\u0001\\\"\\\\\\n\",\n  \"utf8\": \"Gr\xC3\xB6\xC3\x9F" "e\"\n}\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::string text = FormatJson(r.document);
        EXPECT_EQ(text, r.text);
        EXPECT_TRUE(nlohmann::json::accept(text));
    }
}

// libgettextpo's fatal reports must not return; they end its call, not the
// program, and come back as a ToolError.
TEST(Po, AFatalReportBecomesAToolErrorAndTheNextCallWorks) {
    qvrtest::TempDir dir;
    PoFile file(po_file_create());
    Collected c;
    try {
        WritePoFile(file, dir.Path("missing/dir/x.po"), c.diagnostics);
        ADD_FAILURE() << "no error";
    } catch (const ToolError &e) {
        EXPECT_NE(std::string(e.what()).find("missing/dir/x.po"), std::string::npos) << e.what();
    }
    WritePoFile(file, dir.Path("x.po"), c.diagnostics);
    EXPECT_TRUE(qvrtest::FileExists(dir.Path("x.po")));
    PoFile back = ReadPoFile(dir.Path("x.po"), c.diagnostics);
    EXPECT_NE(back.get(), nullptr);
    EXPECT_TRUE(c.lines.empty());
}

// An MLG file is read a window at a time: any piece, at any offset, comes
// back as the file holds it, and a file read so parses as the same file in
// memory does, texts across the windows' edges included.
TEST(MlgFileReads, WindowsGiveTheFileAsItIs) {
    qvrtest::TempDir dir;
    std::vector<mlgw::MlgBlock> blocks(3);
    for (uint16_t n = 0; n < 900; ++n)
        for (size_t p = 0; p < blocks.size(); ++p)
            blocks[p].records.push_back({0, n, std::u16string(300 + (n * 7 + p) % 2000, static_cast<char16_t>(u'a' + p))});
    const std::vector<uint8_t> bytes = mlgw::WriteMlg(blocks);
    ASSERT_GT(bytes.size(), size_t{3} << 20);
    qvrtest::WriteFile(dir.Path("big.mlg"), bytes);

    MlgFile file(dir.Path("big.mlg"));
    EXPECT_EQ(file.Size(), bytes.size());
    EXPECT_FALSE(file.TooLarge());
    const std::pair<uint64_t, size_t> pieces[] = {
        {0, 8}, {bytes.size() - 1, 1}, {(1u << 20) - 3, 6}, {5, 3u << 20}, {1u << 20, 1u << 20}, {17, 0}, {0, bytes.size()}};
    for (const auto &piece : pieces) {
        SCOPED_TRACE(std::to_string(piece.first) + "+" + std::to_string(piece.second));
        const uint8_t *got = file.Read(piece.first, piece.second);
        EXPECT_TRUE(std::equal(got, got + piece.second, bytes.begin() + static_cast<long>(piece.first)));
    }
    const mlgw::MlgImage fromFile = mlgw::ParseMlg(file), inMemory = mlgw::ParseMlg(bytes);
    ASSERT_TRUE(fromFile.faults.empty());
    ASSERT_EQ(fromFile.blocks.size(), inMemory.blocks.size());
    for (size_t p = 0; p < inMemory.blocks.size(); ++p) {
        ASSERT_EQ(fromFile.blocks[p].records.size(), inMemory.blocks[p].records.size());
        for (size_t i = 0; i < inMemory.blocks[p].records.size(); ++i)
            ASSERT_EQ(fromFile.blocks[p].records[i].text, inMemory.blocks[p].records[i].text) << p << " " << i;
    }

    // A file that gets shorter while it is read is an error, not a short read.
    MlgFile shrinking(dir.Path("big.mlg"));
    ASSERT_EQ(truncate(dir.Path("big.mlg").c_str(), 100), 0);
    EXPECT_THROW(shrinking.Read(bytes.size() - 10, 10), ToolError);
}

}  // namespace
