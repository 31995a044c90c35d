// The INI file beside the library, as a host meets it on a file system whose
// names tell case apart: copies of the library in directories of their own,
// with INI files beside them, loaded by path in child processes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "ini_fixtures.h"
#include "loaded_library.h"
#include "test_support.h"

namespace {

using qvrtest::Failed;
using qvrtest::InChild;
using qvrtest::LoadedLibrary;

// A list of two languages with IDs base + 1 and base + 2, `defaultLanguage`
// active.
std::string TwoLanguages(int base, const std::string &defaultLanguage) {
    return qvrtest::ini::MakeIni("2", defaultLanguage,
                                 {{"One", std::to_string(base + 1), "1252"}, {"Two", std::to_string(base + 2), "1252"}});
}

class ModuleDir : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const std::string &library : libraries_) qvrtest::RemoveSharedBlockFiles(library);
    }

    // A copy of the library in the new directory `name` of the test's
    // directory, with `files` (name, contents) beside it; its path.
    std::string CopyWith(const std::string &name, const std::map<std::string, std::string> &files) {
        const std::string dir = dir_.Path(name);
        if (mkdir(dir.c_str(), 0755) != 0) return "";
        const std::string library = dir + "/libqvrlangw.so";
        if (!qvrtest::CopyBuiltLibrary(library)) return "";
        libraries_.push_back(library);
        for (const auto &f : files) qvrtest::WriteFile(dir + "/" + f.first, f.second);
        return library;
    }

    qvrtest::TempDir dir_;
    std::vector<std::string> libraries_;
};

// Inside a child: loads `library`; a new handle must show `before`, then
// choosing `choose` must hold.
int LoadAndChoose(const std::string &library, int before, int choose) {
    LoadedLibrary lib(library);
    if (!lib.Loaded()) return Failed(2, "load: " + lib.Error());
    TlsHandle h = lib.Initialize();
    int32_t id = INT32_MIN;
    if (lib.GetActive(h, &id) != 1 || id != before)
        return Failed(3, "active " + std::to_string(id) + ", not " + std::to_string(before));
    if (lib.SetActive(h, choose) != 1) return Failed(4, "choice refused");
    lib.UnInitialize(h);
    return 0;
}

TEST_F(ModuleDir, OneFileServesTheListAndTheDefaultLanguage) {
    struct Row {
        const char *name;
        std::vector<std::string> spellings;  // files beside the library, in order: 4500, 4600, 4700
        int active;                          // what a new handle shows
        std::string chosenIn;                // the one file of the list and the default
    };
    const Row rows[] = {
        {"both default names", {"QVRLANG.INI", "QVRlang.ini"}, 4502, "QVRLANG.INI"},
        {"only the lower-case one", {"QVRlang.ini"}, 4502, "QVRlang.ini"},
        {"neither exact: the first in byte order", {"QVRlang.ini", "QVRLANG.ini"}, 4602, "QVRLANG.ini"},
        {"three spellings", {"qvrlang.ini", "QVRlang.ini", "QVRLANG.INI"}, 4702, "QVRLANG.INI"},
    };
    int n = 0;
    for (const Row &row : rows) {
        std::map<std::string, std::string> files;
        // The file meant holds position 1, the others a position outside the
        // list, so a new handle shows an ID only when the default comes from
        // the file that the list came from.
        for (size_t i = 0; i < row.spellings.size(); ++i)
            files[row.spellings[i]] =
                TwoLanguages(4500 + 100 * static_cast<int>(i), row.spellings[i] == row.chosenIn ? "1" : "7");
        const std::string library = CopyWith("copy" + std::to_string(n++), files);
        ASSERT_FALSE(library.empty()) << row.name;
        const int chosen = row.active - 1;
        EXPECT_EQ(InChild([&] { return LoadAndChoose(library, row.active, chosen); }), "exit 0") << row.name;
        const std::string dir = library.substr(0, library.rfind('/') + 1);
        for (size_t i = 0; i < row.spellings.size(); ++i) {
            const std::string &f = row.spellings[i];
            const int base = 4500 + 100 * static_cast<int>(i);
            EXPECT_EQ(qvrtest::ReadFile(dir + f), TwoLanguages(base, f == row.chosenIn ? "0" : "7"))
                << row.name << ": " << f;
        }
    }
}

