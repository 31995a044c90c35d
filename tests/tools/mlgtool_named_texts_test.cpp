// The programmer's side of mlgtool: named texts (header), fallback (build
// --fill-missing and what stats, check, dump and the exports make of filled
// texts), and the code against the catalog (scan). The commands run as a
// user runs them ($MLGTOOL; on Windows mlgtool.exe under Wine); the parts
// they share are called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "commands/header.h"
#include "commands/scan.h"
#include "diag.h"
#include "fallback.h"
#include "ini_file.h"
#include "mlg_reader.h"
#include "mlgtool_run.h"
#include "strings/mlg_format.h"
#include "text_table.h"

namespace {

using mlgtest::Result;
using qvrtest::ReadFile;

// The tool in the test's directory, so that messages name the files as a
// user in that directory gives them.
class MlgtoolTest : public mlgtest::MlgtoolTest {
  protected:
    Result RunInDir(const std::vector<std::string> &args) {
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::u8path(dir_.Root()));
        Result r = Run(args);
        std::filesystem::current_path(before);
        return r;
    }
};
using mlgtest::U;
using qvrtest::WriteFile;

// ---- header ------------------------------------------------------------------

const char kKeyed[] =
    "id,aux,key,English,Deutsch\n"
    "7,0,menu.file.open,Open,Öffnen\n"
    "2,0,IDS_SAVE,Save,Speichern\n"
    "3,0,,Close,Schließen\n"
    "40,0,größe,Size,Größe\n"
    "41,0,end*/of comment,End,Ende\n";

TEST_F(MlgtoolTest, HeaderWritesEachFormByNumberTheSameBytesEveryTime) {
    WriteFile(Path("app.csv"), kKeyed);
    ASSERT_EQ(Run({"header", Path("app.csv"), "-o", Path("app_texts.h")}).status, 0);
    EXPECT_EQ(ReadFile(Path("app_texts.h")),
              "/* The numbers of the keyed texts of app.csv, one constant per key.\n"
              "   Made by \"mlgtool header\": change the source and run it again instead of editing. */\n"
              "#ifndef QVRTEXTS_APP_TEXTS_H\n#define QVRTEXTS_APP_TEXTS_H\n\n"
              "#define IDS_SAVE 2\n"
              "#define menu_file_open 7 /* menu.file.open */\n"
              "#define gr_e 40 /* grU+00F6U+00DFe */\n"
              "#define end_of_comment 41 /* end* /of comment */\n"
              "\n#endif\n");
    ASSERT_EQ(Run({"header", Path("app.csv"), "-o", Path("e.h"), "--form", "enum", "--prefix", "T_"}).status, 0);
    const std::string e = ReadFile(Path("e.h"));
    EXPECT_NE(e.find("enum {\n    T_IDS_SAVE = 2, /* IDS_SAVE */\n    T_menu_file_open = 7, /* menu.file.open */\n"
                     "    T_gr_e = 40, /* grU+00F6U+00DFe */\n    T_end_of_comment = 41 /* end* /of comment */\n};\n"),
              std::string::npos)
        << e;
    ASSERT_EQ(Run({"header", Path("app.csv"), "-o", Path("c.hpp"), "--form", "constexpr", "--namespace", "app::ui",
                   "--guard", "APP_UI_TEXTS"})
                  .status,
              0);
    const std::string c = ReadFile(Path("c.hpp"));
    EXPECT_NE(c.find("#ifndef APP_UI_TEXTS\n#define APP_UI_TEXTS\n\nnamespace app {\nnamespace ui {\n"
                     "constexpr unsigned int IDS_SAVE = 2;\n"),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("}  /* namespace ui */\n}  /* namespace app */\n"), std::string::npos) << c;
    // The same source elsewhere gives the same bytes: the comment names the
    // source by its file name only.
    const std::string again = Path("again");
    std::filesystem::create_directories(std::filesystem::u8path(again));
    WriteFile(again + "/app.csv", kKeyed);
    ASSERT_EQ(Run({"header", again + "/app.csv", "-o", again + "/app_texts.h"}).status, 0);
    EXPECT_EQ(ReadFile(again + "/app_texts.h"), ReadFile(Path("app_texts.h")));
}

// A source without keys, or with an empty enum, still gives a header that
// compiles; every form compiles as C89 or C++11 with every warning an error.
// The compilers are Linux programs, which a Windows test program cannot run.
#ifndef _WIN32
TEST_F(MlgtoolTest, HeaderCompilesInEveryForm) {
    WriteFile(Path("app.csv"), kKeyed);
    WriteFile(Path("none.csv"), "id,aux,key,English\n1,0,,One\n");
    struct Case {
        const char *source, *form, *compiler, *standard;
    } cases[] = {
        {"app.csv", "define", "cc", "-std=c89"},   {"app.csv", "enum", "cc", "-std=c89"},
        {"app.csv", "constexpr", "c++", "-std=c++11"}, {"none.csv", "enum", "cc", "-std=c89"},
        {"none.csv", "constexpr", "c++", "-std=c++11"}, {"app.csv", "define", "c++", "-std=c++11"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.source) + " " + k.form);
        ASSERT_EQ(Run({"header", Path(k.source), "-o", Path("t.h"), "--form", k.form}).status, 0);
        const bool cxx = std::string(k.compiler) == "c++";
        WriteFile(Path(cxx ? "m.cpp" : "m.c"), "#include \"t.h\"\n#include \"t.h\"\nint main(void) { return 0; }\n");
        Result r = qvrtest::RunProgram(
            k.compiler, {k.standard, "-Wall", "-Wextra", "-pedantic", "-Werror", "-fsyntax-only",
                         Path(cxx ? "m.cpp" : "m.c")},
            capture_);
        EXPECT_EQ(r.status, 0) << r.err << ReadFile(Path("t.h"));
    }
}
#endif

