// mlgtool doctor against a copy of the real library (the .so natively, the
// DLL under Wine with mlgtool.exe), on the mistakes that make a host get 0:
// no INI file beside the copy, an INI file without languages, without
// DefaultLanguage or with one outside the list, a missing section, an MLG
// file that is not there or has no block for the active language, a file
// that is no library; and an INI override that another process put in force
// for the same copy.
#include <cstdint>
#include <string>
#include <vector>

#include "mlgtool_run.h"

#if defined(_WIN32)
#include <windows.h>

#include "../win32/dll_function.h"
#else
#include "../posix/loaded_library.h"
#endif

namespace {

using mlgtest::MlgtoolTest;
using mlgtest::Result;

// The library as built, and the name of the copy a host loads.
#if defined(_WIN32)
const char *const kLibraryName = "QVRlangW.dll";
std::string Built() { return qvrtest::BinDir() + "\\QVRlangW.dll"; }
#else
const char *const kLibraryName = "libqvrlangw.so.1";
std::string Built() { return qvrtest::BinDir() + "/libqvrlangw.so"; }
#endif

const char *const kTwoLanguages =
    "[main]\nNumberLangs=2\nDefaultLanguage=1\n"
    "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
    "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n";

class Doctor : public MlgtoolTest {
  protected:
    void SetUp() override {
        MlgtoolTest::SetUp();
        library_ = Path(kLibraryName);
        mlgtest::WriteFile(library_, mlgtest::ReadFile(Built()));
    }
    void TearDown() override {
#if !defined(_WIN32)
        // The copy's shared block, which the library leaves for the next
        // process of that copy.
        qvrtest::RemoveSharedBlockFiles(library_);
#endif
    }

    // An MLG file of `columns` languages, made by mlgtool build.
    std::string Mlg(const std::string &header, const std::string &rows) {
        mlgtest::WriteFile(Path("app.csv"), "id,aux," + header + "\n" + rows);
        const Result r = Run({"build", Path("app.csv"), "-o", Path("app.mlg")});
        EXPECT_EQ(r.status, 0) << r.err;
        return Path("app.mlg");
    }
    std::string TwoLanguageMlg() {
        return Mlg("English,Deutsch", "1,0,File,Datei\n2,0,Open,Oeffnen\n3,0,Exit,Beenden\n");
    }

    Result RunDoctor(const std::string &mlg = "") {
        std::vector<std::string> args = {"doctor", "--library", library_};
        if (!mlg.empty()) args.insert(args.end(), {"--mlg", mlg});
        return Run(args);
    }

