// An MLG file that mlgtool build --fill-missing made, read through the
// exports of the real library (the DLL under Wine): the filled texts are
// there for the host, and the list of them after the last block, which the
// library never reads, changes nothing else. The tool is $MLGTOOL (on
// Windows mlgtool.exe under Wine); without it the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QVRlangW.h"
#include "child_process.h"
#include "ini_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Session;
using qvrtest::TempDir;

TEST(FilledTexts, TheHostReadsThemAndEverythingElseAsBefore) {
    const char *tool = std::getenv("MLGTOOL");
    if (!tool || !*tool) GTEST_SKIP() << "built without mlgtool";
    TempDir dir, capture;
    // ASCII names: the profile API reads a file without byte order mark in
    // the ANSI code page.
    qvrtest::WriteFile(dir.Path("l.ini"), qvrtest::ini::Lines({"[main]", "NumberLangs=3", "DefaultLanguage=0",
                                                                "[Lang000]", "NAME=English", "ID=1033", "ACP=1252",
                                                                "[Lang001]", "NAME=Deutsch", "ID=1031", "ACP=1252",
                                                                "[Lang002]", "NAME=Francais", "ID=1036", "ACP=1252",
                                                                "FALLBACK=1"}));
    qvrtest::WriteFile(dir.Path("s.csv"), "id,aux,English,Deutsch,Francais\n1,0,Open,Offnen,Ouvrir\n"
                                          "2,0,Save,Speichern,\n3,0,Quit,,\n");
    for (const char *name : {"filled.mlg", "plain.mlg"}) {
        std::vector<std::string> args = {"build", dir.Path("s.csv"), "--ini", dir.Path("l.ini"), "-o", dir.Path(name)};
        if (std::string(name) == "filled.mlg") args.push_back("--fill-missing");
        const qvrtest::ProgramResult r = qvrtest::RunProgram(tool, args, capture);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    Session s;
    ASSERT_NE(s.handle(), QVRLANGW_INVALID_HANDLE);
    ASSERT_EQ(s.UseIni(dir.Path("l.ini")), 1);
    struct Case {
        const char *file;
        int32_t id;
        const char *texts[3];  // 1, 2, 3
    } cases[] = {
        {"filled.mlg", 1036, {"Ouvrir", "Speichern", "Quit"}},
        {"filled.mlg", 1031, {"Offnen", "Speichern", "Quit"}},
        {"filled.mlg", 1033, {"Open", "Save", "Quit"}},
        {"plain.mlg", 1036, {"Ouvrir", "<0>", "<0>"}},
        {"plain.mlg", 1031, {"Offnen", "Speichern", "<0>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.id));
        ASSERT_EQ(s.UseMlg(dir.Path(c.file)), 1);
        ASSERT_EQ(SetActiveLanguage(s.handle(), c.id), 1);
        for (uint32_t n = 1; n <= 3; ++n) EXPECT_EQ(s.Text(n), c.texts[n - 1]) << n;
        EXPECT_EQ(s.Text(4), "<0>");
        char ansi[32];
        EXPECT_EQ(GetLanguageStringA(s.handle(), 2, ansi, sizeof ansi), std::string(c.texts[1]) == "<0>" ? 0 : 1);
    }
}

}  // namespace