TEST_F(MlgtoolTest, HeaderRefusesKeysThatGiveNoNameOrOneNameWithTheirLine) {
    struct Case {
        const char *rows, *expected;
    } cases[] = {
        {"1,0,9lives,x\n", "app.csv:2: error: key \"9lives\" of text 1 cannot become a name in the header: "
                           "\"9lives\" it does not start with a letter"},
        {"1,0,ok,x\n2,0,class,y\n", "app.csv:3: error: key \"class\" of text 2 cannot become a name in the header: "
                                    "\"class\" it is a keyword of C or C++"},
        {"1,0,a__b,x\n", "app.csv:2: error: key \"a__b\" of text 1 cannot become a name in the header: \"a__b\" it "
                         "holds \"__\" (such names belong to the compiler)"},
        {"1,0,.hidden,x\n", "app.csv:2: error: key \".hidden\" of text 1 cannot become a name in the header: "
                            "\"_hidden\" it starts with '_' (such names belong to the compiler)"},
        {"1,0,menu.open,x\n5,0,x,y\n9,0,menu_open,z\n",
         "app.csv:4: error: key \"menu_open\" of text 9 and key \"menu.open\" of text 1 (line 2) both become the name "
         "menu_open"},
        {"1,0,QVRTEXTS_OUT_H,x\n", "app.csv:2: error: key \"QVRTEXTS_OUT_H\" becomes QVRTEXTS_OUT_H, the include "
                                   "guard: give another with --guard"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        WriteFile(Path("app.csv"), std::string("id,aux,key,English\n") + c.rows);
        WriteFile(Path("out.h"), "old");
        Result r = RunInDir({"header", "app.csv", "-o", "out.h"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(c.expected) + "\n");
        EXPECT_EQ(ReadFile(Path("out.h")), "old") << "the old header is left as it was";
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"app.csv", "out.h"})) << "nothing left behind";
    // A prefix makes a key that starts with a digit a name.
    WriteFile(Path("app.csv"), "id,aux,key,English\n1,0,9lives,x\n");
    ASSERT_EQ(Run({"header", Path("app.csv"), "-o", Path("p.h"), "--prefix", "IDS_"}).status, 0);
    EXPECT_NE(ReadFile(Path("p.h")).find("#define IDS_9lives 1 /* 9lives */\n"), std::string::npos);
    // An MLG file has no keys, and bad options name what is wrong.
    EXPECT_EQ(Run({"header", Path("p.h"), "-o", Path("q.h")}).status, 2);
    EXPECT_EQ(Run({"header", Path("app.csv"), "-o", Path("q.h"), "--prefix", "9"}).status, 2);
    EXPECT_EQ(Run({"header", Path("app.csv"), "-o", Path("q.h"), "--form", "constexpr", "--namespace", "a::"}).status,
              2);
    EXPECT_FALSE(qvrtest::FileExists(Path("q.h")));
}

TEST_F(MlgtoolTest, CheckReportsKeysThatGiveOneName) {
    WriteFile(Path("app.csv"), "id,aux,key,English\n1,0,menu.open,Open\n2,0,menu open,Open\n3,0,menu-save,Save\n");
    Result r = Run({"check", Path("app.csv"), "--format", "json"});
    EXPECT_EQ(r.status, 1);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["diagnostics"].size(), 1u) << r.out;
    EXPECT_EQ(j["diagnostics"][0]["code"], "key-collision");
    EXPECT_EQ(j["diagnostics"][0]["line"], 3);
    EXPECT_EQ(j["diagnostics"][0]["number"], 2);
}

// ---- fallback ----------------------------------------------------------------