TEST_F(ModuleDir, DirectoryNamesThatAreNotUtf8FindTheirIniFile) {
    // File names are bytes: the library must find its INI file and write the
    // choice back whatever bytes its directory's name holds.
    struct Row {
        const char *name;
        std::string directory;
    };
    const Row rows[] = {
        {"Latin-1", "caf\xE9"},
        {"UTF-8 and a stray Latin-1 byte", "caf\xC3\xA9-\xE9t\xE9"},
        {"bytes that look like an encoded surrogate", "x\xED\xB2\x80y"},
        {"a lone continuation byte and a cut sequence", "\x80-\xE2\x82"},
        {"UTF-8 only", "caf\xC3\xA9"},
    };
    int n = 0;
    for (const Row &row : rows) {
        const std::string sub = "d" + std::to_string(n++);
        ASSERT_EQ(mkdir(dir_.Path(sub).c_str(), 0755), 0);
        const std::string library = CopyWith(sub + "/" + row.directory, {{"QVRLANG.INI", TwoLanguages(4800, "1")}});
        ASSERT_FALSE(library.empty()) << row.name;
        EXPECT_EQ(InChild([&] { return LoadAndChoose(library, 4802, 4801); }), "exit 0") << row.name;
        const std::string ini = library.substr(0, library.rfind('/') + 1) + "QVRLANG.INI";
        EXPECT_EQ(qvrtest::ReadFile(ini), TwoLanguages(4800, "0")) << row.name << ": the choice was not written";
    }
}

TEST_F(ModuleDir, LoadedByARelativePathKeepsItsIniFileWhenTheHostChangesDirectory) {
    // A host that loads the library by a relative name (dlopen("lib/..."),
    // LD_LIBRARY_PATH=.) and then changes its working directory: the
    // library's directory is the one it was loaded from.
    const std::string library = CopyWith("relative", {{"QVRLANG.INI", TwoLanguages(4900, "1")}});
    ASSERT_FALSE(library.empty());
    const std::string elsewhere = dir_.Path("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    // Another list where a name relative to the new directory would lead.
    ASSERT_EQ(mkdir((elsewhere + "/relative").c_str(), 0755), 0);
    qvrtest::WriteFile(elsewhere + "/relative/QVRLANG.INI", TwoLanguages(5000, "1"));
    EXPECT_EQ(InChild([&] {
                  if (chdir(dir_.Root().c_str()) != 0) return Failed(1, "chdir to the test directory");
                  LoadedLibrary lib("relative/libqvrlangw.so");
                  if (!lib.Loaded()) return Failed(2, "load: " + lib.Error());
                  if (chdir(elsewhere.c_str()) != 0) return Failed(3, "chdir elsewhere");
                  TlsHandle h = lib.Initialize();
                  int32_t id = INT32_MIN;
                  if (lib.GetActive(h, &id) != 1 || id != 4902)
                      return Failed(4, "active " + std::to_string(id) + ", not 4902");
                  if (lib.SetActive(h, 4901) != 1) return Failed(5, "choice refused");
                  lib.UnInitialize(h);
                  return 0;
              }),
              "exit 0");
    EXPECT_EQ(qvrtest::ReadFile(dir_.Path("relative/QVRLANG.INI")), TwoLanguages(4900, "0"))
        << "the choice was not written beside the library";
    EXPECT_EQ(qvrtest::ReadFile(elsewhere + "/relative/QVRLANG.INI"), TwoLanguages(5000, "1"));
}

}  // namespace
