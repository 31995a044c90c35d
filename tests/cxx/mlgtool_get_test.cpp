// mlgtool get --count chooses the form qvr::Handle::plural chooses: the same
// catalog (made by mlgtool build from a CSV source with plural texts in
// languages of every kind of rule), the same INI file, counts of every
// category and large ones. Natively and under Wine (mlgtool.exe against the
// DLL's qvr::Handle); the counts are few, since each is a run of the tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QVRlangW.hpp"
#include "child_process.h"
#include "ini_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::TempDir;

struct Language {
    const char *name;
    int32_t id;
};
// Positions 0 ... : English, Russian, Arabic, Japanese, Welsh, French, and an
// ID that names no language (root: "other", which it lacks, then "one").
const Language kLanguages[] = {{"English", 1033}, {"Russian", 1049}, {"Arabic", 1025},
                               {"Japanese", 1041}, {"Welsh", 1106},  {"French", 1036}, {"Nobody", 0x7ABC}};

TEST(MlgtoolGet, CountPicksTheFormHandlePicks) {
    const char *tool = std::getenv("MLGTOOL");
    ASSERT_TRUE(tool && *tool) << "MLGTOOL names no mlgtool binary";
    TempDir dir, capture;
    // Text 10 is a plural text; each language fills the forms of its own
    // categories, Russian leaves out "few" (so "other", which it lacks, then
    // "one"), Nobody has only "one".
    const std::string csv =
        "id,aux,English,Russian,Arabic,Japanese,Welsh,French,Nobody\n"
        "10,0,one file,один файл,ملف واحد,,un ffeil,un fichier,only one\n"
        "11,0,files,,ملف,ファイル,ffeiliau,fichiers,\n"
        "12,0,,,لا ملفات,,dim ffeiliau,,\n"
        "13,0,,,ملفان,,dwy ffeil,,\n"
        "14,0,,,ملفات,,tair ffeil,,\n"
        "15,0,,файлов,ملفًا,,chwe ffeil,de fichiers,\n"
        "20,0,Size,Размер,الحجم,サイズ,Maint,Taille,Size\n";
    std::vector<qvrtest::ini::Language> list;
    for (const Language &l : kLanguages) list.push_back({l.name, std::to_string(l.id), "65001"});
    const std::string ini = dir.Path("QVRLANG.INI"), source = dir.Path("texts.csv"), mlg = dir.Path("texts.mlg");
    qvrtest::WriteFile(ini, qvrtest::ini::MakeIni(std::to_string(sizeof kLanguages / sizeof kLanguages[0]), "0", list));
    qvrtest::WriteFile(source, csv);
    qvrtest::ProgramResult built = qvrtest::RunProgram(tool, {"build", source, "--ini", ini, "-o", mlg}, capture);
    ASSERT_EQ(built.status, 0) << built.err;

    qvr::Handle h;
    ASSERT_TRUE(h.setIniFile(qvrtest::Wide(ini)));
    ASSERT_TRUE(h.setFile(qvrtest::Wide(mlg)));
    const uint64_t counts[] = {0, 1, 2, 3, 6, 11, 21, 100, 1000000, UINT64_MAX};
    for (size_t p = 0; p < sizeof kLanguages / sizeof kLanguages[0]; ++p) {
        ASSERT_TRUE(h.setLanguage(kLanguages[p].id));
        for (uint64_t n : counts) {
            SCOPED_TRACE(std::string(kLanguages[p].name) + ", count " + std::to_string(n));
            const qvrtest::ProgramResult r = qvrtest::RunProgram(
                tool, {"get", mlg, "10", "--lang", std::to_string(p), "--count", std::to_string(n), "--ini", ini},
                capture);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, qvrtest::ToUtf8(h.plural(10, n)) + "\n");
        }
    }
    // No form at all, and the errors of the option.
    qvrtest::ProgramResult none =
        qvrtest::RunProgram(tool, {"get", mlg, "30", "--count", "1", "--ini", ini}, capture);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no form of plural text 30"), std::string::npos) << none.err;
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"get", mlg, "10", "--count", "1"},
          std::vector<std::string>{"get", mlg, "10", "--count", "-1", "--ini", ini},
          std::vector<std::string>{"get", mlg, "10", "--count", "18446744073709551616", "--ini", ini},
          std::vector<std::string>{"get", mlg, "10", "--count", "1", "--lang", "7", "--ini", ini}}) {
        const qvrtest::ProgramResult r = qvrtest::RunProgram(tool, args, capture);
        EXPECT_EQ(r.status, 2) << args[3] << " " << args[4] << ": " << r.err;
        EXPECT_EQ(r.out, "");
    }
    qvrtest::ini::SwitchOverrideOff(dir.Path("absent.ini"));
}

}  // namespace