// An INI file as UTF-16LE with a byte order mark: the Windows profile API
// and the POSIX reader both read its names whole.
std::string Utf16Ini(const std::string &utf8) {
    std::string out = "\xFF\xFE";
    for (char16_t unit : U(utf8)) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

// English, Deutsch, Français (German first), Español (nothing), Português
// (Français, then Español: through Français's own filling).
const char kChainIni[] =
    "[main]\r\nNumberLangs=5\r\nDefaultLanguage=0\r\n"
    "[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n"
    "[Lang001]\r\nNAME=Deutsch\r\nID=1031\r\nACP=1252\r\n"
    "[Lang002]\r\nNAME=Français\r\nID=1036\r\nACP=1252\r\nFALLBACK=1 // German before English\r\n"
    "[Lang003]\r\nNAME=Español\r\nID=1034\r\nACP=1252\r\n"
    "[Lang004]\r\nNAME=Português\r\nID=2070\r\nACP=1252\r\nFALLBACK = 2, 0x3\r\n";

const char kChainCsv[] =
    "id,aux,English,Deutsch,Français,Español,Português\n"
    "1,0,Open,Öffnen,Ouvrir,Abrir,Abrir\n"
    "2,5,Save,Speichern,,Guardar,\n"
    "3,0,Quit,,,Salir,\n"
    "4,0,,Nur Deutsch,,,\n";

TEST_F(MlgtoolTest, FillMissingTakesEachChainThenPositionZeroAndSaysHowMany) {
    WriteFile(Path("l.ini"), Utf16Ini(kChainIni));
    WriteFile(Path("s.csv"), kChainCsv);
    Result b = Run({"build", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("s.mlg"), "--fill-missing"});
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string s = Path("s.csv");
    EXPECT_EQ(b.err, s + ": position 1 (Deutsch): 1 text filled (1 from position 0 (English))\n" +
                         s + ": position 2 (Français): 3 texts filled (1 from position 0 (English), 2 from "
                             "position 1 (Deutsch))\n" +
                         s + ": position 3 (Español): 0 texts filled\n" +
                         s + ": position 4 (Português): 3 texts filled (1 from position 0 (English), 2 from "
                             "position 1 (Deutsch))\n");
    const std::vector<mlgw::MlgBlock> blocks = mlgw::ReadMlg(Bytes(ReadFile(Path("s.mlg"))));
    ASSERT_EQ(blocks.size(), 5u);
    auto texts = [&](size_t p) {
        std::vector<std::tuple<uint16_t, uint16_t, std::u16string>> out;
        for (const mlgw::MlgRecord &r : blocks[p].records) out.emplace_back(r.number, r.aux, r.text);
        return out;
    };
    using T = std::vector<std::tuple<uint16_t, uint16_t, std::u16string>>;
    EXPECT_EQ(texts(0), (T{{1, 0, u"Open"}, {2, 5, u"Save"}, {3, 0, u"Quit"}})) << "the reference has no chain";
    EXPECT_EQ(texts(1), (T{{1, 0, u"Öffnen"}, {2, 5, u"Speichern"}, {3, 0, u"Quit"}, {4, 0, u"Nur Deutsch"}}));
    EXPECT_EQ(texts(2), (T{{1, 0, u"Ouvrir"}, {2, 5, u"Speichern"}, {3, 0, u"Quit"}, {4, 0, u"Nur Deutsch"}}))
        << "German first, and German's own filling";
    EXPECT_EQ(texts(3), (T{{1, 0, u"Abrir"}, {2, 5, u"Guardar"}, {3, 0, u"Salir"}}))
        << "without FALLBACK: position 0, else nothing (German's text 4 is no English text)";
    EXPECT_EQ(texts(4), (T{{1, 0, u"Abrir"}, {2, 5, u"Speichern"}, {3, 0, u"Quit"}, {4, 0, u"Nur Deutsch"}}))
        << "Français as it shows after its filling comes before Español";
    // The list of the filled texts after the last block, read by the format's
    // layout: (position, number, the position it came from), in that order.
    const std::string file = ReadFile(Path("s.mlg"));
    const auto *bytes = reinterpret_cast<const uint8_t *>(file.data());
    const uint32_t list = MlgReadU32(bytes + kMlgReservedOffset);
    ASSERT_GE(file.size(), uint64_t{list} + kMlgFillHeaderSize);
    EXPECT_EQ(file.substr(list, kMlgFillMagicSize), kMlgFillMagic);
    const uint32_t count = MlgReadU32(bytes + list + kMlgFillCountOffset);
    ASSERT_EQ(file.size(), uint64_t{list} + kMlgFillHeaderSize + uint64_t{kMlgFillEntrySize} * count)
        << "the list ends the file";
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> listed;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *e = bytes + list + kMlgFillHeaderSize + kMlgFillEntrySize * i;
        listed.emplace_back(MlgReadU16(e), MlgReadU16(e + kMlgFillNumberOffset), MlgReadU16(e + kMlgFillFromOffset));
    }
    EXPECT_EQ(listed, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                          {1, 3, 0}, {2, 2, 1}, {2, 3, 0}, {2, 4, 1}, {4, 2, 1}, {4, 3, 0}, {4, 4, 1}}));
    // Without --fill-missing nothing is filled, and the file has no list.
    ASSERT_EQ(Run({"build", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("plain.mlg")}).status, 0);
    EXPECT_EQ(mlgw::ReadMlg(Bytes(ReadFile(Path("plain.mlg"))))[2].records.size(), 1u);
    EXPECT_EQ(mlgw::ParseMlg(Bytes(ReadFile(Path("plain.mlg")))).reserved, 0u);
}

