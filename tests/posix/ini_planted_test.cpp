// PlatIniRead and PlatIniWrite against files that another local user planted
// in a directory everyone may write (sticky, as /tmp is). The other user is
// uid 65534: root gives the planted files to it, and runs a child process as
// it where the reader must be an ordinary user.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ini_test_util.h"

namespace {

using initest::Get;
using initest::Put;

constexpr uid_t kOther = 65534;
constexpr uid_t kThird = 65533;

// A directory that every user may write, sticky as /tmp is.
class SharedDir {
  public:
    SharedDir() { chmod(dir_.Root().c_str(), 01777); }
    std::string Path(const std::string &name) const { return dir_.Path(name); }
    const std::string &Root() const { return dir_.Root(); }

  private:
    qvrtest::TempDir dir_;
};

std::string Ini(const std::string &value) { return "[main]\nk=" + value + "\n"; }

// Writes `name` in `dir` holding k=`value`, owned by `owner` (a link to
// `linkTo` when that is not empty).
void Plant(const SharedDir &dir, const std::string &name, uid_t owner, const std::string &value,
           const std::string &linkTo = "") {
    const std::string path = dir.Path(name);
    if (linkTo.empty()) {
        qvrtest::WriteFile(path, Ini(value));
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    } else {
        ASSERT_EQ(symlink(linkTo.c_str(), path.c_str()), 0);
    }
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0);
}

// Runs `body` in a child process as uid 65534; its result, or -1 when the
// child could not become that user.
int AsOtherUser(const std::function<int()> &body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kOther) != 0 || setuid(kOther) != 0) _exit(125);
        _exit(body());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125) return -1;
    return WEXITSTATUS(status);
}

TEST(PosixIniPlanted, CaseFallbackTakesOnlyFilesOfTheCallerOrTheSuperUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user (uid 65534)";
    struct Planted {
        const char *name;
        uid_t owner;
        const char *value;
        const char *linkTo;  // "" for a file
    };
    struct Row {
        const char *name;
        std::vector<Planted> files;
        const char *asked;  // a name that does not exist in this case
        const char *found;  // the value read; "ERROR" when nothing was taken
    };
    const Row rows[] = {
        {"another user's file", {{"APP.INI", kOther, "theirs", ""}}, "app.ini", "ERROR"},
        {"another user's link to a file of ours",
         {{"mine.ini", 0, "mine", ""}, {"APP.INI", kOther, "", "mine.ini"}},
         "app.ini",
         "ERROR"},
        {"ours passed over for theirs that sorts first",
         {{"APP.INI", kOther, "theirs", ""}, {"App.ini", 0, "mine", ""}},
         "app.ini",
         "mine"},
        {"our own file", {{"APP.INI", 0, "mine", ""}}, "app.ini", "mine"},
    };
    for (const Row &row : rows) {
        SharedDir dir;
        for (const Planted &p : row.files) Plant(dir, p.name, p.owner, p.value, p.linkTo);
        EXPECT_EQ(Get(dir.Path(row.asked), "main", "k").text, initest::U(row.found)) << row.name;
        const bool taken = std::string(row.found) != "ERROR";
        EXPECT_EQ(Put(dir.Path(row.asked), "main", "k", "new"), taken ? 1 : 0) << row.name;
        for (const Planted &p : row.files) {
            if (p.linkTo[0] != 0 || p.owner == 0) continue;
            EXPECT_EQ(qvrtest::ReadFile(dir.Path(p.name)), Ini(p.value)) << row.name << ": their file was written";
        }
    }
}

TEST(PosixIniPlanted, AnOrdinaryUserTakesTheSuperUsersFileButNotAThirdUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user (uid 65534)";
    SharedDir dir;
    Plant(dir, "ROOT.INI", 0, "root's");
    Plant(dir, "THIRD.INI", kThird, "third's");
    const std::string rootAsked = dir.Path("root.ini"), thirdAsked = dir.Path("third.ini");
    int result = AsOtherUser([&] {
        int wrong = 0;
        if (Get(rootAsked, "main", "k").text != u"root's") wrong |= 1;
        if (Get(thirdAsked, "main", "k").text != u"ERROR") wrong |= 2;
        return wrong;
    });
    if (result < 0) GTEST_SKIP() << "could not run a process as uid 65534";
    EXPECT_EQ(result & 1, 0) << "the super user's file of other case was not read";
    EXPECT_EQ(result & 2, 0) << "a third user's file of other case was read";
}