    std::string library_;
};

TEST_F(Doctor, AHostOfAWellSetUpCopyGetsItsTexts) {
    mlgtest::WriteFile(Path("QVRLANG.INI"), kTwoLanguages);
    const Result r = RunDoctor(TwoLanguageMlg());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char *line : {"beside the library; no override in force", "languages: 2, DefaultLanguage 1",
                             "position 1: Deutsch (ID 1031, code page 1252)",
                             "active:    ID 1031 (position 1, Deutsch), as the library reports it",
                             "opens; blocks for positions 0 to 1", "position 1: 3 texts; the library finds 3 of them",
                             "ok:        a host of this library gets its texts"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_NE(r.out.find(Path("QVRLANG.INI")), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("problem:"), std::string::npos) << r.out;
}

// The usual mistakes: each names its cause, and the exit status is 1.
TEST_F(Doctor, NamesWhyAHostGetsZero) {
    struct Case {
        const char *name;
        const char *ini;  // null: no QVRLANG.INI
        const char *mlg;  // "two", "one" (English only), "none" (a name of no file)
        std::vector<const char *> expected;
    };
    const Case cases[] = {
        {"no INI file", nullptr, "two",
         {"problem:   no INI file", "active:    none, as the library reports it",
          // Without a list the wide lookups still read position 0.
          "checked: position 0", "position 0: 3 texts; the library finds 3 of them"}},
        {"no NumberLangs", "[main]\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n", "two",
         {"[main] has no NumberLangs: the library loads no language"}},
        {"NumberLangs 0", "[main]\nNumberLangs=0\nDefaultLanguage=0\n", "two",
         {"NumberLangs \"0\" is 0: the library loads no language"}},
        {"no DefaultLanguage", "[main]\nNumberLangs=1\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n", "two",
         {"[main] has no DefaultLanguage", "active:    none"}},
        {"DefaultLanguage outside the list",
         "[main]\nNumberLangs=2\nDefaultLanguage=5\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
         "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n",
         "two", {"DefaultLanguage 5 is not a position of the list (0 to 1)", "checked: position 5",
                 "no block for position 5"}},
        {"a section missing", "[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n",
         "two", {"no section [Lang001] although NumberLangs is 2"}},
        {"no MLG file", kTwoLanguages, "none", {"problem:   the MLG file does not open"}},
        {"no block for the active language", kTwoLanguages, "one",
         {"opens; blocks for positions 0 to 0", "no block for position 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qvrtest::RemoveFile(Path("QVRLANG.INI"));
        if (c.ini) mlgtest::WriteFile(Path("QVRLANG.INI"), c.ini);
        std::string mlg = Path("nothing.mlg");
        if (std::string(c.mlg) == "two") mlg = TwoLanguageMlg();
        if (std::string(c.mlg) == "one") mlg = Mlg("English", "1,0,File\n2,0,Open\n");
        const Result r = RunDoctor(mlg);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        for (const char *line : c.expected) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
        EXPECT_EQ(r.out.find("ok:"), std::string::npos) << r.out;
    }
}

// The file in another case: Windows finds it by the name, the POSIX
// library takes it as its own (it belongs to the user); doctor reads the
// same file as the copy does, so the two agree on the active language.
TEST_F(Doctor, ReadsTheIniFileOfAnotherCaseAsTheLibraryDoes) {
    mlgtest::WriteFile(Path("qvrlang.ini"), kTwoLanguages);
    const Result r = RunDoctor(TwoLanguageMlg());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("active:    ID 1031 (position 1, Deutsch), as the library reports it"), std::string::npos)
        << r.out;
    if (!qvrtest::kWindowsProgram) {
        EXPECT_NE(r.out.find("absent; read instead: " + Path("qvrlang.ini")), std::string::npos) << r.out;
    }
}

TEST_F(Doctor, AFileThatIsNoLibraryIsAnError) {
    mlgtest::WriteFile(library_, "not a library\n");
    const Result r = RunDoctor();
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("the library does not load"), std::string::npos) << r.err;
}

// A host that switched this copy to another INI file: doctor, another
// process, sees the override as the copy has it, and reads that file.
TEST_F(Doctor, ShowsTheOverrideAnotherProcessPutInForce) {
    const std::string other = Path("other.ini");
    mlgtest::WriteFile(other,
                       "[main]\nNumberLangs=1\nDefaultLanguage=0\n[Lang000]\nNAME=Francais\nID=1036\nACP=1252\n");
    const qvrtest::WString wide = qvrtest::Wide(other);
#if defined(_WIN32)
    HMODULE module = LoadLibraryW(qvrtest::Wide(library_).c_str());
    ASSERT_NE(module, nullptr);
    auto initialize = qvrtest::Resolve<decltype(&::InitializeQVRlagTls)>(module, "InitializeQVRlagTls");
    auto setIni = qvrtest::Resolve<decltype(&::SetInitQVRlagIniFileW)>(module, "SetInitQVRlagIniFileW");
    auto uninitialize = qvrtest::Resolve<decltype(&::UnInitializeQVRlagTls)>(module, "UnInitializeQVRlagTls");
#else
    qvrtest::LoadedLibrary copy(library_);
    ASSERT_TRUE(copy.Loaded()) << copy.Error();
    auto initialize = copy.Initialize;
    auto setIni = copy.SetIniFile;
    auto uninitialize = copy.UnInitialize;
#endif
    const TlsHandle h = initialize();
    ASSERT_NE(h, QVRLANGW_INVALID_HANDLE);
    ASSERT_EQ(setIni(h, wide.c_str()), 1);

    const Result r = RunDoctor();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("INI file:  " + other), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the override in force for this copy"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("active:    ID 1036 (position 0, Francais)"), std::string::npos) << r.out;

    EXPECT_EQ(uninitialize(h), 1);
#if defined(_WIN32)
    FreeLibrary(module);
#endif
}

}  // namespace