TEST_F(MlgtoolTest, FilledTextsStayApartFromTranslations) {
    WriteFile(Path("l.ini"), Utf16Ini(kChainIni));
    WriteFile(Path("s.csv"), kChainCsv);
    ASSERT_EQ(Run({"build", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("s.mlg"), "--fill-missing"}).status, 0);
    // stats: the same figures from the source and from the filled file.
    const std::string figures = "position 0 (English): 3 texts, reference\n"
                                "position 1 (Deutsch): 3 texts, 1 missing (1 filled by build --fill-missing), "
                                "66.7% translated, 1 not in the reference\n"
                                "position 2 (Français): 1 text, 2 missing (2 filled by build --fill-missing), "
                                "33.3% translated\n"
                                "position 3 (Español): 3 texts, 0 missing, 100.0% translated\n"
                                "position 4 (Português): 1 text, 2 missing (2 filled by build --fill-missing), "
                                "33.3% translated\n";
    EXPECT_EQ(Run({"stats", Path("s.csv"), "--ini", Path("l.ini")}).out, figures);
    EXPECT_EQ(Run({"stats", Path("s.mlg"), "--ini", Path("l.ini")}).out, figures);

    // check: on the source the missing texts say where they will come from,
    // on the file each filled text is a finding of its own.
    Result cs = Run({"check", Path("s.csv"), "--ini", Path("l.ini"), "--format", "json", "--code", "missing-text"});
    const nlohmann::json js = nlohmann::json::parse(cs.out);
    size_t noted = 0;
    for (const auto &d : js["diagnostics"])
        noted += d["message"].get<std::string>().find("; build --fill-missing fills it from ") != std::string::npos;
    EXPECT_EQ(noted, 7u) << cs.out;  // all but English's and Spanish's text 4
    Result cm = Run({"check", Path("s.mlg"), "--ini", Path("l.ini"), "--format", "json"});
    std::set<std::pair<int, int>> filled;
    const nlohmann::json jm = nlohmann::json::parse(cm.out);
    for (const auto &d : jm["diagnostics"])
        if (d["code"] == "filled-text") filled.emplace(d["position"].get<int>(), d["number"].get<int>());
    EXPECT_EQ(filled, (std::set<std::pair<int, int>>{{1, 3}, {2, 2}, {2, 3}, {2, 4}, {4, 2}, {4, 3}, {4, 4}}))
        << cm.out;
    EXPECT_EQ(cm.status, 1);

    // dump gives back the source's texts, not the filled ones.
    Result d = Run({"dump", Path("s.mlg"), "--ini", Path("l.ini")});
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out, mlgtest::Crlf(kChainCsv));
    EXPECT_NE(d.err.find("position 2: 3 texts filled by build --fill-missing left out"), std::string::npos) << d.err;

    // No export hands a filled text to a translator as a translation.
    Result po = Run({"po-export", Path("s.mlg"), "--lang", "2", "--ini", Path("l.ini")});
    ASSERT_EQ(po.status, 0) << po.err;
    EXPECT_NE(po.out.find("msgid \"Save\"\nmsgstr \"\"\n"), std::string::npos) << po.out;
    EXPECT_EQ(po.out.find("Speichern"), std::string::npos) << po.out;
    Result xlf = Run({"xliff-export", Path("s.mlg"), "--lang", "2", "--ini", Path("l.ini")});
    ASSERT_EQ(xlf.status, 0) << xlf.err;
    EXPECT_EQ(xlf.out.find("Speichern"), std::string::npos) << xlf.out;
    EXPECT_NE(xlf.out.find("Ouvrir"), std::string::npos);

    // A translation imported into the filled file takes the text's place and
    // is one; the texts still filled stay marked.
    WriteFile(Path("fr.po"),
              po.out.substr(0, po.out.find("msgid \"Save\"")) + "msgid \"Save\"\nmsgstr \"Enregistrer\"\n");
    Result imp = Run({"po-import", Path("fr.po"), "--into", Path("s.mlg"), "-o", Path("fr.mlg")});
    ASSERT_EQ(imp.status, 0) << imp.err;
    Result after = Run({"stats", Path("fr.mlg"), "--ini", Path("l.ini")});
    EXPECT_NE(after.out.find("position 2 (Français): 2 texts, 1 missing (1 filled by build --fill-missing), 66.7% "
                             "translated\n"),
              std::string::npos)
        << after.out;
    EXPECT_NE(after.out.find("position 4 (Português): 1 text, 2 missing (2 filled"), std::string::npos) << after.out;
}

TEST_F(MlgtoolTest, BadFallbackChainsAreRefusedWithTheIniLineAndNothingIsWritten) {
    const std::string head = "[main]\nNumberLangs=3\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                             "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n";
    struct Case {
        std::string lang1, lang2, expected;
    } cases[] = {
        {"", "FALLBACK=2\n", "l.ini:16: error: [Lang002] FALLBACK \"2\": names the language itself: a loop"},
        {"FALLBACK=2\n", "FALLBACK=1\n", "l.ini:17: error: [Lang002] FALLBACK: the chains make a loop (1 -> 2 -> 1)"},
        {"", "FALLBACK=3\n", "l.ini:16: error: [Lang002] FALLBACK \"3\": position 3 is not in the list (0 to 2)"},
        {"", "FALLBACK=1;0\n", "l.ini:16: error: [Lang002] FALLBACK \"1;0\": \"1;0\" is not a position (as "
                               "FALLBACK=2,0)"},
        {"", "FALLBACK=1,,0\n", "l.ini:16: error: [Lang002] FALLBACK \"1,,0\": an empty place in the list of "
                                "positions (as FALLBACK=2,0)"},
        {"", "FALLBACK= // none\n", "l.ini:16: error: [Lang002] FALLBACK \"// none\": not a list of positions (as "
                                    "FALLBACK=2,0)"},
        {"FALLBACK=0,0\n", "", "l.ini:12: error: [Lang001] FALLBACK \"0,0\": names position 0 twice"},
        {"", "FALLBACK=-1\n", "l.ini:16: error: [Lang002] FALLBACK \"-1\": \"-1\" is not a position (as "
                              "FALLBACK=2,0)"},
    };
    WriteFile(Path("s.csv"), "id,aux,English,Deutsch,Français\n1,0,a,b,\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        WriteFile(Path("l.ini"), Utf16Ini(head + c.lang1 + "[Lang002]\nNAME=Français\nID=1036\nACP=1252\n" + c.lang2));
        Result r = RunInDir({"build", "s.csv", "--ini", "l.ini", "-o", "s.mlg", "--fill-missing"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.expected + "\n");
        EXPECT_FALSE(qvrtest::FileExists(Path("s.mlg")));
        // check names the same fault as an error of the INI file.
        Result k = RunInDir({"check", "s.csv", "--ini", "l.ini"});
        EXPECT_EQ(k.status, 2);
        EXPECT_NE(k.out.find(c.expected.substr(0, c.expected.find(": error: ")) + ": error: "), std::string::npos)
            << k.out;
        EXPECT_NE(k.out.find("[ini-fallback]"), std::string::npos) << k.out;
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"s.csv", "l.ini"}));
}

