// Several processes choosing languages on one INI file at once. The parent
// names the INI file through the shared override and starts the children
// (this program again, with --stress-child). Each child makes handles, which
// read the language list while the others write, and chooses languages one
// after another. Afterwards the file is the
// fixture with one of the written positions in "DefaultLanguage" and every
// other byte as it was, nothing else lies beside it, and a new handle starts
// with the language the file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "child_process.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "stress_support.h"
#include "test_support.h"

namespace {

constexpr int kChildren = 8;
constexpr int kChoices = 40;
constexpr int kLanguages = 4;

// The work of child `index`: the number of checks that failed (its exit
// status), each also told on standard error.
int ChildWork(int index) {
    int failed = 0;
    auto check = [&](bool ok, const std::string &what) {
        if (ok) return;
        ++failed;
        fprintf(stderr, "child %d: %s\n", index, what.c_str());
    };
    TlsHandle handle = QVRLANGW_INVALID_HANDLE;
    for (int i = 0; i < kChoices; ++i) {
        if (i % 10 == 0) {
            // A new handle reads the whole list while the others write it.
            if (handle != QVRLANGW_INVALID_HANDLE) check(UnInitializeQVRlagTls(handle) == 1, "release refused");
            handle = InitializeQVRlagTls();
            const int32_t id = stress::ActiveId(handle);
            check(id >= stress::IdOf(0) && id < stress::IdOf(kLanguages),
                  "choice " + std::to_string(i) + ": a new handle has active ID " + std::to_string(id));
        }
        const int position = (index * 7 + i * 3) % kLanguages;
        check(SetActiveLanguage(handle, stress::IdOf(position)) == 1, "choice " + std::to_string(i) + " refused");
        check(stress::ActiveId(handle) == stress::IdOf(position), "choice " + std::to_string(i) + " not active");
    }
    check(UnInitializeQVRlagTls(handle) == 1, "release refused");
    return failed;
}

TEST(StressProcesses, ChoosingLanguagesOnOneIniFileAtOnce) {
    qvrtest::TempDir dir;
    const std::string ini = dir.Path("shared.ini");
    qvrtest::WriteFile(ini, stress::StressIni(kLanguages, "0"));
    qvrtest::Session parent;
    ASSERT_EQ(parent.UseIni(ini), 1);

    // This program again, as each of the children.
    std::vector<std::unique_ptr<qvrtest::ChildProcess>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.emplace_back(new qvrtest::ChildProcess(qvrtest::SelfProgram(), {"--stress-child", std::to_string(i)}));
        ASSERT_TRUE(children.back()->Started()) << "child " << i << " could not be started";
    }
    std::vector<int> codes;
    for (auto &child : children) codes.push_back(child->Wait());
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 0) << "child " << i << " (see its messages above)";

    const std::string bytes = qvrtest::ReadFile(ini);
    std::string value;
    ASSERT_TRUE(stress::IsStressIniWithDefault(bytes, kLanguages, stress::PositionValues(kLanguages), &value))
        << "the INI file is no longer the fixture with a written position:\n"
        << bytes;
    EXPECT_EQ(stress::DirectoryEntries(dir.Root()), std::vector<std::string>{"shared.ini"});
    const TlsHandle fresh = InitializeQVRlagTls();
    EXPECT_EQ(stress::ActiveId(fresh), stress::IdOf(std::atoi(value.c_str())));
    EXPECT_EQ(UnInitializeQVRlagTls(fresh), 1);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--stress-child") == 0) return ChildWork(std::atoi(argv[2])) == 0 ? 0 : 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
