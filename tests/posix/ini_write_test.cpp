// PlatIniWrite on POSIX: what it changes and keeps in the file, links,
// permissions, file name case and what it refuses.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ini_test_util.h"

namespace {

using initest::Get;
using initest::Put;
using initest::U;
using initest::WString;

// Checks PlatIniWrite by laying out a file, calling it and comparing the raw bytes, so that a
// change outside the value shows too. Beyond the bytes, tests compare the inode number, which
// tells a change in place from a new file renamed over the old one, the modification time, which
// tells whether anything was written, and the directory listing, which shows files left behind.
// The UTF-16 helpers build file contents unit by unit. Cases for an ordinary user's permissions
// run in a child process that gives up root first, since root passes the kernel's permission
// checks.
std::string Utf16Le(const std::u16string &text, bool bom = true) {
    std::string out = bom ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// The mark FE FF comes first and the high byte leads in each unit: 00E4 is stored as 00 E4.
std::string Utf16Be(const std::u16string &text) {
    std::string out = "\xFE\xFF";
    for (char16_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

const std::string kDl = "DefaultLanguage";

// The contents may hold zero bytes, as UTF-16 text does, so they are strings with a length.
// readBack can differ from value: a quoted text with blanks around it is stored as given, but
// reading drops the blanks and the quotes.
struct EditCase {
    const char *name;
    std::string before;
    const char *section;
    std::string key;
    std::string value;   // UTF-8
    std::string after;
    WString readBack;    // what reading the key gives afterwards
};

TEST(PosixIniWrite, ChangesOnlyTheValueBytesOrAddsOneLine) {
    const std::string crlf = "[main]\r\nNumberLangs=2\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=English\r\n";
    // The replaced part ends at the last character that is not blank, a trailing comment included:
    // a quoted 0 with the comment ; z becomes 1, and the blank and tab behind it stay. An added
    // line takes the line end that the file uses, or CRLF in an empty file. Added after a last
    // line without a line end, it gets none itself, whereas a new section ends its lines. The
    // length 30 in the NUL row is 24 bytes of text, the NUL and 5 bytes behind it; without it the
    // string would stop at the NUL.
    const EditCase cases[] = {
        {"CRLF", crlf, "main", kDl, "1",
         "[main]\r\nNumberLangs=2\r\nDefaultLanguage=1\r\n[Lang000]\r\nNAME=English\r\n", u"1"},
        {"LF, longer value", "[main]\nDefaultLanguage=0\n[x]\nk=v\n", "main", kDl, "12",
         "[main]\nDefaultLanguage=12\n[x]\nk=v\n", u"12"},
        {"CR", "[main]\rDefaultLanguage=10\r[x]\rk=v\r", "main", kDl, "2", "[main]\rDefaultLanguage=2\r[x]\rk=v\r",
         u"2"},
        {"messy layout, quoted old value with comment",
         "; c\n\n  [ Main ] ; s\n\t defaultlanguage   =   \"0\"  ; z \t\n\n[x]\n", "main", kDl, "1",
         "; c\n\n  [ Main ] ; s\n\t defaultlanguage   =   1 \t\n\n[x]\n", u"1"},
        {"section and key found in other case", "[MAIN]\ndefaultlanguage=0\n", "main", kDl, "3",
         "[MAIN]\ndefaultlanguage=3\n", u"3"},
        {"empty old value", "[main]\nDefaultLanguage=\nk=v\n", "main", kDl, "1", "[main]\nDefaultLanguage=1\nk=v\n",
         u"1"},
        {"blank old value: the blanks stay after it", "[main]\nDefaultLanguage=   \n", "main", kDl, "1",
         "[main]\nDefaultLanguage=1   \n", u"1"},
        {"empty new value", "[main]\nDefaultLanguage=0\n", "main", kDl, "", "[main]\nDefaultLanguage=\n", u""},
        {"text after a NUL stays", std::string("[main]\nDefaultLanguage=0\0junk\n", 30), "main", kDl, "1",
         std::string("[main]\nDefaultLanguage=1\0junk\n", 30), u"1"},
        {"first of two keys", "[main]\nDefaultLanguage=0\nDefaultLanguage=3\n", "main", kDl, "1",
         "[main]\nDefaultLanguage=1\nDefaultLanguage=3\n", u"1"},
        {"comment line of the same name stays", "[main]\n;DefaultLanguage=0\n#DefaultLanguage=0\nDefaultLanguage=0\n",
         "main", kDl, "1", "[main]\n;DefaultLanguage=0\n#DefaultLanguage=0\nDefaultLanguage=1\n", u"1"},
        {"value with blanks and quotes written as given", "[main]\nDefaultLanguage=0\n", "main", kDl, " \"a b\" ",
         "[main]\nDefaultLanguage= \"a b\" \n", u"a b"},
        // encodings
        {"UTF-16LE", Utf16Le(u"[main]\r\nDefaultLanguage=0\r\nNAME=\x65E5\r\n"), "main", kDl,
         "\xE6\x97\xA5\xE6\x9C\xAC", Utf16Le(u"[main]\r\nDefaultLanguage=\x65E5\x672C\r\nNAME=\x65E5\r\n"),
         u"\x65E5\x672C"},
        {"UTF-16LE with a stray last byte", Utf16Le(u"[main]\nDefaultLanguage=0\n") + "z", "main", kDl, "1",
         Utf16Le(u"[main]\nDefaultLanguage=1\n") + "z", u"1"},
        {"UTF-16BE", Utf16Be(u"[main]\nDefaultLanguage=0\n"), "main", kDl, "\xC3\xA4",
         Utf16Be(u"[main]\nDefaultLanguage=\x00E4\n"), u"\x00E4"},
        {"UTF-8 BOM", "\xEF\xBB\xBF[main]\r\nDefaultLanguage=0\r\nNAME=Fran\xC3\xA7" "ais\r\n", "main", kDl,
         "\xC3\xA4", "\xEF\xBB\xBF[main]\r\nDefaultLanguage=\xC3\xA4\r\nNAME=Fran\xC3\xA7" "ais\r\n", u"\x00E4"},
        {"UTF-8 without BOM", "[main]\nDefaultLanguage=0\nNAME=Fran\xC3\xA7" "ais\n", "main", kDl,
         "\xC3\xA4\xE6\x97\xA5", "[main]\nDefaultLanguage=\xC3\xA4\xE6\x97\xA5\nNAME=Fran\xC3\xA7" "ais\n",
         u"\x00E4\x65E5"},
        // As the Windows call writes them: a best fit where 1252 has one,
        // else '?' for every unit (a pair gives two).
        {"Windows-1252: best fit or '?' for what it lacks", "[main]\nDefaultLanguage=0\nNAME=Fran\xE7" "ais\n",
         "main", kDl, "\xC3\xA4\xE6\x97\xA5\xE2\x82\xAC\xF0\x9F\x98\x80\xC4\x80",
         "[main]\nDefaultLanguage=\xE4?\x80??A\nNAME=Fran\xE7" "ais\n", u"\x00E4?\x20AC??A"},
        // new lines
        {"key absent: after the section's last key, before blanks and comments",
         "[main]\nNumberLangs=2\n\n; next\n[x]\nk=v\n", "main", kDl, "1",
         "[main]\nNumberLangs=2\nDefaultLanguage=1\n\n; next\n[x]\nk=v\n", u"1"},
        {"key absent from a section without keys", "[main] ; c\r\n[x]\r\n", "main", kDl, "1",
         "[main] ; c\r\nDefaultLanguage=1\r\n[x]\r\n", u"1"},
        {"key absent, last line without line end", "[main]\nk=v", "main", kDl, "1", "[main]\nk=v\nDefaultLanguage=1",
         u"1"},
        {"key line without '=' is no key", "[main]\r\nDefaultLanguage\r\n", "main", kDl, "1",
         "[main]\r\nDefaultLanguage=1\r\nDefaultLanguage\r\n", u"1"},
        {"key only in a second section of the name: added to the first",
         "[main]\nk=v\n[x]\n[main]\nDefaultLanguage=0\n", "main", kDl, "1",
         "[main]\nk=v\nDefaultLanguage=1\n[x]\n[main]\nDefaultLanguage=0\n", u"1"},
        {"section absent, file without final line end", "[x]\rk=v", "main", kDl, "1",
         "[x]\rk=v\r[main]\rDefaultLanguage=1\r", u"1"},
        {"section absent in UTF-16LE", Utf16Le(u"[x]\r\n"), "main", kDl, "1",
         Utf16Le(u"[x]\r\n[main]\r\nDefaultLanguage=1\r\n"), u"1"},
        {"section and key names written trimmed", "", "  main\t", " " + kDl + " ", "1",
         "[main]\r\nDefaultLanguage=1\r\n", u"1"},
        {"0-byte file", "", "main", kDl, "1", "[main]\r\nDefaultLanguage=1\r\n", u"1"},
        {"file of a UTF-16LE BOM only", "\xFF\xFE", "main", kDl, "1",
         Utf16Le(u"[main]\r\nDefaultLanguage=1\r\n"), u"1"},
        {"file of a UTF-8 BOM only", "\xEF\xBB\xBF", "main", kDl, "\xC3\xA4",
         "\xEF\xBB\xBF[main]\r\nDefaultLanguage=\xC3\xA4\r\n", u"\x00E4"},
    };
    for (const EditCase &c : cases) {
        qvrtest::TempDir dir;
        std::string path = dir.Path("t.ini");
        qvrtest::WriteFile(path, c.before);
        EXPECT_EQ(Put(path, c.section, c.key, c.value), 1) << c.name;
        // Both sides go through Show so that a failure prints control and high bytes as escapes.
        // It escapes the backslash too, so different bytes cannot give the same text.
        EXPECT_EQ(initest::Show(qvrtest::ReadFile(path)), initest::Show(c.after)) << c.name;
        EXPECT_EQ(Get(path, c.section, c.key).text, c.readBack) << c.name;
        EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{"t.ini"}) << c.name << ": left files";
    }
}

// A write needs a file that exists: a missing name gives 0 whether or not its directory is there,
// and the listing proves that neither file nor directory was made.
TEST(PosixIniWrite, NeverCreatesAFile) {
    const char *const missing[] = {"new.ini", "no/such/dir/new.ini", "QVRLANG.INI"};
    for (const char *name : missing) {
        qvrtest::TempDir dir;
        EXPECT_EQ(Put(dir.Path(name), "main", kDl, "1"), 0) << name;
        EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{}) << name << ": something was created";
    }
}

// The answer is 1 although nothing is written: the caller asked for a state that already holds.
TEST(PosixIniWrite, WritingTheValueAlreadyThereWritesNothing) {
    struct SameCase {
        const char *name;
        std::string bytes;
    };
    const SameCase cases[] = {
        {"plain", "[main]\r\nDefaultLanguage=1\r\n"},
        {"messy", "; c\n\n[main]\n  DefaultLanguage = 1  \n\n"},
        {"UTF-16LE", Utf16Le(u"[main]\r\nDefaultLanguage=1\r\n")},
    };
    for (const SameCase &c : cases) {
        qvrtest::TempDir dir;
        std::string path = dir.Path("t.ini");
        qvrtest::WriteFile(path, c.bytes);
        // With an old time on the file a rewrite shows even when the whole case runs within one
        // tick of the file system's clock.
        initest::SetOldMtime(path);
        initest::FileState before = initest::StateOf(path);
        EXPECT_EQ(Put(path, "main", kDl, "1"), 1) << c.name;
        initest::FileState after = initest::StateOf(path);
        EXPECT_EQ(qvrtest::ReadFile(path), c.bytes) << c.name;
        // A replaced file has another inode number, while a write of equal bytes in place keeps
        // that number but changes the time, so both are compared.
        EXPECT_EQ(after.ino, before.ino) << c.name << ": file replaced";
        EXPECT_TRUE(initest::SameMtime(before, after)) << c.name << ": modification time changed";
    }
}

// A value of as many bytes as the old one is written into the file itself;
// one of another length makes a new file renamed over the old. Both keep
// the permission bits and the owner.
TEST(PosixIniWrite, KeepsPermissionBitsAndOwner) {
    const bool root = geteuid() == 0;
    for (mode_t mode : {0600, 0640, 0664, 0755, 02770}) {
        qvrtest::TempDir dir;
        std::string path = dir.Path("t.ini");
        qvrtest::WriteFile(path, std::string("[main]\nDefaultLanguage=0\n"));
        if (root) {
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        // The mode is set after the owner, because a change of owner can clear the set-group-ID
        // bit that 02770 carries.
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        // The rows build on one another, starting from the value 0: 1 replaces one byte by one, 12
        // grows it to two, 34 replaces two by two and 5 shrinks it to one. Swapping rows would
        // change which of them keep the file.
        const struct {
            const char *value;
            bool inPlace;
        } writes[] = {{"1", true}, {"12", false}, {"34", true}, {"5", false}};
        for (const auto &w : writes) {
            initest::FileState before = initest::StateOf(path);
            ASSERT_EQ(Put(path, "main", kDl, w.value), 1) << std::oct << mode << " " << w.value;
            initest::FileState after = initest::StateOf(path);
            EXPECT_EQ(qvrtest::ReadFile(path), std::string("[main]\nDefaultLanguage=") + w.value + "\n");
            EXPECT_EQ(after.ino == before.ino, w.inPlace) << std::oct << mode << " " << w.value;
            EXPECT_EQ(after.mode & 07777, mode) << std::oct << mode;
            EXPECT_EQ(after.uid, before.uid) << std::oct << mode;
            EXPECT_EQ(after.gid, before.gid) << std::oct << mode;
        }
        EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{"t.ini"}) << std::oct << mode;
    }
}

// A change in place is written where it lies within one 512-byte sector, so
// that a crash leaves the old or the new bytes; a value across a sector
// boundary goes by way of a new file.
TEST(PosixIniWrite, InPlaceOnlyWithinOneSector) {
    // The value's two bytes stand at pad + 25 and pad + 26: across the
    // boundary at byte 512 for a pad of 486.
    for (size_t pad : {size_t{400}, size_t{485}, size_t{486}, size_t{487}, size_t{600}}) {
        qvrtest::TempDir dir;
        std::string path = dir.Path("t.ini");
        // 8 bytes stand before the padding and 17 after it, hence pad + 25 for the start of the
        // value.
        const std::string head = "[main]\n;" + std::string(pad, 'x') + "\nDefaultLanguage=";
        qvrtest::WriteFile(path, head + "10\n");
        const size_t at = head.size();
        initest::FileState before = initest::StateOf(path);
        ASSERT_EQ(Put(path, "main", kDl, "23"), 1) << pad;
        EXPECT_EQ(qvrtest::ReadFile(path), head + "23\n") << pad;
        // For a pad of 485 the bytes are 510 and 511, both in sector 0; for 486 they are 511 and
        // 512, in sectors 0 and 1; for 487 they are 512 and 513, both in sector 1. The 486 case is
        // thus the one that must change the inode number, although the new value is as long as the
        // old.
        const bool oneSector = at / 512 == (at + 1) / 512;
        EXPECT_EQ(initest::StateOf(path).ino == before.ino, oneSector) << "value at byte " << at;
    }
}

TEST(PosixIniWrite, WritesThroughSymbolicLinks) {
    struct LinkCase {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links;  // link (under the root) -> its text
        std::string target;                                      // file the chain ends at
        bool targetExists;                                       // else the write is refused
    };
    // A relative link text is resolved from the directory that holds the link, so ../b/real.ini in
    // a means b/real.ini under the root, and hop.ini means a/hop.ini.
    const LinkCase cases[] = {
        {"relative, into another directory", {{"a/link.ini", "../b/real.ini"}}, "b/real.ini", true},
        {"absolute", {{"a/link.ini", "@/b/real.ini"}}, "b/real.ini", true},
        {"chain of two", {{"a/link.ini", "hop.ini"}, {"a/hop.ini", "../b/real.ini"}}, "b/real.ini", true},
        {"dangling: refused, no target made", {{"a/link.ini", "../b/new.ini"}}, "b/new.ini", false},
        {"chain ending nowhere: refused", {{"a/link.ini", "hop.ini"}, {"a/hop.ini", "../b/new.ini"}}, "b/new.ini", false},
    };
    for (const LinkCase &c : cases) {
        qvrtest::TempDir dir;
        initest::MakeDir(dir.Path("a"));
        initest::MakeDir(dir.Path("b"));
        for (const auto &l : c.links) {
            // The path of the temporary directory is known at run time, so an absolute text is
            // written with @ for it: @/b/real.ini becomes the root followed by /b/real.ini.
            std::string text = l.second[0] == '@' ? dir.Root() + l.second.substr(1) : l.second;
            ASSERT_EQ(symlink(text.c_str(), dir.Path(l.first).c_str()), 0) << c.name;
        }
        std::string target = dir.Path(c.target);
        if (c.targetExists) {
            qvrtest::WriteFile(target, std::string("[main]\nDefaultLanguage=0\nk=v\n"));
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        }
        ASSERT_EQ(Put(dir.Path("a/link.ini"), "main", kDl, "1"), c.targetExists ? 1 : 0) << c.name;
        for (const auto &l : c.links) {
            // Looks at the link itself; following it would report the file behind it and never a
            // link.
            initest::FileState s = initest::StateOf(dir.Path(l.first), false);
            EXPECT_TRUE(S_ISLNK(s.mode)) << c.name << ": " << l.first << " is no longer a link";
        }
        if (!c.targetExists) {
            EXPECT_FALSE(initest::StateOf(target).exists) << c.name << ": the write made the link's target";
            continue;
        }
        EXPECT_EQ(qvrtest::ReadFile(target), "[main]\nDefaultLanguage=1\nk=v\n") << c.name;
        EXPECT_EQ(initest::StateOf(target).mode & 07777, 0640u) << c.name;
        EXPECT_EQ(Get(dir.Path("a/link.ini"), "main", kDl).text, u"1") << c.name;
    }
}

// Root passes the kernel's checks whatever the bits say, so when the tests run as root these
// refusals prove that the mode itself is looked at.
TEST(PosixIniWrite, RefusesFilesWithoutWritePermissionEvenForRoot) {
    for (mode_t mode : {0444, 0400, 0555, 0000}) {
        qvrtest::TempDir dir;
        std::string path = dir.Path("t.ini");
        const std::string bytes = "[main]\nDefaultLanguage=0\n";
        qvrtest::WriteFile(path, bytes);
        initest::SetOldMtime(path);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        initest::FileState before = initest::StateOf(path);
        EXPECT_EQ(Put(path, "main", kDl, "1"), 0) << std::oct << mode;
        // Writing a value that is already there to a writable file answers 1 without touching it;
        // here the missing permission comes first and the answer is 0.
        EXPECT_EQ(Put(path, "main", kDl, "0"), 0) << std::oct << mode << " (value already there)";
        EXPECT_EQ(Put(path, "main", "NewKey", "1"), 0) << std::oct << mode;
        initest::FileState after = initest::StateOf(path);
        // Makes the file readable again for the comparison, which a mode of 0000 would stop for an
        // ordinary user. The state was taken before this.
        chmod(path.c_str(), 0644);
        EXPECT_EQ(qvrtest::ReadFile(path), bytes) << std::oct << mode;
        EXPECT_EQ(after.ino, before.ino) << std::oct << mode;
        EXPECT_TRUE(initest::SameMtime(before, after)) << std::oct << mode;
        EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{"t.ini"}) << std::oct << mode;
    }
}

// Write permission as an ordinary user sees it: run in a child process that
// drops to uid/gid 65534 when the tests run as root. In a directory the user
// may not write, a file the user may write is changed in place: a shorter
// value padded with blanks, a longer one by rewriting the file from the
// value on, undone when that write fails (here: the file may not grow, as
// on a full disk).
TEST(PosixIniWrite, AsAnOrdinaryUserNeedsWritePermissionOnTheFile) {
    // Makes 10280 bytes: 10 sections of 31 bytes, 90 of 33 and 200 of 35. With the 25 bytes put
    // before it the file has 10305, so moving the text behind the value goes well past the limit
    // of 4096 bytes set in one row below.
    const std::string big = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "[Lang" + std::to_string(i) + "]\nNAME=Language number " + std::to_string(i) + "\n";
        return s;
    }();
    // The child makes the files and so owns them, which means that the owner's bits decide: 0446
    // is refused although others may write. For a ret of 0 the file has to hold its old contents.
    struct PermCase {
        const char *name;
        mode_t fileMode, dirMode;
        std::string before;
        const char *key, *value;
        rlim_t sizeLimit;  // bytes the child's files may hold; 0: no limit
        int ret;
        std::string after;  // for ret 1
        bool sameFile;      // for ret 1: changed in place
    };
    const std::string dl0 = "[main]\nDefaultLanguage=0\nk=v\n";
    // The padded row keeps the length: the old value with its comment, 10 // c, takes 7
    // characters, and 9 with six blanks takes 7 as well. With the directory open a longer value
    // arrives by way of a new file, so sameFile is false; with it closed no file can be made or
    // renamed there and the old one is rewritten.
    const PermCase cases[] = {
        {"writable: same length", 0644, 0755, dl0, "DefaultLanguage", "1", 0, 1, "[main]\nDefaultLanguage=1\nk=v\n", true},
        {"writable: longer", 0644, 0755, dl0, "DefaultLanguage", "10", 0, 1, "[main]\nDefaultLanguage=10\nk=v\n", false},
        {"write bit only for others", 0446, 0755, dl0, "DefaultLanguage", "1", 0, 0, "", false},
        {"no write bits", 0444, 0755, dl0, "DefaultLanguage", "1", 0, 0, "", false},
        {"directory closed: same length", 0644, 0555, dl0, "DefaultLanguage", "1", 0, 1,
         "[main]\nDefaultLanguage=1\nk=v\n", true},
        {"directory closed: shorter, padded", 0644, 0555, "[main]\nDefaultLanguage=10 // c\nk=v\n", "DefaultLanguage",
         "9", 0, 1, "[main]\nDefaultLanguage=9      \nk=v\n", true},
        {"directory closed: longer", 0644, 0555, dl0, "DefaultLanguage", "100", 0, 1,
         "[main]\nDefaultLanguage=100\nk=v\n", true},
        {"directory closed: longer, file of many pages", 0644, 0555, "[main]\nDefaultLanguage=9\n" + big,
         "DefaultLanguage", "10", 0, 1, "[main]\nDefaultLanguage=10\n" + big, true},
        {"directory closed: a key added", 0644, 0555, dl0, "New", "x", 0, 1, "[main]\nDefaultLanguage=0\nk=v\nNew=x\n",
         true},
        {"directory closed: longer, the file may not grow", 0644, 0555, "[main]\nDefaultLanguage=9\n" + big,
         "DefaultLanguage", "10", 4096, 0, "", false},
        {"directory closed, file read-only", 0444, 0555, dl0, "DefaultLanguage", "1", 0, 0, "", false},
    };
    const size_t count = sizeof cases / sizeof cases[0];
    qvrtest::TempDir dir;
    const bool root = geteuid() == 0;
    // The child makes its own directories under this one, so it has to own it after dropping root.
    if (root) {
        ASSERT_EQ(chown(dir.Root().c_str(), 65534, 65534), 0);
    }
    // The child's verdicts, one byte per case ('1': as expected).
    int verdicts[2];
    // A failed check in the child would not be counted in this process, so the child sends its
    // results through a pipe and the parent checks them.
    ASSERT_EQ(pipe(verdicts), 0);
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(verdicts[0]);
        // The user comes last: once setuid has given up root, the groups can no longer be changed.
        if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(255);
        // Going past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write fails with an error instead, as it would on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        std::string results;
        try {
            for (size_t i = 0; i < count; ++i) {
                const PermCase &c = cases[i];
                std::string sub = dir.Path("c" + std::to_string(i));
                std::string path = sub + "/t.ini";
                initest::MakeDir(sub);
                qvrtest::WriteFile(path, c.before);
                // The directory is closed last, after the file has been made in it; a mode of 0555
                // would refuse the new file.
                bool ok = chmod(path.c_str(), c.fileMode) == 0 && chmod(sub.c_str(), c.dirMode) == 0;
                const ino_t before = initest::StateOf(path).ino;
                struct rlimit limit, old;
                getrlimit(RLIMIT_FSIZE, &old);
                limit = old;
                // Lowers the soft limit alone. The hard limit stays, so that a user without root
                // may raise the soft one again after the write.
                if (c.sizeLimit != 0) limit.rlim_cur = c.sizeLimit;
                ok = ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
                ok = ok && Put(path, "main", c.key, c.value) == c.ret;
                setrlimit(RLIMIT_FSIZE, &old);
                chmod(path.c_str(), 0644);
                // A refused write must leave the old bytes: in the row with the size limit, bytes
                // below 4096 may have been rewritten before the failure, and these have to be put
                // back.
                ok = ok && qvrtest::ReadFile(path) == (c.ret == 1 ? c.after : c.before);
                ok = ok && (c.ret == 0 || (initest::StateOf(path).ino == before) == c.sameFile);
                ok = ok && initest::ListDir(sub) == std::vector<std::string>{"t.ini"};
                // Opens the directory again, since a closed one does not let an ordinary user
                // remove its files.
                chmod(sub.c_str(), 0755);
                results.push_back(ok ? '1' : '0');
            }
        } catch (...) {
            // An exception must not travel up into the child's copy of the test framework. _exit
            // also runs no destructors, so the TempDir object is left to the parent.
            _exit(254);
        }
        // One byte a case makes 11 bytes, which fit in the pipe, so the write does not wait for
        // the parent.
        _exit(write(verdicts[1], results.data(), results.size()) == static_cast<ssize_t>(results.size()) ? 0 : 253);
    }
    // While the parent holds the writing end open, its read below would never see the end of the
    // data.
    close(verdicts[1]);
    std::string results;
    char chunk[64];
    for (ssize_t got; (got = read(verdicts[0], chunk, sizeof chunk)) > 0;) results.append(chunk, static_cast<size_t>(got));
    close(verdicts[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    int code = WEXITSTATUS(status);
    ASSERT_NE(code, 255) << "cannot become uid 65534";
    ASSERT_NE(code, 254) << "cannot lay out the files";
    // Without this check a short answer would lead the loop below past the end of the results.
    ASSERT_EQ(results.size(), count);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(results[i], '1') << cases[i].name;
}

TEST(PosixIniWrite, RefusesWhatItCannotWriteAndLeavesTheFileAsItWas) {
    struct BadCase {
        const char *name;
        std::string path;  // under the root; "" = empty path, "/" = the root itself,
                           // "<surrogate>" = a name of one unpaired surrogate
        WString section, key, value;
    };
    const std::string bytes = "[main]\nDefaultLanguage=0\n";
    // A line break in the value would end the line and start another: 1, LF and [evil] would put a
    // new header into the file. A new key is refused when its line would not read back as that
    // key: a=b with the value 1 would read as key a with the value b=1.
    const BadCase cases[] = {
        {"missing directory", "nodir/t.ini", u"main", u"DefaultLanguage", u"1"},
        {"empty path", "", u"main", u"DefaultLanguage", u"1"},
        {"path is a directory", "/", u"main", u"DefaultLanguage", u"1"},
        {"path with an unpaired surrogate", "<surrogate>", u"main", u"DefaultLanguage", u"1"},
        {"FIFO", "fifo", u"main", u"DefaultLanguage", u"1"},
        {"LF in the value", "t.ini", u"main", u"DefaultLanguage", u"1\n[evil]"},
        {"CR in the value", "t.ini", u"main", u"DefaultLanguage", u"1\rx=y"},
        {"line break in the key", "t.ini", u"main", u"Default\nLanguage", u"1"},
        {"line break in the section", "t.ini", u"ma\rin", u"DefaultLanguage", u"1"},
        {"new key with '='", "t.ini", u"main", u"a=b", u"1"},
        {"new key that would be a comment", "t.ini", u"main", u";k", u"1"},
        {"new key that would be a header", "t.ini", u"main", u"[k]", u"1"},
        {"new empty key", "t.ini", u"main", u"", u"1"},
    };
    for (const BadCase &c : cases) {
        qvrtest::TempDir dir;
        std::string ini = dir.Path("t.ini");
        qvrtest::WriteFile(ini, bytes);
        ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
        std::vector<std::string> listing = initest::ListDir(dir.Root());
        // The surrogate row is joined in UTF-16, because half a pair has no valid form in UTF-8
        // that U could convert.
        WString path = c.path.empty() ? WString()
                       : c.path == "/" ? U(dir.Root())
                       : c.path == "<surrogate>" ? U(dir.Root() + "/") + u"\xD800"
                                                  : U(dir.Path(c.path));
        EXPECT_EQ(PlatIniWrite(path.c_str(), c.section.c_str(), c.key.c_str(), c.value.c_str()), 0) << c.name;
        EXPECT_EQ(qvrtest::ReadFile(ini), bytes) << c.name;
        EXPECT_EQ(initest::ListDir(dir.Root()), listing) << c.name;
    }
    qvrtest::TempDir dir;
    std::string ini = dir.Path("t.ini");
    qvrtest::WriteFile(ini, bytes);
    const WString iniW = U(ini);
    for (int which = 0; which < 4; ++which) {
        const QvrWChar *args[4] = {iniW.c_str(), u"main", u"DefaultLanguage", u"1"};
        args[which] = nullptr;
        EXPECT_EQ(PlatIniWrite(args[0], args[1], args[2], args[3]), 0) << "null argument " << which;
    }
    EXPECT_EQ(qvrtest::ReadFile(ini), bytes);
}

TEST(PosixIniWrite, RefusesFilesOver64MiB) {
    qvrtest::TempDir dir;
    std::string path = dir.Path("big.ini");
    qvrtest::WriteFile(path, std::string("[main]\nDefaultLanguage=0\n"));
    ASSERT_EQ(truncate(path.c_str(), off_t{64} * 1024 * 1024 + 1), 0);
    // Has to follow truncate, which sets the modification time itself.
    initest::SetOldMtime(path);
    initest::FileState before = initest::StateOf(path);
    EXPECT_EQ(Put(path, "main", kDl, "1"), 0);
    initest::FileState after = initest::StateOf(path);
    EXPECT_EQ(after.ino, before.ino);
    EXPECT_TRUE(initest::SameMtime(before, after));
    EXPECT_EQ(initest::ListDir(dir.Root()), std::vector<std::string>{"big.ini"});
}

TEST(PosixIniWrite, InjectedFaultFailsOneWrite) {
    qvrtest::TempDir dir;
    std::string path = dir.Path("t.ini");
    qvrtest::WriteFile(path, std::string("[main]\nDefaultLanguage=0\n"));
    // Armed with 2, the fault strikes the second write: 1 is written, 2 is refused and the file
    // still holds 1, then 3 is written. The count of 3 includes the refused write.
    PlatFaultArm(kPlatFaultIniWrite, 2);
    EXPECT_EQ(Put(path, "main", kDl, "1"), 1);
    EXPECT_EQ(Put(path, "main", kDl, "2"), 0);
    EXPECT_EQ(qvrtest::ReadFile(path), "[main]\nDefaultLanguage=1\n");
    EXPECT_EQ(Put(path, "main", kDl, "3"), 1);
    EXPECT_EQ(PlatFaultCalls(kPlatFaultIniWrite), 3u);
    PlatFaultArm(kPlatFaultIniWrite, 0);
    EXPECT_EQ(qvrtest::ReadFile(path), "[main]\nDefaultLanguage=3\n");
}

TEST(PosixIniWrite, FileNameMatchesWithoutCaseWhenTheExactNameIsMissing) {
    struct FileCase {
        const char *name;
        std::vector<const char *> files;  // each holds DefaultLanguage=0
        const char *written;              // name passed to the write
        const char *changed;              // the file that must hold the new value; null: refused
    };
    const FileCase cases[] = {
        {"other case", {"QVRlang.ini"}, "QVRLANG.INI", "QVRlang.ini"},
        {"exact name first", {"QVRlang.ini", "QVRLANG.INI"}, "QVRLANG.INI", "QVRLANG.INI"},
        {"no file: refused, nothing made", {}, "QVRLANG.INI", nullptr},
        {"through a link of other case", {"target.ini", "@QVRlang.ini"}, "QVRLANG.INI", "target.ini"},
    };
    for (const FileCase &c : cases) {
        qvrtest::TempDir dir;
        for (const char *f : c.files) {
            // A name that begins with @ is made as a link to target.ini, without the @.
            if (f[0] == '@')
                ASSERT_EQ(symlink("target.ini", dir.Path(f + 1).c_str()), 0);
            else
                qvrtest::WriteFile(dir.Path(f), std::string("[main]\nDefaultLanguage=0\n"));
        }
        // The listing from before the write has to be the same after it, which shows that no file
        // was made under the name in the case asked for.
        std::vector<std::string> expectedNames = initest::ListDir(dir.Root());
        ASSERT_EQ(Put(dir.Path(c.written), "main", kDl, "1"), c.changed != nullptr ? 1 : 0) << c.name;
        EXPECT_EQ(initest::ListDir(dir.Root()), expectedNames) << c.name;
        for (const std::string &f : initest::ListDir(dir.Root())) {
            bool link = S_ISLNK(initest::StateOf(dir.Path(f), false).mode);
            // Reading through the link would give its target's new value under the link's name,
            // where the comparison below expects 0.
            if (link) continue;
            bool changed = c.changed != nullptr && f == c.changed;
            EXPECT_EQ(Get(dir.Path(f), "main", kDl).text, changed ? u"1" : u"0") << c.name << ": " << f;
        }
    }
}

}  // namespace