// The forms of a plural text are filled form by form: the same category of
// the chain language, else its "other"; a form outside the language's
// categories is never filled. (The CSV source's plural column comes later;
// the plan takes the plural texts and the category sets as given.)
TEST(FillPlan, PluralFormsComeFromTheSameCategoryElseOther) {
    mlgtool::TextTable table;
    table.languages.resize(3);  // English, Русский, Polski (FALLBACK=1)
    auto put = [&](size_t p, uint16_t n, const char16_t *t) { table.languages[p].texts.emplace(n, mlgtool::TableText{0, t, 0, 0}); };
    put(0, 10, u"%d file");
    put(0, 11, u"%d files");
    put(1, 10, u"%d файл");
    put(1, 11, u"%d файла");
    put(1, 14, u"%d файла (few)");
    put(1, 15, u"%d файлов");
    put(2, 10, u"%d plik");
    std::vector<mlgtool::FallbackChain> chains(3);
    chains[2].positions = {1};
    mlgtool::PluralForms plural;
    plural.firsts = {10};
    plural.categoryMasks = {0x03, 0x33, 0x33};  // one+other; one, other, few, many
    const mlgtool::FillPlan plan = mlgtool::PlanFill(table, chains, plural);
    EXPECT_TRUE(plan[0].empty());
    EXPECT_TRUE(plan[1].empty()) << "Russian has every form of its set";
    ASSERT_EQ(plan[2].size(), 3u);
    EXPECT_EQ(plan[2].at(11).from, 1u);
    EXPECT_EQ(plan[2].at(14).sourceNumber, 14u);
    EXPECT_EQ(plan[2].at(15).sourceNumber, 15u);
    EXPECT_FALSE(plan[2].count(12) || plan[2].count(13)) << "zero and two are not Polish categories";
    // A chain language without the category gives its "other"; a language
    // takes what its chain language shows after that one's filling.
    table.languages[1].texts.erase(15);
    const mlgtool::FillPlan other = mlgtool::PlanFill(table, chains, plural);
    EXPECT_EQ(other[1].at(15).from, 0u) << "Russian's many form from English's other";
    EXPECT_EQ(other[1].at(15).sourceNumber, 11u);
    EXPECT_EQ(other[2].at(15).from, 0u) << "Polish takes what Russian shows";
    EXPECT_EQ(other[2].at(15).sourceNumber, 11u);
    chains[2].positions = {0};
    const mlgtool::FillPlan english = mlgtool::PlanFill(table, chains, plural);
    EXPECT_EQ(english[2].at(14).sourceNumber, 11u) << "English has no few form: its other";
    EXPECT_EQ(english[2].at(11).sourceNumber, 11u);
}

// What the report asks: the texts a build fills, from a source and from the
// file the build made.
TEST_F(MlgtoolTest, TextsABuildFillsAreTheSameFromTheSourceAndTheFile) {
    WriteFile(Path("l.ini"), Utf16Ini(kChainIni));
    WriteFile(Path("s.csv"), kChainCsv);
    ASSERT_EQ(Run({"build", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("s.mlg"), "--fill-missing"}).status, 0);
    const mlgtool::IniConfig ini = mlgtool::ReadIniConfig(Path("l.ini"));
    mlgtool::Diagnostics quiet([](const std::string &) {});
    const mlgtool::TextTable source = mlgtool::ReadTableFile(Path("s.csv"), &ini, quiet);
    const mlgtool::TextTable built = mlgtool::ReadTableFile(Path("s.mlg"), &ini, quiet);
    auto numbers = [](const mlgtool::FillPlan &plan) {
        std::vector<std::vector<std::pair<uint16_t, size_t>>> out(plan.size());
        for (size_t p = 0; p < plan.size(); ++p)
            for (const auto &f : plan[p]) out[p].emplace_back(f.first, f.second.from);
        return out;
    };
    const auto fromSource = numbers(mlgtool::TextsABuildFills(source, &ini));
    EXPECT_EQ(fromSource, numbers(mlgtool::TextsABuildFills(built, &ini)));
    EXPECT_EQ(fromSource[2], (std::vector<std::pair<uint16_t, size_t>>{{2, 1}, {3, 0}, {4, 1}}));
    EXPECT_TRUE(built.languages[2].texts.count(3)) << "the table of the file holds the filled texts, marked";
}

// ---- scan --------------------------------------------------------------------

struct Expected {
    std::string file;
    size_t line;
    std::string code;
    bool operator<(const Expected &o) const { return std::tie(file, line, code) < std::tie(o.file, o.line, o.code); }
    bool operator==(const Expected &o) const { return file == o.file && line == o.line && code == o.code; }
};

std::ostream &operator<<(std::ostream &out, const Expected &e) {
    return out << e.file << ":" << e.line << " " << e.code;
}

// The findings a fixture file marks ("expect: CODE", or with -D WITH_EXTRA
// also "expect-with-D: CODE").
std::set<Expected> Marked(const std::string &dir, const std::string &relative, bool withD) {
    std::set<Expected> out;
    std::istringstream in(ReadFile(dir + "/" + relative));
    std::string line;
    for (size_t n = 1; std::getline(in, line); ++n) {
        for (const char *marker : {"expect: ", "expect-with-D: "}) {
            const size_t at = line.find(marker);
            if (at == std::string::npos || (std::string(marker) != "expect: " && !withD)) continue;
            out.insert(Expected{dir + "/" + relative, n, line.substr(at + std::strlen(marker))});
        }
    }
    return out;
}

