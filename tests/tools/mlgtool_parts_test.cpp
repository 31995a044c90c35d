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
#include "exchange.h"
#include "base/context.h"
#include "frame/handles.h"
#include "ini_corpus.h"
#include "ini_file.h"
#include "ini_fixtures.h"
#include "json_out.h"
#include "mlg_file.h"
#include "mlg_reader.h"
#include "mlg_text.h"
#include "mlg_writer.h"
#include "po_io.h"
#include "placeholders.h"
#include "pseudo_text.h"
#include "test_support.h"
#include "text_marks.h"
#include "text_table.h"
#include "translation_state.h"

using namespace qvrcore;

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

// A table of inputs that must parse, run through ReadCsv and compared by way of Show. Since Show
// prints the line a record starts on, these rows check line counting as well as quoting.
TEST(Csv, QuotingRules) {
    struct Row {
        const char *name;
        // Held as std::string, not as a C string, so that a row can carry a zero byte. The NUL row
        // passes explicit lengths (6 bytes in, 11 expected), because a plain literal would end at
        // the zero and test only "a".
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
            // Reached only if ReadCsv returned. ADD_FAILURE records the failure without leaving
            // the loop, so the rows after it still run.
            ADD_FAILURE() << "no error";
        } catch (const ToolError &e) {
            EXPECT_EQ(e.file, "t.csv");
            EXPECT_EQ(e.line, r.line);
            EXPECT_NE(std::string(e.what()).find(r.phrase), std::string::npos) << e.what();
        }
    }
}

// The writer quotes a field that holds a comma, a quote or a line break, and doubles the inner
// quotes. Blanks at the ends need no quotes, because the reader keeps them. An absent value is
// written as nothing and an empty string as "", the one difference that lets the two survive a
// round trip. A record ends in CRLF while a line break inside a field stays as it was given.
TEST(Csv, CanonicalWriterQuotesOnlyWhereNeeded) {
    std::string out;
    AppendCsvRecord(out, {std::string("plain"), std::nullopt, std::string(""), std::string("a,b"),
                          std::string("q\"q"), std::string("l1\nl2"), std::string(" sp ")});
    EXPECT_EQ(out, "plain,,\"\",\"a,b\",\"q\"\"q\",\"l1\nl2\", sp \r\n");
    // Reading the output back shows that the seven fields return as they went in, with nullopt and
    // "" still apart. The record has a line break inside quotes, and must still count as one.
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
    // Puts `value` in as the NAME of a one-language list and returns the name the reader made of
    // it. The `auto` return type yields a copy, which is needed because the IniConfig it comes
    // from is a temporary. `at(0)` throws on an empty list, so a refused list cannot turn into a
    // read past its end.
    auto name = [](const std::string &value) {
        return ParseIni("[main]\nNumberLangs=1\n[Lang000]\nNAME=" + value + "\nID=1\nACP=1\n").languages.at(0).name;
    };
    // The cuts shown here: "//" starts a comment wherever it stands in the value, blanks at both
    // ends go, and a tab and a double quote vanish from the middle. A single slash is ordinary
    // text, so "a/b" stays whole while "a///b" ends after the "a".
    EXPECT_EQ(name("  Deutsch  //  de "), "Deutsch");
    EXPECT_EQ(name("a\t \"b"), "a b");
    EXPECT_EQ(name("a///b"), "a");
    EXPECT_EQ(name("a/b"), "a/b");
    struct Row {
        const char *text;
        int32_t value;
    };
    // A hexadecimal prefix counts even when it is not at the start: "12 0x5" gives 5, not 12.
    // Comments are cut first, so "0x10 // 0X20" is 16, whereas two prefixes left in the value give
    // 0. Too many digits keep the low 32 bits: 0x123456789 becomes 0x23456789, which is 591751049,
    // and 0xFFFFFFFF becomes -1 in the signed result. Decimal reading stops at the first character
    // that does not fit, so "12abc" is 12 and "abc" is 0.
    const Row rows[] = {
        {"0x1F", 31},      {"0X1f", 31},         {"0x409", 1033},       {"1033", 1033},   {"  12 // note", 12},
        {"0x10 // 0X20", 16}, {"0x10 0X10", 0},  {"0x", 0},             {"0xG1", 0},      {"0x 1F", 0},
        {"0x123456789", 591751049}, {"0xFFFFFFFF", -1}, {"12 0x5", 5},  {"\"0x10\"", 16}, {"-42", -42},
        {"12abc", 12},     {"1 2", 1},           {"abc", 0},            {"//5", 0},       {"", 0},
    };
    for (const Row &r : rows) {
        // The last row leaves "ID=" with nothing after it. That is a key with an empty value and
        // reads as 0; a list without the ID key at all is an error, as
        // ListsTheLibraryRefusesAreErrors shows.
        const IniConfig c = ParseIni(std::string("[main]\nNumberLangs=1\n[Lang000]\nNAME=n\nID=") + r.text +
                                     "\nACP=1\n");
        EXPECT_EQ(c.languages.at(0).id, r.value) << r.text;
    }
}

// Encodes UTF-8 text as the bytes of a UTF-16LE file: the byte order mark FF FE, then the low byte
// of each unit before the high one. U+65E5, for example, becomes E5 65. A character outside the
// basic plane is already two units in `w` and needs no case of its own.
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

// The same three-language list must give the same result whatever its encoding and line ends. The
// variants are all built from one LF text, so a difference can come only from how the file is
// decoded or split into lines.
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
        // An ASSERT, since the checks below index languages 1 and 2 and would read past the end of
        // a shorter list.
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

// One text packs the lenient rules together. The first NumberLangs, quoted and indented, is 1 and
// beats the later 5, so a single language is read. The second [Lang000] is ignored, which leaves
// the code page at 1252 rather than 932. The byte E9 in [other] is not valid UTF-8 and so decides
// the encoding of the whole file, although that section holds no language.
TEST(Ini, ReaderRules) {
    // Case-insensitive names, trimming, quotes, comments, first key and first
    // section win, "ERROR" is absent, Windows-1252 without a BOM.
    const std::string text =
        "; comment\n  [ MAIN ]  \n numberlangs = \"1\" \nNumberLangs=5\n"
        "[lang000]\nNAME=ERROR // not absent\nid='7'\nACP=1252\n[Lang000]\nACP=932\n"
        "[other]\nNAME=Caf\xE9\n";
    IniConfig c = ParseIni(text);
    ASSERT_EQ(c.languages.size(), 1u);
    // A value that is exactly ERROR counts as a key that is absent. Here a comment follows it, so
    // the key counts as present, and cleaning then leaves "ERROR" as the name.
    EXPECT_EQ(c.languages[0].name, "ERROR");
    EXPECT_EQ(c.languages[0].id, 7);
    EXPECT_EQ(c.languages[0].codePage, 1252);
    EXPECT_FALSE(c.hasDefault);
}

