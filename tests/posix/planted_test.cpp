// The library against files that another local user planted where it looks:
// at the names of its shared memory objects in /dev/shm, and beside an INI
// file in a directory everyone may write. Each case loads a copy of the
// library of its own (so that its object names are its own) in a child
// process. The other user is uid 65534: root gives the planted files to it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "loaded_library.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Failed;
using qvrtest::InChild;
using qvrtest::LoadedLibrary;

constexpr uid_t kOther = 65534;

// What lies at a path, for comparing before and after: the kind, and for a
// regular file its mode, owner, size and a hash of its bytes.
std::string Describe(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISDIR(st.st_mode)) return "directory";
    unsigned long long hash = 0xcbf29ce484222325ull;
    for (unsigned char b : qvrtest::ReadFile(path)) hash = (hash ^ b) * 0x100000001b3ull;
    char text[128];
    std::snprintf(text, sizeof text, "file %04o of uid %u, %lld bytes, hash %016llx", st.st_mode & 07777,
                  static_cast<unsigned>(st.st_uid), static_cast<long long>(st.st_size), hash);
    return text;
}

class Planted : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(chmod(dir_.Root().c_str(), 01777), 0);  // as /tmp is
        library_ = dir_.Path("libqvrlangw.so");
        qvrtest::WriteFile(library_, qvrtest::ReadFile(qvrtest::BuiltLibrary()));
        ASSERT_EQ(chmod(library_.c_str(), 0755), 0);
        block_ = qvrtest::SharedBlockFile(library_, geteuid());
        guard_ = qvrtest::SharedBlockFile(library_, geteuid(), ".guard");
        unlink(block_.c_str());
        unlink(guard_.c_str());
        qvrtest::WriteFile(ini_, qvrtest::ini::MakeIni("1", "0", {{"Probe", "4401", "1252"}}));
    }
    void TearDown() override {
        for (const std::string &p : {block_, guard_, victim_}) {
            struct stat st;
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) rmdir(p.c_str());
            else unlink(p.c_str());
        }
    }

    // Inside a child: the copy loads and its INI switch works (with a block
    // of the process's own, if it must). Ends within 30 seconds or dies.
    int LoadAndSwitch() {
        alarm(30);
        LoadedLibrary lib(library_);
        if (!lib.Loaded()) return Failed(2, "load: " + lib.Error());
        TlsHandle h = lib.Initialize();
        if (lib.SetIniFile(h, qvrtest::Wide(ini_).c_str()) != 1) return Failed(3, "switch refused");
        std::string active = lib.ActiveOfNewHandle();
        lib.SetIniFile(h, qvrtest::Wide(dir_.Path("absent.ini")).c_str());
        lib.UnInitialize(h);
        if (active != "4401") return Failed(4, "after the switch a new handle shows " + active);
        return 0;
    }

    qvrtest::TempDir dir_;
    std::string library_, block_, guard_;
    const std::string ini_ = dir_.Path("probe.ini");
    const std::string victim_ = "/dev/shm/qvrtest-victim-" + std::to_string(getpid());
};

TEST_F(Planted, SharedObjectsThatAreNotTheUsersOwnAreLeftAlone) {
    const std::string bytes(4000, 'V');
    struct Row {
        const char *name;
        bool needsRoot;
        std::function<bool()> plant;  // true when all is in place
    };
    const Row rows[] = {
        {"the block a hard link to another file of this user", false,
         [&] {
             qvrtest::WriteFile(victim_, bytes);
             return chmod(victim_.c_str(), 0600) == 0 &&
                    link(victim_.c_str(), block_.c_str()) == 0;
         }},
        {"guard and block one file", false,
         [&] {
             qvrtest::WriteFile(block_, std::string(2718, '\0'));
             return chmod(block_.c_str(), 0600) == 0 &&
                    link(block_.c_str(), guard_.c_str()) == 0;
         }},
        {"the block read-only for its owner", false,
         [&] {
             qvrtest::WriteFile(block_, bytes);
             return chmod(block_.c_str(), 0400) == 0;
         }},
        {"the block readable by others", false,
         [&] {
             qvrtest::WriteFile(block_, bytes);
             return chmod(block_.c_str(), 0644) == 0;
         }},
        {"the block another user's", true,
         [&] {
             qvrtest::WriteFile(block_, bytes);
             return chmod(block_.c_str(), 0600) == 0 &&
                    chown(block_.c_str(), kOther, kOther) == 0;
         }},
        {"the guard another user's", true,
         [&] {
             qvrtest::WriteFile(guard_, std::string());
             return chmod(guard_.c_str(), 0600) == 0 &&
                    chown(guard_.c_str(), kOther, kOther) == 0;
         }},
        {"the block a symbolic link to a file of this user", false,
         [&] {
             qvrtest::WriteFile(victim_, bytes);
             return chmod(victim_.c_str(), 0600) == 0 &&
                    symlink(victim_.c_str(), block_.c_str()) == 0;
         }},
        {"the block a FIFO", false, [&] { return mkfifo(block_.c_str(), 0600) == 0; }},
        {"the block a directory", false, [&] { return mkdir(block_.c_str(), 0700) == 0; }},
    };
    for (const Row &row : rows) {
        if (row.needsRoot && geteuid() != 0) {
            std::printf("skipped \"%s\": needs root to give a file to another user\n", row.name);
            continue;
        }
        TearDown();
        ASSERT_TRUE(row.plant()) << row.name;
        // What was planted stays as it is; the library may make what is missing.
        std::vector<std::pair<std::string, std::string>> planted;
        for (const std::string &p : {block_, guard_, victim_})
            if (Describe(p) != "nothing") planted.emplace_back(p, Describe(p));
        EXPECT_EQ(InChild([&] { return LoadAndSwitch(); }), "exit 0") << row.name;
        for (const auto &p : planted) EXPECT_EQ(Describe(p.first), p.second) << row.name << ": " << p.first;
    }
}