class ScanTest : public MlgtoolTest {
  protected:
    void SetUp() override {
        MlgtoolTest::SetUp();
        data_ = qvrtest::SourceDir() + "/tests/tools/data/scan";
        ASSERT_EQ(Run({"header", data_ + "/header.csv", "-o", Path("texts.h")}).status, 0);
    }

    std::set<Expected> Findings(const nlohmann::json &j, bool codeOnly) {
        std::set<Expected> out;
        for (const auto &d : j["diagnostics"])
            if (!codeOnly || d["file"] != data_ + "/texts.csv")
                out.insert(Expected{d["file"], d["line"].get<size_t>(), d["code"]});
        return out;
    }

    std::string data_;
};

TEST_F(ScanTest, ReportsWhatTheCodeReadsAndNothingInCommentsLiteralsOrGroupsNotTaken) {
    for (bool withD : {false, true}) {
        SCOPED_TRACE(withD ? "-D WITH_EXTRA" : "as it is");
        std::vector<std::string> args = {"scan", data_ + "/texts.csv", "--header", Path("texts.h"), data_ + "/src",
                                         "--format", "json"};
        if (withD) args.insert(args.end(), {"-D", "WITH_EXTRA"});
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        std::set<Expected> expected = Marked(data_, "src/main.c", withD);
        const std::set<Expected> cpp = Marked(data_, "src/ui/window.cpp", withD);
        expected.insert(cpp.begin(), cpp.end());
        EXPECT_EQ(Findings(j, true), expected) << r.out;
        EXPECT_EQ(j["scanned"], 2) << "main.c and ui/window.cpp; notes.txt is no C file";
        // Texts no code uses: IDS_UNUSED alone (5 and 7 by bare numbers, 2 by
        // the branch of _WIN32 and a bare number, 3 by a bare number).
        std::set<long> unused;
        for (const auto &d : j["diagnostics"])
            if (d["code"] == "unused-text") unused.insert(d["number"].get<long>());
        EXPECT_EQ(unused, (std::set<long>{6}));
    }
    // A system name is read both ways unless -D or -U says: with -D _WIN32
    // the #else of "#ifdef _WIN32" goes (and its unknown name), with -U the
    // group goes (and the one use of IDS_SAVE in main.c).
    auto scanMain = [&](const std::vector<std::string> &extra) {
        std::vector<std::string> args = {"scan", data_ + "/texts.csv", "--header", Path("texts.h"),
                                         data_ + "/src/main.c", "--format", "json"};
        args.insert(args.end(), extra.begin(), extra.end());
        return nlohmann::json::parse(Run(args).out);
    };
    auto unusedOf = [](const nlohmann::json &j) {
        std::set<long> unused;
        for (const auto &d : j["diagnostics"])
            if (d["code"] == "unused-text") unused.insert(d["number"].get<long>());
        return unused;
    };
    const std::string main = data_ + "/src/main.c";
    size_t elseLine = 0;  // the #else branch of #ifdef _WIN32
    {
        std::istringstream in(ReadFile(main));
        std::string line;
        for (size_t n = 1; std::getline(in, line) && !elseLine; ++n)
            if (line.find("GetLanguageStringW(h, IDS_GONE, b, n); }") != std::string::npos) elseLine = n;
    }
    const nlohmann::json both = scanMain({}), win = scanMain({"-D", "_WIN32"}), other = scanMain({"-U", "_WIN32"});
    EXPECT_TRUE(Findings(both, true).count(Expected{main, elseLine, "unknown-name"}));
    EXPECT_FALSE(Findings(win, true).count(Expected{main, elseLine, "unknown-name"}));
    EXPECT_TRUE(Findings(other, true).count(Expected{main, elseLine, "unknown-name"}));
    EXPECT_EQ(unusedOf(both), (std::set<long>{3, 6, 8}));
    EXPECT_EQ(unusedOf(win), (std::set<long>{3, 6, 8}));
    EXPECT_EQ(unusedOf(other), (std::set<long>{2, 3, 6, 8}));
}