// A file that is not UTF-8 reads as Windows-1252 through the library's
// table: the euro sign at 0x80, the C1 control the code page leaves at 0x81.
TEST(Ini, Windows1252NamesReadAsTheLibraryReadsThem) {
    // The literal is split after \xE7 because a hexadecimal escape takes in every hex digit that
    // follows, and the "a" of "ais" is one. Byte 80 must come out as U+20AC, 81 as the control
    // U+0081 and 9F as U+0178, whose UTF-8 forms are E2 82 AC, C2 81 and C5 B8.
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
    // Without this floor an empty corpus would run the loop zero times and the test would pass
    // without having compared anything. The check on `loaded` at the end does the same for files
    // the library accepts.
    ASSERT_GT(files.size(), 200u) << "the corpus is missing";
    size_t loaded = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        // Stays empty when ReadIniConfig throws. A refusal is no failure by itself here; whether
        // it is one depends on what the library does with the same file further down.
        std::optional<IniConfig> tool;
        try {
            tool = ReadIniConfig(file);
        } catch (const ToolError &e) {
            EXPECT_EQ(e.file, file);
        }
        // Each file gets a fresh handle, so nothing that an earlier list left in a context can
        // show up in this comparison.
        TlsHandle handle = InitializeQVRlagTls();
        ASSERT_NE(handle, QVRLANGW_INVALID_HANDLE);
        const int result = SetInitQVRlagIniFileW(handle, qvrtest::Wide(file).c_str());
        const LanguageContext *context = LookupContext(handle);
        ASSERT_NE(context, nullptr);
        // The demand is stronger in one direction. When the library loads the file, the tool must
        // accept it too and agree on the default, the count and each language's name, id and code
        // page. When the library refuses it, the tool may throw as well, or return a list, but
        // then one with no default language.
        if (result == 1) {
            ++loaded;
            ASSERT_TRUE(tool.has_value()) << "the library loads a list the tool refuses";
            EXPECT_TRUE(tool->hasDefault);
            // After a successful switch the context's active language is the one the file names as
            // its default, so the two indices can be compared directly.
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
        // Comes after the last use of `context`, which was obtained through this handle and must
        // not be used once the handle is given up.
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
    // Several of these numbers sit right beside known pages: 28600 follows 28599, and 28602, 28604
    // and 28606 lie around 28603 and 28605. A check that took a whole range instead of the single
    // pages would fail here.
    for (int32_t cp : {-1, 4, 1200, 1201, 12345, 28600, 28602, 28604, 28606, 50220, 51949, 65002})
        EXPECT_FALSE(IsKnownCodePage(cp)) << cp;
}

// CheckCodePage has three outcomes: the text fits the page, the page is unknown, or some character
// would be lost. In the last case it also gives the place of the first loss.
TEST(CodePages, RepresentabilityAndTheFirstLostCharacter) {
    struct Row {
        int32_t cp;
        std::u16string text;
        CodePageResult result;
        size_t bad;
    };
    // The row with a plain "?" matters beside the one for 1258: a question mark in the text itself
    // is no loss, so finding '?' in the converted bytes cannot be the whole test. A decomposed
    // letter can pass where the composed one fails, as the two Vietnamese rows show. The text with
    // a zero in the middle is given its length, so that the whole of it is checked.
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

// "argument:type" of each placeholder in text order ("*" after a weak one),
// then "!" and the problem when there is one.
std::string ShowScan(const std::u16string &text, TextFormat format) {
    const PlaceholderScan scan = FindPlaceholders(text, format);
    std::string s;
    for (const Placeholder &p : scan.items)
        s += (s.empty() ? "" : " ") + p.argument + ":" + p.type + (p.weak ? "*" : "");
    // The items found are still listed when the scan reports a problem, so a row can check both in
    // one string.
    if (!scan.problem.empty()) s += " ! " + scan.problem;
    return s;
}

// Each row runs one text through FindPlaceholders under a given format. The same characters mean
// different things in each: "%d" is an integer to printf and a day to strftime, and under None
// nothing is looked for.
TEST(Placeholders, EachFormatFindsItsArguments) {
    struct Row {
        std::u16string text;
        TextFormat format;
        std::string found;
    };
    using F = TextFormat;
    // Numbering in the long printf row: the first four directives take arguments 1 to 4, "%*d"
    // takes 5 for its width and 6 for its value, and "%.*s" takes 7 and 8. Types are reduced to
    // kinds, so %i is d, %x and %o are u, and %e and %G are f. A brace field keeps only its
    // leading name: {user.name!r:>10} is "user", with no type. "%-e" in "%-encoding" is a valid
    // directive but more likely prose, hence weak.
    const Row rows[] = {
        {u"%s of %d", F::Printf, "1:s 2:d"},
        // '*' takes an int argument before the value.
        {u"%-10.3f|%5ld|%lld|%I64u|%*d|%.*s", F::Printf, "1:f 2:ld 3:lld 4:I64u 5:d 6:d 7:d 8:s"},
        {u"%2$s %1$d", F::Printf, "2:s 1:d"},
        {u"%1$*2$d", F::Printf, "2:d 1:d"},
        {u"100%% sure, 50% off, 5%", F::Printf, ""},
        {u"%10d", F::Printf, "1:d"},
        {u"%i %u %x %o %e %G", F::Printf, "1:d 2:u 3:u 4:u 5:f 6:f"},
        {u"Invalid %-encoding", F::Printf, "1:f*"},
        {u"%s %1$s", F::Printf, "1:s 1:s ! mixes numbered and unnumbered arguments (%1$s, %s)"},
        {u"%1 and %2, %1!d!", F::Numbered, "1:s 2:s 1:d"},
        {u"%100 %1$s %0", F::Numbered, ""},
        {u"%(count)d files in %(dir)s, 100%%", F::Python, "count:d dir:s"},
        {u"%s and %r, % d", F::Python, "1:s 2:s 3:d"},
        {u"%(a)s %s", F::Python, "a:s 1:s ! mixes named and unnamed arguments (%(a)s, %s)"},
        {u"{0} of {name}, {{literal}}, {1:N2} {0,-8} {user.name!r:>10}", F::Brace, "0: name: 1: 0: user:"},
        {u"{} and {}", F::Brace, "0: 1:"},
        {u"{} {0}", F::Brace, "0: 0: ! mixes automatic ({}) and numbered or named fields ({0}, {})"},
        {u"Press {Enter} or {x y}", F::Brace, "Enter:*"},
        {u"%Y-%m-%d %H:%M, %-e %B %%", F::Strftime, "Y: m: d: H: M: e: B:"},
        {u"%s of %d", F::None, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(mlgw::Utf16ToUtf8(r.text) + " as " + FormatName(r.format));
        EXPECT_EQ(ShowScan(r.text, r.format), r.found);
    }
}

TEST(Placeholders, PlaceholderSpansCoverTheWholeDirective) {
    // Holds one directive of each of three styles, with flags, precision, a length modifier or a
    // format spec. The spans must include all of that, because code that copies a placeholder by
    // `begin` and `length` would otherwise cut it in two.
    const std::u16string text = u"A %-5.2lf and {name:>8} then %(x)s";
    std::vector<std::u16string> spans;
    // The spans are collected format by format, so the expected order is that of this list. A
    // Python scan can also take up the plain % directive that the printf scan already gave; the
    // filter therefore keeps from Python only items whose second character is '('.
    for (TextFormat f : {TextFormat::Printf, TextFormat::Brace, TextFormat::Python})
        for (const Placeholder &p : FindPlaceholders(text, f).items)
            if (f != TextFormat::Python || text[p.begin + 1] == '(') spans.push_back(text.substr(p.begin, p.length));
    EXPECT_EQ(spans, (std::vector<std::u16string>{u"%-5.2lf", u"{name:>8}", u"%(x)s"}));
}

// DetectFormat guesses a format from one text and returns the directive that decided it. A wrong
// guess would give false reports about ordinary prose, so doubtful signs lead to None with no
// evidence.
TEST(Placeholders, DetectionIsConservativeAndSaysWhy) {
    struct Row {
        std::u16string text;
        TextFormat format;
        std::string evidence;
    };
    using F = TextFormat;
    // The evidence is the first directive that tells the formats apart, not the first in the text.
    // "%d.%m.%Y %H:%M" gives "%m", because %d would suit printf as well, and "%s: %(name)s" gives
    // "%(name)s", since %s alone would not show Python. Single words in braces such as {Enter} are
    // weak for the same reason that "%-e" is: they occur in prose.
    const Row rows[] = {
        {u"File %s not found.", F::Printf, "%s"},
        {u"%d of %d files copied", F::Printf, "%d"},
        {u"%2$s is in %1$s", F::Printf, "%2$s"},
        {u"%dx%d pixels", F::Printf, "%d"},
        // Weak directives alone decide nothing.
        {u"Invalid %-encoding", F::None, ""},
        {u"Width: 12%dpx", F::None, ""},
        {u"100% sure, 50% off", F::None, ""},
        // Dates: strftime before printf, though %d is both.
        {u"%Y-%m-%d", F::Strftime, "%Y"},
        {u"%d.%m.%Y %H:%M", F::Strftime, "%m"},
        {u"%-e %B", F::Strftime, "%B"},
        {u"%(count)d files", F::Python, "%(count)d"},
        {u"%s: %(name)s", F::Python, "%(name)s"},
        {u"Page %1 of %2", F::Numbered, "%1"},
        {u"{0} of {1}", F::Brace, "{0}"},
        {u"Hello {name}", F::Brace, "{name}"},
        {u"Press {Enter}", F::None, ""},
        {u"Tom && Jerry {{x}}", F::None, ""},
        {u"", F::None, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(mlgw::Utf16ToUtf8(r.text));
        FormatGuess g = DetectFormat(r.text);
        // One side is made a std::string so that the names are compared by content and not by
        // pointer, and a failure prints a readable name in place of an enum number.
        EXPECT_EQ(FormatName(g.format), std::string(FormatName(r.format)));
        EXPECT_EQ(g.evidence, r.evidence);
    }
}

// ComparePlaceholders pairs the arguments by number or name and describes what differs, or returns
// an empty string. "%2$d von %1$s" matches "%s of %d" because argument 1 is a string and argument
// 2 an integer on both sides, although the order in the text is turned round.
TEST(Placeholders, ComparisonByArgumentNotByOrder) {
    struct Row {
        const char *name;
        std::u16string reference, translation;
        TextFormat format;
        std::string differs;  // "" when the translation is right
    };
    using F = TextFormat;
    // Without positions the order is the numbering, so "%d von %s" gets both arguments wrong and
    // both are reported. A length modifier is part of the type: %ld against %d is a difference.
    // Printf arguments count from 1 and brace fields from 0, so dropping {1} is reported as
    // "argument 1". Strftime texts are not compared, since another language may well want other
    // date parts.
    const Row rows[] = {
        {"same order", u"%s of %d", u"%s von %d", F::Printf, ""},
        {"reordered by position", u"%s of %d", u"%2$d von %1$s", F::Printf, ""},
        {"positional both sides", u"%2$s %1$s", u"%1$s %2$s", F::Printf, ""},
        {"i and d are one kind", u"%d files", u"%i Dateien", F::Printf, ""},
        {"swapped without positions", u"%s of %d", u"%d von %s", F::Printf,
         "argument 1 (%s) is taken as %d here; argument 2 (%d) is taken as %s here"},
        {"dropped", u"%s: %d", u"%s", F::Printf, "argument 2 (%d) is missing"},
        {"added", u"%s", u"%s %s", F::Printf, "argument 2 (%s) is not in the reference"},
        {"length modifier differs", u"%ld", u"%d", F::Printf, "argument 1 (%ld) is taken as %d here"},
        {"translation mixes", u"%s %d", u"%2$d %s", F::Printf,
         "the translation mixes numbered and unnumbered arguments (%2$d, %s)"},
        {"python names in any order", u"%(n)d in %(dir)s", u"%(dir)s: %(n)d", F::Python, ""},
        {"python name renamed", u"%(n)d in %(dir)s", u"%(n)d in %(ordner)s", F::Python,
         "%(dir)s is missing; %(ordner)s is not in the reference"},
        {"brace reordered", u"{0} of {1}", u"{1} von {0}", F::Brace, ""},
        {"brace dropped", u"{0} of {1}", u"{0}", F::Brace, "argument 1 ({1}) is missing"},
        {"brace renamed", u"Hi {name}", u"Hallo {nom}", F::Brace, "{name} is missing; {nom} is not in the reference"},
        {"brace spec may change", u"{0:N2}", u"{0:N3}", F::Brace, ""},
        {"numbered reordered", u"%1 of %2", u"%2 / %1", F::Numbered, ""},
        {"numbered dropped", u"%1 of %2", u"%1", F::Numbered, "%2 is missing"},
        {"strftime not compared", u"%I:%M %p", u"%H:%M", F::Strftime, ""},
        {"none not compared", u"Invalid %-encoding", u"Ung\u00FCltige %-Kodierung", F::None, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ComparePlaceholders(r.reference, r.translation, r.format), r.differs);
    }
}

// Format names must survive the way out and back, because a source table stores them as text.
// Parsing is exact: capitals are refused, and so is the "c" of the PO flag. PoFormatFlag returns a
// null pointer for formats with no PO flag here, strftime and numbered, so a caller has to test it
// before use.
TEST(Placeholders, FormatNamesAndFlags) {
    for (TextFormat f : {TextFormat::None, TextFormat::Printf, TextFormat::Python, TextFormat::Brace,
                         TextFormat::Strftime, TextFormat::Numbered}) {
        ASSERT_TRUE(ParseFormatName(FormatName(f)).has_value()) << FormatName(f);
        EXPECT_EQ(*ParseFormatName(FormatName(f)), f);
    }
    EXPECT_FALSE(ParseFormatName("Printf").has_value());
    EXPECT_FALSE(ParseFormatName("c").has_value());
    EXPECT_STREQ(PoFormatFlag(TextFormat::Printf), "c-format");
    EXPECT_STREQ(PoFormatFlag(TextFormat::Python), "python-format");
    EXPECT_STREQ(PoFormatFlag(TextFormat::Brace), "python-brace-format");
    EXPECT_EQ(PoFormatFlag(TextFormat::Strftime), nullptr);
    EXPECT_EQ(PoFormatFlag(TextFormat::Numbered), nullptr);
}

TEST(TextMarks, AcceleratorsAndBlanks) {
    struct Row {
        std::u16string text;
        size_t accelerators;
    };
    // An '&' counts when it marks the character after it. A doubled one stands for itself, and one
    // before a blank or at the end of the text marks nothing. "&amp" with no semicolon is no
    // character reference and therefore counts, while "&amp;&Close" has one reference and one
    // accelerator.
    const Row rows[] = {
        {u"&File", 1},
        {u"Tom && Jerry", 0},
        {u"Tom & Jerry", 0},
        {u"\u30D5\u30A1\u30A4\u30EB(&F)", 1},
        {u"end&", 0},
        // Character references are no accelerators, an '&' before them or
        // after is.
        {u"Save &amp; close", 0},
        {u"&lt;b&gt; &#39; &#x2026; &nbsp;", 0},
        {u"&Save &amp; close", 1},
        {u"&amp;&Close", 1},
        {u"&amp without semicolon", 1},
        {u"&#; &#x; &;", 3},  // no references: each '&' marks the character after it
    };
    for (const Row &r : rows) EXPECT_EQ(MarksOf(r.text).accelerators, r.accelerators) << mlgw::Utf16ToUtf8(r.text);
    // The second argument is the index of the '&' to test. The result is the length of the
    // reference including '&' and ';', so 5 for "&amp;", and 0 when no complete reference starts
    // there.
    EXPECT_EQ(EntityLength(u"a &amp; b", 2), 5u);
    EXPECT_EQ(EntityLength(u"&#x1F600;", 0), 9u);
    EXPECT_EQ(EntityLength(u"&File", 0), 0u);
    // The CR is dropped from the trailing blanks: "\r\n\n" is reported as two line feeds, so texts
    // that differ only in CRLF against LF have equal marks.
    TextMarks m = MarksOf(u" \tName:\r\n\n");
    EXPECT_EQ(m.leading, u" \t");
    EXPECT_EQ(m.trailing, u"\n\n");
    EXPECT_EQ(DescribeBlanks(m.trailing), "\"\\n\\n\"");
    // A text made of blanks alone counts as leading blanks, so there is a defined answer when no
    // other character separates the two ends.
    EXPECT_EQ(MarksOf(u"   ").leading, u"   ");
}

// Pseudo text swaps letters for accented ones, adds '~' for length and puts brackets around the
// result, while whatever a program depends on stays as it is. Blanks at the ends stay outside the
// brackets, and the letter after an accelerator keeps its plain form: "&Save" keeps its "S" and
// changes the rest.
TEST(Pseudo, KeepsMarksAndLengthens) {
    EXPECT_EQ(PseudoText(u"Open"), u"[\u00D3\u01A5\u00E9\u00F1~~]");
    EXPECT_EQ(PseudoText(u""), u"[]");
    EXPECT_EQ(PseudoText(u"  &Save %s\n"), u"  [&S\u00E1\u1E7D\u00E9 %s~~]\n");
    EXPECT_EQ(PseudoText(u"100%% %1 &&x"), u"[100%% %1 &&\u1E8B~~~]");
    const std::u16string text = u"File %s not found. %d of %2$s & &Retry";
    const std::u16string pseudo = PseudoText(text);
    // The sample mixes numbered and unnumbered arguments on purpose. ShowScan includes the problem
    // text, so the pseudo text must keep even that mistake, with the same arguments in the same
    // order.
    EXPECT_EQ(ShowScan(text, TextFormat::Printf), ShowScan(pseudo, TextFormat::Printf));
    EXPECT_EQ(MarksOf(text).accelerators, MarksOf(pseudo).accelerators);
    // Asks for at least a third more length, in whole numbers to avoid rounding: "Open" has 4
    // units and its pseudo text 8, and 8 * 3 is not less than 4 * 4.
    EXPECT_GE(pseudo.size() * 3, text.size() * 4);
    // Placeholders of the other formats and character references stay whole.
    EXPECT_EQ(PseudoText(u"{name} %(n)d %Y &amp;"), u"[{name} %(n)d %Y &amp;~~~]");
}

TEST(SourceTable, ColumnsMapToPositions) {
    IniConfig ini = ParseIni("[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\n"
                             "ACP=1252\n[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n");
    // Columns in any order, by name or by position.
    TextTable t = ReadCsvSource("id,aux,1,English\n5,2,Ja,Yes\n", "s.csv", &ini);
    // The CSV puts position 1 before position 0. The table must follow the INI order all the same,
    // so the column "1" with "Ja" lands in Deutsch and the column "English" with "Yes" at position
    // 0.
    ASSERT_EQ(t.languages.size(), 2u);
    EXPECT_EQ(t.languages[0].name, "English");
    EXPECT_EQ(t.languages[1].name, "Deutsch");
    EXPECT_EQ(t.languages[0].texts.at(5).text, u"Yes");
    EXPECT_EQ(t.languages[1].texts.at(5).text, u"Ja");
    EXPECT_EQ(t.languages[1].texts.at(5).aux, 2);
    // Without an INI file: numbers are positions, names take their column's.
    TextTable u = ReadCsvSource("id,aux,1,0\n5,,b,a\n", "s.csv", nullptr);
    // Again the columns are reversed, this time placed by their numbers alone. The aux cell is
    // empty, which reads as 0 and is no error.
    EXPECT_EQ(u.languages[0].texts.at(5).text, u"a");
    EXPECT_EQ(u.languages[0].texts.at(5).aux, 0);
    EXPECT_THROW(ReadCsvSource("id,aux,2\n", "s.csv", nullptr), ToolError);  // no position 0 or 1
}

// A Diagnostics whose lines are kept for the test.
struct Collected {
    std::vector<std::string> lines;
    // The sink captures `this`, so a Collected must stay where it was built: a copy would go on
    // writing to the lines of the object it was copied from. `lines` is declared first because
    // members are built in order and destroyed in reverse, so it exists for as long as
    // `diagnostics` does.
    Diagnostics diagnostics{[this](const std::string &line) { lines.push_back(line); }};
};

TEST(SourceTable, OptionalColumnsRoundTripByteForByte) {
    // Written in the writer's own canonical form, with CRLF ends and quotes only where needed, or
    // the byte comparison below could not hold. The cells to watch are in Deutsch:from: text 3 has
    // "", meaning made from an unknown earlier text, text 4 has nothing, meaning no record, and
    // text 5 has a record though its translation is empty.
    const std::string csv = "id,aux,key,note,format,English,Deutsch,Deutsch:from,Fran\xC3\xA7" "ais\r\n"
                            "1,0,menu.file,\"Menu, top level\",,&File,&Datei,&File,&Fichier\r\n"
                            "2,0,,,printf,%d files,%d Dateien,%d file,\r\n"
                            "3,0,,,,Reconnect,Neu verbinden,\"\",Reconnecter\r\n"
                            "4,0,,only a note,,,,,\r\n"
                            "5,0,,,,Quit,,Quit,\r\n";
    const TextTable t = ReadCsvSource(csv, "s.csv", nullptr);
    ASSERT_EQ(t.languages.size(), 3u);
    EXPECT_TRUE(t.hasKeys && t.hasNotes && t.hasFormats);
    // A language is tracked when it has a ":from" column. Deutsch has one; the third language has
    // not, and that must be remembered so that writing does not add the column.
    EXPECT_TRUE(t.languages[1].tracked);
    EXPECT_FALSE(t.languages[2].tracked);
    ASSERT_NE(InfoOf(t, 1), nullptr);
    EXPECT_EQ(InfoOf(t, 1)->key, std::optional<std::string>("menu.file"));
    EXPECT_EQ(InfoOf(t, 1)->note, std::optional<std::string>("Menu, top level"));
    EXPECT_EQ(InfoOf(t, 2)->format, std::optional<TextFormat>(TextFormat::Printf));
    EXPECT_EQ(InfoOf(t, 4)->note, std::optional<std::string>("only a note"));
    // Text 5 has no key, note or format, so it gets no info entry, and InfoOf returns a null
    // pointer that callers must expect.
    EXPECT_EQ(InfoOf(t, 5), nullptr);
    EXPECT_EQ(t.languages[1].madeFrom.at(2), u"%d file");
    EXPECT_EQ(t.languages[1].madeFrom.at(3), u"");  // an earlier text that is not known
    EXPECT_EQ(t.languages[1].madeFrom.at(5), u"Quit");  // a record without a translation is kept
    Collected c;
    EXPECT_EQ(WriteCsvSource(t, c.diagnostics), csv);
    EXPECT_TRUE(c.lines.empty());
}

TEST(SourceTable, OptionalColumnErrorsNameTheLine) {
    struct Row {
        const char *name;
        std::string csv;
        size_t line;
        const char *phrase;
    };
    const std::string h = "id,aux,key,note,format,0,1,1:from\n";
    const Row rows[] = {
        {"key twice", h + "1,0,k,,,a,,\n2,0,x,,,b,,\n3,0,k,,,c,,\n", 4, "key \"k\" of text 3 is also that of text 1 (line 2)"},
        {"key a bare number", h + "1,0,42,,,a,,\n", 2, "a bare number"},
        {"key empty", h + "1,0,\"\",,,a,,\n", 2, "key \"\" is empty"},
        {"key on two lines", h + "1,0,\"a\nb\",,,a,,\n", 2, "not on one line"},
        {"unknown format", h + "1,0,,,c-format,a,,\n", 2, "format \"c-format\" is none of"},
        {"format in capitals", h + "1,0,,,Printf,a,,\n", 2, "format \"Printf\""},
        {"two note columns", "id,aux,note,Note,0\n", 1, "two \"note\" columns"},
        {"from of no language", "id,aux,0,1,2:from\n", 1, "column \"2:from\" names no language column \"2\""},
        {"from of the reference", "id,aux,0,1,0:from\n", 1, "position 0 is the reference"},
        {"two from columns", "id,aux,0,1,1:from,1:from\n", 1, "two columns \"1:from\""},
        {"note given twice for a number", h + "1,0,,a,,x,,\n1,0,,b,,,y,\n", 3, "text 1 has a note on line 2 already"},
        {"a from text not UTF-8", h + "1,0,,,,a,b,\xC3(\n", 2, "text 1 in column \"1:from\": invalid UTF-8"},
        {"a zero byte in a note", h + std::string("1,0,,a\0b,,a,,\n", 14), 2, "the note holds a zero byte"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        try {
            ReadCsvSource(r.csv, "s.csv", nullptr);
            ADD_FAILURE() << "no error";
        } catch (const ToolError &e) {
            EXPECT_EQ(e.file, "s.csv");
            EXPECT_EQ(e.line, r.line);
            EXPECT_NE(std::string(e.what()).find(r.phrase), std::string::npos) << e.what();
        }
    }
}

TEST(SourceTable, SpreadsheetSavesAreNamedByTheirCause) {
    // Widens ASCII text to UTF-16 by adding a zero byte after each character, or before it for
    // big-endian. It works for ASCII only. The zero is written as std::string(1, '\0') because the
    // literal "\0" would convert to an empty string.
    auto wide = [](const std::string &bom, const std::string &text, bool bigEndian) {
        std::string out = bom;
        for (char c : text) out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        return out;
    };
    struct Row {
        const char *name;
        std::string bytes;
        size_t line;
        const char *phrase;
    };
    const Row rows[] = {
        {"semicolons", "id;aux;0\n1;0;\"a;b\"\n", 1, "separated by semicolons, not commas"},
        {"semicolons after a BOM", "\xEF\xBB\xBFid;aux;0\r\n", 1, "separated by semicolons"},
        {"tabs", "id\taux\t0\n", 1, "separated by tabs"},
        {"UTF-16LE with BOM", wide("\xFF\xFE", "id,aux,0\n", false), 0, "UTF-16LE (it starts with the byte order mark FF FE)"},
        {"UTF-16BE with BOM", wide("\xFE\xFF", "id,aux,0\n", true), 0, "UTF-16BE (it starts with the byte order mark FE FF)"},
        {"UTF-16LE without BOM", wide("", "id,aux,0\n", false), 0, "UTF-16LE (every other byte is zero)"},
        {"UTF-32LE", std::string("\xFF\xFE\0\0i\0\0\0", 8), 0, "UTF-32LE"},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBFid,aux,0\n", 1, "two byte order marks"},
        {"Windows-1252 header", "id,aux,Fran\xE7" "ais\n", 1, "the header row: invalid UTF-8 at byte 4 (the file seems to "
                                                             "be in a Windows code page"},
        {"Windows-1252 text", "id,aux,0\n1,0,Gr\xF6\xDF" "e\n", 2, "invalid UTF-8 at byte 2 (the file seems"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        try {
            ReadCsvSource(r.bytes, "s.csv", nullptr);
            ADD_FAILURE() << "no error";
        } catch (const ToolError &e) {
            EXPECT_EQ(e.line, r.line);
            EXPECT_NE(std::string(e.what()).find(r.phrase), std::string::npos) << e.what();
        }
    }
    // What check takes for a source, and what for an MLG file however broken.
    EXPECT_TRUE(LooksLikeCsvSource("id,aux,0\r\n"));
    // The test is loose about what a spreadsheet may change, such as a byte order mark, quotes,
    // capitals or semicolons, so that such a file is still read as a source and gets the message
    // that names its cause. "identity" below shows that "id" must be the whole first cell.
    EXPECT_TRUE(LooksLikeCsvSource("\xEF\xBB\xBF\"ID\";aux"));
    EXPECT_TRUE(LooksLikeCsvSource(wide("\xFF\xFE", "id", false)));
    EXPECT_FALSE(LooksLikeCsvSource("QV\0\0"));
    EXPECT_FALSE(LooksLikeCsvSource("qv"));
    EXPECT_FALSE(LooksLikeCsvSource("identity"));
    EXPECT_FALSE(LooksLikeCsvSource(""));
}

// StatusOf compares the recorded text a translation was made from with the present reference text.
// Equal, or no record at all, means current; different means stale. An empty record is stale too,
// but with no previous text to show.
TEST(TranslationState, StaleMissingAndTheShareTranslated) {
    const TextTable t = ReadCsvSource("id,aux,format,0,1,1:from,2\n"
                                      "1,0,,One,Eins,One,Un\n"        // current
                                      "2,0,,Two,Zwei,Tow,\n"          // stale: the English was mended
                                      "3,0,,Three,Drei,\"\",Trois\n"  // stale, earlier text unknown
                                      "4,0,,Four,Vier,,Quatre\n"      // no record: current
                                      "5,0,none,%d%%,%d%%,,\n"        // missing in 2
                                      "9,0,,,Neun,Nine,\n",           // not in the reference
                                      "s.csv", nullptr);
    struct Row {
        size_t position;
        uint16_t number;
        TranslationState state;
        const char16_t *previous;
    };
    using S = TranslationState;
    // Cases beyond the plain ones: the reference itself is current, a text the reference lacks (9)
    // is current in the language that has it, and a number found nowhere in the table (7) is
    // missing.
    const Row rows[] = {
        {1, 1, S::Current, nullptr}, {1, 2, S::Stale, u"Tow"}, {1, 3, S::Stale, nullptr}, {1, 4, S::Current, nullptr},
        {2, 5, S::Missing, nullptr}, {1, 9, S::Current, nullptr}, {0, 2, S::Current, nullptr}, {1, 7, S::Missing, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.position) + " " + std::to_string(r.number));
        const TranslationStatus s = StatusOf(t, r.position, r.number);
        EXPECT_EQ(s.state, r.state);
        EXPECT_EQ(s.previous ? std::u16string(*s.previous) : std::u16string(u"-"),
                  r.previous ? std::u16string(r.previous) : std::u16string(u"-"));
    }
    // Deutsch has six texts, one of them extra, for five reference texts; none is missing and two
    // are stale, so 3 of 5 count as translated. The other language reaches the same 3 of 5 by
    // lacking texts 2 and 5. The extra text must not raise the share, which is why the divisor is
    // the reference count.
    const LanguageStats de = StatsOf(t, 1), fr = StatsOf(t, 2);
    EXPECT_EQ(de.texts, 6u);
    EXPECT_EQ(de.reference, 5u);
    EXPECT_EQ(de.missing, 0u);
    EXPECT_EQ(de.stale, 2u);
    EXPECT_EQ(de.extra, 1u);
    EXPECT_TRUE(de.tracked);
    EXPECT_DOUBLE_EQ(de.TranslatedShare(), 3.0 / 5.0);
    EXPECT_EQ(fr.missing, 2u);
    EXPECT_FALSE(fr.tracked);
    EXPECT_DOUBLE_EQ(fr.TranslatedShare(), 3.0 / 5.0);
    // The declared format wins over what the text looks like.
    EXPECT_EQ(FormatOfText(t, 5).format, TextFormat::None);
    EXPECT_TRUE(FormatOfText(t, 5).declared);
    EXPECT_EQ(DescribeFormat(FormatOfText(t, 1)), "none, assumed");
}

// A unit for the table of import cases: "ctxt|source|target" with flags.
IncomingUnit Unit(size_t line, const std::string &source, const std::string &target,
                  std::optional<std::string> context = std::nullopt) {
    IncomingUnit u;
    u.line = line;
    u.context = std::move(context);
    u.source = source;
    u.target = target;
    return u;
}

// Checks which texts an import fills, and what it records about their state and says in its
// report. The source is built for the hard cases: two texts read "May" and one of them has a key,
// two read "Open" with nothing to tell them apart, and "Save" is translated already but has no
// record.
TEST(Exchange, ImportMatchesByNumberKeyAndText) {
    const std::string source = "id,aux,key,0,1\n1,0,,May,\n2,0,month.short,May,\n3,0,,Open,\n4,0,,Open,\n"
                               "5,0,,Quit,\n6,0,,Save,Sichern\n";
    auto fuzzy = [](IncomingUnit u, std::optional<std::string> previous) {
        u.fuzzy = true;
        u.previousSource = std::move(previous);
        return u;
    };
    auto numbered = [](IncomingUnit u, uint16_t n) {
        u.number = n;
        return u;
    };
    auto plural = [](IncomingUnit u) {
        u.plural = true;
        return u;
    };
    struct Row {
        const char *name;
        std::vector<IncomingUnit> units;
        bool keepStates, useFuzzy;
        // Shows a text together with its record, because an import changes both. "6:Speichern:"
        // with nothing after the last colon is an empty record, stale with the earlier text
        // unknown, whereas "6:Sichern:-" has no record.
        std::string result;  // rows 1..6 of the source afterwards: "number:text:madeFrom" ('-' for none)
        std::string report;  // DescribeImport
    };
    // In the first row the context "month.short" matches the key and takes text 2, which leaves
    // text 1 for the entry without context. In the fuzzy row, "Quit" records its earlier text
    // "Exit". For "Save" the earlier text equals the present one; recording that would make the
    // translation look current, so the record is left empty. A number finds its text even if the
    // English has changed: "Exit" for number 5 is taken and counted as stale.
    const Row rows[] = {
        {"a key, then the text left", {Unit(10, "May", "Mai.", "month.short"), Unit(11, "May", "Mai")}, true, false,
         "1:Mai:May 2:Mai.:May 3:- 4:- 5:- 6:Sichern:-",
         "2 of 2 entries taken (2 texts); 3 texts have no translation"},
        {"one entry, two texts of its English", {Unit(10, "Open", "Offen")}, true, false,
         "1:- 2:- 3:Offen:Open 4:Offen:Open 5:- 6:Sichern:-",
         "1 of 1 entry taken (2 texts); 3 texts have no translation"},
        {"two entries that differ for two texts", {Unit(10, "Open", "Offen", "state"), Unit(11, "Open", "\xC3\x96" "ffnen", "menu")},
         true, false, "1:- 2:- 3:- 4:- 5:- 6:Sichern:-",
         "0 of 2 entries taken (0 texts), 2 ambiguous; 5 texts have no translation"},
        {"two entries that agree", {Unit(10, "Open", "Offen", "a"), Unit(11, "Open", "Offen", "b")}, true, false,
         "1:- 2:- 3:Offen:Open 4:Offen:Open 5:- 6:Sichern:-",
         "2 of 2 entries taken (2 texts); 3 texts have no translation"},
        {"a finished entry before a fuzzy one", {fuzzy(Unit(10, "Quit", "Ende?", "x"), std::nullopt), Unit(11, "Quit", "Beenden")},
         true, false, "1:- 2:- 3:- 4:- 5:Beenden:Quit 6:Sichern:-",
         "1 of 2 entries taken (1 text); 4 texts have no translation"},
        {"fuzzy kept stale, with and without its earlier text",
         {fuzzy(Unit(10, "Quit", "Beenden"), std::string("Exit")), fuzzy(Unit(11, "Save", "Speichern"), std::string("Save"))},
         true, false, "1:- 2:- 3:- 4:- 5:Beenden:Exit 6:Speichern:",
         "2 of 2 entries taken (2 texts, 2 of them stale); 4 texts have no translation"},
        {"fuzzy taken as finished", {fuzzy(Unit(10, "Quit", "Beenden"), std::string("Exit"))}, true, true,
         "1:- 2:- 3:- 4:- 5:Beenden:Quit 6:Sichern:-", "1 of 1 entry taken (1 text); 4 texts have no translation"},
        {"no states: fuzzy left out, records dropped", {fuzzy(Unit(10, "Quit", "Beenden"), std::nullopt), Unit(11, "Save", "Speichern")},
         false, false, "1:- 2:- 3:- 4:- 5:- 6:Speichern:-",
         "1 of 2 entries taken (1 text), 1 fuzzy left out; 5 texts have no translation"},
        {"a number before its text", {numbered(Unit(10, "Quit", "Beenden"), 5), numbered(Unit(11, "May", "Mai"), 1)}, true,
         false, "1:Mai:May 2:- 3:- 4:- 5:Beenden:Quit 6:Sichern:-",
         "2 of 2 entries taken (2 texts); 3 texts have no translation"},
        {"made from an older English text", {numbered(Unit(10, "Exit", "Beenden"), 5), numbered(Unit(11, "May", "Mai"), 1)},
         true, false, "1:Mai:May 2:- 3:- 4:- 5:Beenden:Exit 6:Sichern:-",
         "2 of 2 entries taken (2 texts, 1 of them stale); 3 texts have no translation"},
        {"untranslated, unmatched and plural",
         {Unit(10, "Quit", ""), Unit(11, "Help", "Hilfe"), plural(Unit(12, "%d file", "")), Unit(13, "Save", "Speichern")}, true,
         false, "1:- 2:- 3:- 4:- 5:- 6:Speichern:Save",
         "1 of 4 entries taken (1 text), 1 untranslated, 1 matching no text, 1 with plural forms; 5 texts have no "
         "translation"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Read afresh for each row, since ImportUnits changes the table in place and a later row
        // would otherwise start from the results of an earlier one.
        TextTable t = ReadCsvSource(source, "s.csv", nullptr);
        ImportSettings settings;
        settings.position = 1;
        settings.keepStates = r.keepStates;
        settings.useFuzzy = r.useFuzzy;
        Collected c;
        const ImportReport report = ImportUnits(t, r.units, settings, "in.po", c.diagnostics);
        std::string result;
        for (uint16_t n = 1; n <= 6; ++n) {
            auto text = t.languages[1].texts.find(n);
            auto from = t.languages[1].madeFrom.find(n);
            result += (n > 1 ? " " : "") + std::to_string(n) + ":" +
                      (text == t.languages[1].texts.end() ? "-" : mlgw::Utf16ToUtf8(text->second.text)) +
                      (text == t.languages[1].texts.end() ? ""
                       : from == t.languages[1].madeFrom.end() ? ":-"
                                                               : ":" + mlgw::Utf16ToUtf8(from->second));
        }
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(DescribeImport(report), r.report);
    }
}

// A context-less entry fits both "Open" texts; whether it may fill both
// depends on what the language holds already.
TEST(Exchange, OneEntryFillsSeveralTextsOnlyWhereTheyAreNotKeptApart) {
    struct Row {
        const char *name;
        std::string translations;  // of texts 3 and 4 before
        std::string after;
        size_t ambiguous;
    };
    // In "kept apart" the two texts have different translations already, so somebody distinguishes
    // them, and one entry without context must not make them alike. Both stay as they were and the
    // entry is ambiguous. Where the two are empty, alike or only one is filled, nothing is lost by
    // giving both the new text.
    const Row rows[] = {
        {"both empty", ",", "Offen Offen", 0},
        {"one translated", "Auf,", "Offen Offen", 0},
        {"both alike", "Auf,Auf", "Offen Offen", 0},
        {"kept apart", "\xC3\x96" "ffnen,Offen", "\xC3\x96" "ffnen Offen", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const size_t comma = r.translations.find(',');
        TextTable t = ReadCsvSource("id,aux,0,1\n3,0,Open," + r.translations.substr(0, comma) + "\n4,0,Open," +
                                        r.translations.substr(comma + 1) + "\n",
                                    "s.csv", nullptr);
        ImportSettings settings;
        settings.position = 1;
        Collected c;
        const ImportReport report = ImportUnits(t, {Unit(7, "Open", "Offen")}, settings, "in.po", c.diagnostics);
        EXPECT_EQ(mlgw::Utf16ToUtf8(t.languages[1].texts.at(3).text) + " " +
                      mlgw::Utf16ToUtf8(t.languages[1].texts.at(4).text),
                  r.after);
        EXPECT_EQ(report.ambiguous, r.ambiguous);
        // An ambiguous entry yields one warning line, and an import without one says nothing, so
        // the two counts are equal in every row.
        EXPECT_EQ(c.lines.size(), r.ambiguous);
    }
}

// Guards against importing a file that belongs to another table, or one whose numbers have
// shifted. A refusal must come before the first change and the first warning, so the caller is
// left with the table as it was and a single error.
TEST(Exchange, ImportRefusesWhatIsNoTranslationOfTheTable) {
    const std::string source = "id,aux,0,1\n1,0,One,\n2,0,Two,\n3,0,Three,\n";
    auto numbered = [](uint16_t n, const std::string &sourceText, size_t line) {
        IncomingUnit u = Unit(line, sourceText, "x");
        u.number = n;
        return u;
    };
    auto plural = [](IncomingUnit u) {
        u.plural = true;
        return u;
    };
    struct Row {
        const char *name;
        std::vector<IncomingUnit> units;
        size_t line;
        const char *phrase;  // nullptr: taken
    };
    // Numbered entries must mostly agree with the reference. One match in three is refused, one in
    // two is enough. The plural entry has no number and is not part of that count, hence "1 of 3"
    // for four entries. A repeated number is reported at its second line and names both. An empty
    // file asks for nothing and is accepted, unlike one whose entries all fail to match.
    const Row rows[] = {
        {"a number twice", {numbered(1, "One", 5), numbered(1, "Two", 9)}, 9, "text 1 appears twice: on line 5 and on line 9"},
        {"most numbers carry other texts",
         {numbered(1, "Eins", 5), numbered(2, "Two", 9), numbered(3, "Drei", 13), plural(Unit(17, "%d", "x"))}, 0,
         "only 1 of 3 entries carry the reference text"},
        {"numbers the table lacks", {numbered(7, "One", 5), numbered(8, "Two", 9)}, 0, "only 0 of 2 entries"},
        {"half of them is enough", {numbered(1, "One", 5), numbered(2, "Zwei", 9)}, 0, nullptr},
        {"nothing matches", {Unit(5, "Uno", "Eins"), Unit(9, "Dos", "Zwei")}, 0, "no entry matches a text"},
        {"an empty file", {}, 0, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TextTable t = ReadCsvSource(source, "s.csv", nullptr);
        const TextTable before = t;
        ImportSettings settings;
        settings.position = 1;
        Collected c;
        try {
            ImportUnits(t, r.units, settings, "in.po", c.diagnostics);
            EXPECT_EQ(r.phrase, nullptr) << "taken";
        } catch (const ToolError &e) {
            // An ASSERT that prints the message: a row expected to succeed has no phrase, and the
            // search below must not run with a null pointer.
            ASSERT_NE(r.phrase, nullptr) << e.what();
            EXPECT_EQ(e.file, "in.po");
            EXPECT_EQ(e.line, r.line);
            EXPECT_NE(std::string(e.what()).find(r.phrase), std::string::npos) << e.what();
            EXPECT_TRUE(t.languages[1].texts.empty());  // nothing changed
            EXPECT_TRUE(c.lines.empty()) << c.lines.front();  // the error alone: no warning before it
        }
    }
}

TEST(Po, EntryLinesFollowTheFile) {
    const std::string po = "# comment\n"
                           "msgid \"\"\n"                 // 2: the header
                           "msgstr \"x\"\n"
                           "\n"
                           "#. note\n"
                           "#| msgctxt \"old\"\n"
                           "#| msgid \"old\"\n"
                           "msgctxt \"c\"\n"              // 8
                           "msgid \"a\"\n"
                           "msgstr \"b\"\n"
                           "\n"
                           "msgid\t\"p\"\r\n"             // 12, after a tab, CRLF
                           "msgid_plural \"ps\"\r\n"
                           "msgstr[0] \"\"\r\n"
                           "\n"
                           "#~ msgctxt \"o\"\n"           // 16: obsolete
                           "#~ msgid \"o\"\n"
                           "#~ msgstr \"o\"\n"
                           "#~| msgid \"older\"\n"
                           "#~ msgid \"q\"\n"             // 20
                           "\"msgid inside a string\"\n";
    EXPECT_EQ(PoEntryLines(po), (std::vector<size_t>{2, 8, 12, 16, 20}));
}

// The prefix depends on what is known: file and line, the file alone when the line is 0, or the
// tool's name when there is no file. A note has no severity word and is in neither count.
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
    // A record is written as aux, number, text. This file holds number 4 twice in its one block,
    // which is what makes the dump warn; clean.mlg holds it once.
    qvrtest::WriteFile(twice, mlgw::WriteMlg({{{{0, 4, u"a"}, {0, 4, u"b"}}}}));
    qvrtest::WriteFile(clean, mlgw::WriteMlg({{{{0, 4, u"a"}}}}));

    Collected first;
    DumpOptions dump;
    dump.file = twice;
    dump.output = dir.Path("twice.csv");
    // The dump does its work but warns, and the warning alone makes the status 1.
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
    // The status is 1 because the text does not exist, not because of a warning: the message is a
    // note, and the count below stays at 0. The clean dump before it wrote to the same
    // diagnostics, so the single expected line also shows that the dump was silent.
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
    // Members come out in the order they were added, not sorted by name. A container directly
    // under the top level is spread over lines, deeper ones stay on one line, and an empty one is
    // "[]" at any rate.
    Json nested;
    nested["list"] = Json::array({Json::object({{"a", 1}, {"b", Json::array({1, 2})}}), "x"});
    nested["empty"] = Json::array();
    nested["none"] = Json();
    Json texts;
    // Byte E9 is not valid UTF-8 on its own. It must come out as the replacement character U+FFFD
    // (EF BF BD) and not make the output fail, because texts read from files can hold such bytes.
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
        // The expected text was written by hand, so the library's parser confirms independently
        // that the layout is valid JSON.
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
        // The directory does not exist, so libgettextpo fails to open the file and makes a fatal
        // report. The error has to name the path, which is how a user learns what went wrong.
        WritePoFile(file, dir.Path("missing/dir/x.po"), c.diagnostics);
        ADD_FAILURE() << "no error";
    } catch (const ToolError &e) {
        EXPECT_NE(std::string(e.what()).find("missing/dir/x.po"), std::string::npos) << e.what();
    }
    // Uses the same PoFile again. The write cut short above must have left both the object and the
    // error handling usable, and reading the result back covers the other direction.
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
    // Lengths run from 300 to 2299 characters and change from record to record, so that record
    // edges fall at many different offsets. Each block repeats a letter of its own, 'a', 'b' or
    // 'c', and a text taken from the wrong block would show at once.
    for (uint16_t n = 0; n < 900; ++n)
        for (size_t p = 0; p < blocks.size(); ++p)
            blocks[p].records.push_back({0, n, std::u16string(300 + (n * 7 + p) % 2000, static_cast<char16_t>(u'a' + p))});
    const std::vector<uint8_t> bytes = mlgw::WriteMlg(blocks);
    ASSERT_GT(bytes.size(), size_t{3} << 20);
    qvrtest::WriteFile(dir.Path("big.mlg"), bytes);

    MlgFile file(dir.Path("big.mlg"));
    EXPECT_EQ(file.Size(), bytes.size());
    EXPECT_FALSE(file.TooLarge());
    // The pieces cover the start, the last byte, six bytes across the 1 MiB mark, reads of 1 MiB
    // and 3 MiB at aligned and odd offsets, an empty read and the whole file. The size of a piece
    // must not matter to the caller.
    const std::pair<uint64_t, size_t> pieces[] = {
        {0, 8}, {bytes.size() - 1, 1}, {(1u << 20) - 3, 6}, {5, 3u << 20}, {1u << 20, 1u << 20}, {17, 0}, {0, bytes.size()}};
    for (const auto &piece : pieces) {
        SCOPED_TRACE(std::to_string(piece.first) + "+" + std::to_string(piece.second));
        // Compared before the next Read is made, so the test does not rely on the returned bytes
        // staying in place after that.
        const uint8_t *got = file.Read(piece.first, piece.second);
        EXPECT_TRUE(std::equal(got, got + piece.second, bytes.begin() + static_cast<long>(piece.first)));
    }
    const mlgw::MlgImage fromFile = mlgw::ParseMlg(file), inMemory = mlgw::ParseMlg(bytes);
    ASSERT_TRUE(fromFile.faults.empty());
    ASSERT_EQ(fromFile.blocks.size(), inMemory.blocks.size());
    for (size_t p = 0; p < inMemory.blocks.size(); ++p) {
        // The sizes are asserted before the records are indexed, and the loop stops at the first
        // difference, since one shifted offset would otherwise print thousands of failures.
        ASSERT_EQ(fromFile.blocks[p].records.size(), inMemory.blocks[p].records.size());
        for (size_t i = 0; i < inMemory.blocks[p].records.size(); ++i)
            ASSERT_EQ(fromFile.blocks[p].records[i].text, inMemory.blocks[p].records[i].text) << p << " " << i;
    }

    // A file that gets shorter while it is read is an error, not a short read.
    MlgFile shrinking(dir.Path("big.mlg"));
    // The file has to be opened before it is cut to 100 bytes. Opened afterwards, it would simply
    // be a short file, and the read would test a bad offset instead of a change under way.
    ASSERT_EQ(truncate(dir.Path("big.mlg").c_str(), 100), 0);
    EXPECT_THROW(shrinking.Read(bytes.size() - 10, 10), ToolError);
}

}  // namespace