TEST_F(Planted, TheObjectsTheLibraryMadeAreItsOwnAndUsedAgain) {
    // Made under a umask that would leave the owner without write permission.
    EXPECT_EQ(InChild([&] {
                  umask(0277);
                  return LoadAndSwitch();
              }),
              "exit 0");
    for (const std::string &p : {block_, guard_}) {
        struct stat st;
        ASSERT_EQ(lstat(p.c_str(), &st), 0) << p;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << p;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << p;
        EXPECT_EQ(st.st_uid, geteuid()) << p;
        EXPECT_EQ(st.st_nlink, 1u) << p;
    }
    // A process that holds the copy and one started meanwhile share the block.
    qvrtest::HoldingChild holder(
        [&] {
            auto *lib = new LoadedLibrary(library_);
            TlsHandle h = lib->Initialize();
            return lib->SetIniFile(h, qvrtest::Wide(ini_).c_str()) == 1 ? 0 : Failed(2, "switch refused");
        },
        [] { return 0; });
    ASSERT_TRUE(holder.Ready());
    EXPECT_EQ(InChild([&] {
                  LoadedLibrary lib(library_);
                  std::string active = lib.ActiveOfNewHandle();
                  return active == "4401" ? 0 : Failed(3, "the second process shows " + active);
              }),
              "exit 0");
    EXPECT_EQ(holder.Finish(), "exit 0");
}

TEST_F(Planted, AMissingOverrideDoesNotLoadAnotherUsersFileOfOtherCase) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user (uid 65534)";
    const std::string theirs = dir_.Path("APP.INI");
    qvrtest::WriteFile(theirs, qvrtest::ini::MakeIni("1", "0", {{"Theirs", "4402", "1252"}}));
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    std::string end = InChild([&] {
        LoadedLibrary lib(library_);
        if (!lib.Loaded()) return Failed(2, "load: " + lib.Error());
        TlsHandle h = lib.Initialize();
        int32_t result = lib.SetIniFile(h, qvrtest::Wide(dir_.Path("app.ini")).c_str());
        std::string active = lib.ActiveOfNewHandle();
        lib.UnInitialize(h);
        if (result != 0) return Failed(3, "the switch to a missing app.ini answered 1");
        if (active != "none") return Failed(4, "a new handle shows " + active);
        return 0;
    });
    EXPECT_EQ(end, "exit 0");
}

TEST_F(Planted, ChoosingALanguageMakesNoFileWhereAPlantedLinkLeads) {
    // Beside the copy: the INI file under one default name, another user's
    // link that leads nowhere under the other.
    const std::string target = dir_.Path("made-by-the-library.ini");
    qvrtest::WriteFile(dir_.Path("QVRLANG.INI"),
                       qvrtest::ini::MakeIni("2", "0", {{"One", "4411", "1252"}, {"Two", "4412", "1252"}}));
    const std::string link = dir_.Path("QVRlang.ini");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(lchown(link.c_str(), kOther, kOther), 0);
    }
    std::string end = InChild([&] {
        LoadedLibrary lib(library_);
        if (!lib.Loaded()) return Failed(2, "load: " + lib.Error());
        TlsHandle h = lib.Initialize();
        int32_t id = 0;
        if (lib.GetActive(h, &id) != 1 || id != 4411) return Failed(3, "the list beside the copy did not load");
        lib.SetActive(h, 4412);
        lib.UnInitialize(h);
        return 0;
    });
    EXPECT_EQ(end, "exit 0");
    EXPECT_EQ(Describe(target), "nothing") << "choosing a language made a file where the link leads";
    EXPECT_EQ(Describe(link), "link");
}

}  // namespace