TEST_F(ScanTest, TextOutputAndExitStatusesAreThoseOfCheck) {
    Result r = Run({"scan", data_ + "/texts.csv", "--header", Path("texts.h"), data_ + "/src/ui/window.cpp"});
    EXPECT_EQ(r.status, 2);
    const std::string w = data_ + "/src/ui/window.cpp";
    EXPECT_NE(r.out.find(w + ":11: error: IDS_FILES is passed to .text() as a text, but " + Path("texts.h") +
                         " does not define it; " + data_ + "/texts.csv has it (text 3): make the header again "
                         "[stale-header]\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(w + ":13: warning: .ansi() gets text 2 as a bare number: name it IDS_SAVE (" +
                         Path("texts.h") + ") [bare-number]\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(data_ + "/texts.csv: 1 error, 2 warnings, 4 notes (1 file scanned)\n"), std::string::npos)
        << r.out;

    // Warnings only: 1; notes only: 0.
    WriteFile(Path("a.c"),
              "void f(void) { GetLanguageStringW(h, 0x1, b, 9); GetLanguageStringW(h, IDS_OPEN, b, 9); }\n");
    EXPECT_EQ(Run({"scan", data_ + "/texts.csv", "--header", Path("texts.h"), Path("a.c")}).status, 1);
    WriteFile(Path("a.c"), "void f(void) { GetLanguageStringW(h, IDS_OPEN, b, 9); }\n");
    Result n = Run({"scan", data_ + "/texts.csv", "--header", Path("texts.h"), Path("a.c")});
    EXPECT_EQ(n.status, 0) << n.out;
    // A path that is not there is an error of its own.
    EXPECT_EQ(Run({"scan", data_ + "/texts.csv", "--header", Path("texts.h"), Path("none")}).status, 2);
}

// The header's names in the other two forms are read as well, and names in
// its namespace are judged against it.
TEST_F(ScanTest, ReadsEveryFormOfTheHeader) {
    ASSERT_EQ(Run({"header", data_ + "/texts.csv", "-o", Path("e.h"), "--form", "enum", "--prefix", "T_"}).status, 0);
    ASSERT_EQ(Run({"header", data_ + "/texts.csv", "-o", Path("c.hpp"), "--form", "constexpr", "--namespace",
                   "app::texts"})
                  .status,
              0);
    WriteFile(Path("a.c"),
              "void f(void) { GetLanguageStringW(h, T_IDS_OPEN, b, 9); GetLanguageStringW(h, T_NOPE, b, 9); }\n");
    Result e = Run({"scan", data_ + "/texts.csv", "--header", Path("e.h"), Path("a.c"), "--format", "json"});
    std::set<std::string> codes;
    const nlohmann::json je = nlohmann::json::parse(e.out);
    for (const auto &d : je["diagnostics"])
        if (d["code"] != "unused-text") codes.insert(d["name"].get<std::string>() + " " + d["code"].get<std::string>());
    EXPECT_EQ(codes, (std::set<std::string>{"T_NOPE unknown-name"})) << e.out;

    WriteFile(Path("a.cpp"), "void f(qvr::Handle &h) { h.text(app::texts::IDS_OPEN); h.text(texts::IDS_NOPE);\n"
                             "  using namespace app; h.text(texts::IDS_SAVE); h.text(other::IDS_ELSE); }\n");
    Result c = Run({"scan", data_ + "/texts.csv", "--header", Path("c.hpp"), Path("a.cpp"), "--format", "json"});
    std::set<std::string> found;
    std::set<long> unused;
    const nlohmann::json jc = nlohmann::json::parse(c.out);
    for (const auto &d : jc["diagnostics"]) {
        if (d["code"] == "unused-text") unused.insert(d["number"].get<long>());
        else found.insert(d["name"].get<std::string>() + " " + d["code"].get<std::string>());
    }
    EXPECT_EQ(found, (std::set<std::string>{"IDS_NOPE unknown-name"})) << c.out;
    EXPECT_EQ(unused, (std::set<long>{3, 5, 6, 7, 8})) << c.out;
}

// A plural text is one name in a header, its first number, and one text to
// scan: the code that passes its name (or its first number to .plural())
// uses all its forms, and one that no code uses is reported once.
TEST_F(ScanTest, APluralTextIsOneNameAndOneText) {
    WriteFile(Path("p.csv"), std::string("id,aux,key,plural,English,Русский\n"
                                         "1,0,IDS_TITLE,,Files,Файлы\n"
                                         "10,0,IDS_FILES,one,%d file,%d файл\n"
                                         "11,0,,other,%d files,\n"
                                         "14,0,,few,,%d файла\n"
                                         "15,0,,many,,%d файлов\n"
                                         "20,0,IDS_DAYS,one,%d day,%d день\n"
                                         "21,0,,other,%d days,\n"
                                         "24,0,,few,,%d дня\n"
                                         "25,0,,many,,%d дней\n"));
    ASSERT_EQ(Run({"header", Path("p.csv"), "-o", Path("p.h")}).status, 0);
    const std::string h = ReadFile(Path("p.h"));
    EXPECT_NE(h.find("#define IDS_TITLE 1\n#define IDS_FILES 10\n#define IDS_DAYS 20\n\n#endif"), std::string::npos) << h;
    WriteFile(Path("a.cpp"), "#include \"p.h\"\nvoid f(qvr::Handle &h, unsigned n) { h.plural(IDS_FILES, n); "
                             "h.text(IDS_TITLE); }\n");
    Result r = Run({"scan", Path("p.csv"), "--header", Path("p.h"), Path("a.cpp"), "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.out;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    std::set<long> unused;
    for (const auto &d : j["diagnostics"])
        if (d["code"] == "unused-text") unused.insert(d["number"].get<long>());
    EXPECT_EQ(unused, (std::set<long>{20})) << r.out;
}

// The preprocessor's arithmetic and its three answers: taken, not taken,
// not known (then read both ways).
TEST(ScanPreprocessor, EvaluatesWhatItCanAndReadsTheRestBothWays) {
    struct Case {
        const char *condition;
        const char *expected;  // the identifiers read: "a" in the group, "b" in #else
    } cases[] = {
        {"1", "a"},
        {"0", "b"},
        {"2 * 3 == 6 && (7 % 4) == 3", "a"},
        {"1 << 4 == 16 ? 0 : 1", "b"},
        {"-1 < 0 && ~0 == -1", "a"},
        {"0x10 == 16 && 010 == 8 && 0b11 == 3 && 1'000 == 1000 && 5u == 5", "a"},
        {"DEFINED_TWO == 2", "a"},
        {"defined DEFINED_TWO && defined(DEFINED_TWO)", "a"},
        {"UNDEFINED_NAME", "b"},
        {"UNDEFINED_NAME + 1", "a"},
        {"FUNC(1)", "ab"},
        {"__has_include(<x.h>)", "ab"},
        {"defined(_WIN32)", "ab"},
        {"defined(_WIN32) || 1", "a"},
        {"defined(_WIN32) && 0", "b"},
        {"1 / 0", "ab"},
        {"(1", "ab"},
        {"SELF", "b"},
        {"true && !false", "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        const std::string text = std::string("#define DEFINED_TWO 2\n#define FUNC(x) x\n#define SELF SELF\n#if ") +
                                 c.condition + "\na\n#else\nb\n#endif\n";
        std::string read;
        for (const mlgtool::CodeToken &t : mlgtool::ReadCode(text, mlgtool::InitialMacros("x.c", {}, {})))
            if (t.kind == mlgtool::TokenKind::Identifier && (t.text == "a" || t.text == "b")) read += t.text;
        EXPECT_EQ(read, c.expected);
    }
    // Conditions no real code has cost bounded time and read both ways:
    // nesting past any depth a program needs, macros that multiply.
    std::string deep = "#if " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\na\n#else\nb\n#endif\n";
    std::string many;
    for (int i = 0; i < 40; ++i) many += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + " + M" +
                                         std::to_string(i + 1) + "\n";
    many += "#if M0\na\n#else\nb\n#endif\n";
    for (const std::string &text : {deep, many}) {
        std::string read;
        for (const mlgtool::CodeToken &t : mlgtool::ReadCode(text, mlgtool::InitialMacros("x.c", {}, {})))
            if (t.kind == mlgtool::TokenKind::Identifier && (t.text == "a" || t.text == "b")) read += t.text;
        EXPECT_EQ(read, "ab");
    }
    // #elif after a group that might be taken: might be, and #else only
    // when no group surely was.
    const std::string chain = "#if defined(_WIN32)\na\n#elif 1\nb\n#else\nc\n#endif\n";
    std::string read;
    for (const mlgtool::CodeToken &t : mlgtool::ReadCode(chain, mlgtool::InitialMacros("x.c", {}, {})))
        if (t.kind == mlgtool::TokenKind::Identifier) read += t.text;
    EXPECT_EQ(read, "ab");
    // A macro defined in a group read both ways is not known afterwards.
    const std::string maybe = "#ifdef __GNUC__\n#define X 1\n#endif\n#if X\na\n#else\nb\n#endif\n";
    read.clear();
    for (const mlgtool::CodeToken &t : mlgtool::ReadCode(maybe, mlgtool::InitialMacros("x.c", {}, {})))
        if (t.kind == mlgtool::TokenKind::Identifier && t.text.size() == 1) read += t.text;
    EXPECT_EQ(read, "ab");
    // __cplusplus: defined in C++ files, not in C files, unknown in headers.
    const std::string cxx = "#ifdef __cplusplus\na\n#else\nb\n#endif\n";
    auto identifiers = [](const std::vector<mlgtool::CodeToken> &tokens) {
        std::string s;
        for (const mlgtool::CodeToken &t : tokens) s += t.text;
        return s;
    };
    EXPECT_EQ(identifiers(mlgtool::ReadCode(cxx, mlgtool::InitialMacros("x.cpp", {}, {}))), "a");
    EXPECT_EQ(identifiers(mlgtool::ReadCode(cxx, mlgtool::InitialMacros("x.c", {}, {}))), "b");
    EXPECT_EQ(identifiers(mlgtool::ReadCode(cxx, mlgtool::InitialMacros("x.h", {}, {}))), "ab");
    EXPECT_EQ(identifiers(mlgtool::ReadCode(cxx, mlgtool::InitialMacros("x.h", {"__cplusplus=201703L"}, {}))), "a");
    EXPECT_EQ(identifiers(mlgtool::ReadCode(cxx, mlgtool::InitialMacros("x.cpp", {}, {"__cplusplus"}))), "b");
}

TEST(ScanReader, LiteralsCommentsAndSplicesHideWhatTheyHold) {
    const std::string text =
        "a /* b */ c // d \\\n e\n"
        "f \"g \\\" h\" i 'j' k u8\"l\" m R\"delim(n )\" o)delim\" p\n"
        "q R\"(r\n s)\" t LR\"(u)\" v\n"
        "w 1'000 x 0x1'F y\n"
        "#if 0 /* \n#else */\nz\n#endif\nA\n";
    std::string read;
    std::vector<uint64_t> numbers;
    std::vector<size_t> lines;
    for (const mlgtool::CodeToken &t : mlgtool::ReadCode(text, mlgtool::InitialMacros("x.cpp", {}, {}))) {
        if (t.kind == mlgtool::TokenKind::Identifier) read += t.text, lines.push_back(t.line);
        if (t.kind == mlgtool::TokenKind::Number) numbers.push_back(*mlgtool::IntegerValue(t.text));
    }
    EXPECT_EQ(read, "acfikmpqtvwxyA");
    EXPECT_EQ(numbers, (std::vector<uint64_t>{1000, 31}));
    EXPECT_EQ(lines.back(), 11u) << "lines count the physical lines, splices included";
    // A string with no end stops at its line end, as in a group not taken.
    EXPECT_EQ(mlgtool::ReadCode("\"open\nb\n", mlgtool::InitialMacros("x.c", {}, {})).back().text, "b");
}

TEST(ScanReader, IntegerLiterals) {
    struct Case {
        const char *literal;
        std::optional<uint64_t> value;
    } cases[] = {{"0", 0},         {"42", 42},      {"42u", 42},   {"42UL", 42},   {"0x2A", 42}, {"052", 42},
                 {"0b101010", 42}, {"4'2", 42},     {"08", std::nullopt}, {"0x", std::nullopt}, {"1.5", std::nullopt},
                 {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt}, {"1e3", std::nullopt}};
    for (const Case &c : cases) EXPECT_EQ(mlgtool::IntegerValue(c.literal), c.value) << c.literal;
}

}  // namespace