TEST(PosixIniPlanted, ADanglingLinkBesideTheFileMakesNoFileAnywhere) {
    // As the library's directory might hold it: the file under one of the
    // two default names, another user's link that leads nowhere under the
    // other one.
    SharedDir dir;
    initest::MakeDir(dir.Path("elsewhere"));
    const std::string target = dir.Path("elsewhere/made.ini");
    qvrtest::WriteFile(dir.Path("QVRLANG.INI"), std::string("[main]\nDefaultLanguage=0\n"));
    ASSERT_EQ(symlink(target.c_str(), dir.Path("QVRlang.ini").c_str()), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(lchown(dir.Path("QVRlang.ini").c_str(), kOther, kOther), 0);
    }

    EXPECT_EQ(Put(dir.Path("QVRlang.ini"), "main", "DefaultLanguage", "1"), 0);
    EXPECT_FALSE(initest::StateOf(target).exists) << "the write made the link's target";
    EXPECT_TRUE(S_ISLNK(initest::StateOf(dir.Path("QVRlang.ini"), false).mode));
    EXPECT_EQ(qvrtest::ReadFile(dir.Path("QVRLANG.INI")), "[main]\nDefaultLanguage=0\n");
}

// A symbolic link in a sticky directory that everyone may write is followed
// by a write only when it belongs to the writer or to the directory's owner:
// the rule of the kernel's fs.protected_symlinks, kept by the library
// whatever that setting is (it is off on some systems), so that another
// user's link cannot make root rewrite a file of root's.
TEST(PosixIniPlanted, ALinkOfAnotherUserInASharedDirectoryIsNotWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give links to other users (uid 65534, 65533)";
    struct Row {
        const char *name;
        mode_t dirMode;
        uid_t linkOwner;
        bool asOther;  // the writer is uid 65534, else root
        bool written;
    };
    const Row rows[] = {
        {"sticky, everyone writes, another user's link", 01777, kOther, false, false},
        {"sticky, everyone writes, the writer's own link", 01777, 0, false, true},
        {"not sticky: the link is followed", 0777, kOther, false, true},
        {"sticky, not written by everyone: the link is followed", 01755, kOther, false, true},
        {"an ordinary user through the directory owner's link", 01777, 0, true, true},
        {"an ordinary user through the own link", 01777, kOther, true, true},
        {"an ordinary user through a third user's link", 01777, kThird, true, false},
    };
    for (const Row &row : rows) {
        SharedDir dir;
        ASSERT_EQ(chmod(dir.Root().c_str(), row.dirMode), 0);
        qvrtest::TempDir mine;
        ASSERT_EQ(chmod(mine.Root().c_str(), 0755), 0);
        const std::string target = mine.Path("mine.ini");
        qvrtest::WriteFile(target, std::string("[main]\nk=mine\n"));
        if (row.asOther) {
            ASSERT_EQ(chown(target.c_str(), kOther, kOther), 0);
        }
        Plant(dir, "link.ini", row.linkOwner, "", target);
        const std::string link = dir.Path("link.ini");
        int answer;
        if (row.asOther) {
            answer = AsOtherUser([&] { return Put(link, "main", "k", "theirs"); });
            if (answer < 0) GTEST_SKIP() << "could not run a process as uid 65534";
        } else {
            answer = Put(link, "main", "k", "theirs");
        }
        EXPECT_EQ(answer, row.written ? 1 : 0) << row.name;
        EXPECT_EQ(qvrtest::ReadFile(target), row.written ? "[main]\nk=theirs\n" : "[main]\nk=mine\n") << row.name;
        EXPECT_TRUE(S_ISLNK(initest::StateOf(link, false).mode)) << row.name;
    }
}

}  // namespace
