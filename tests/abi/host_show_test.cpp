// ShowQVRlagIniFile outside Windows: the box's caption and text go to standard
// error, and the call answers 1, with the override and without it. (On
// Windows the function opens a message box: tests/win32 presses its button.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Session;
using qvrtest::TempDir;

#if !defined(_WIN32)
struct Shown {
    int32_t result;
    std::string err;  // what reached standard error
};

// Calls ShowQVRlagIniFile with standard error redirected into a file.
Shown CallShow(const TempDir &dir) {
    const std::string path = dir.Path("stderr.txt");
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(saved, 0);
    EXPECT_GE(fd, 0);
    dup2(fd, 2);
    close(fd);
    Shown shown;
    shown.result = ShowQVRlagIniFile();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    shown.err = qvrtest::ReadFile(path);
    return shown;
}
#endif

TEST(HostShow, CaptionAndTextGoToStandardErrorOnPosix) {
#if defined(_WIN32)
    GTEST_SKIP() << "on Windows ShowQVRlagIniFile opens a message box (see win32_message_box)";
#else
    TempDir dir;
    Session session;
    ASSERT_NE(session.handle(), QVRLANGW_INVALID_HANDLE);
    session.SwitchOverrideOff();

    // No override: an empty caption and an empty text.
    Shown none = CallShow(dir);
    EXPECT_EQ(none.result, 1);
    EXPECT_EQ(none.err, "[] \n");

    // The override path as caption and as text, also with characters beyond
    // ASCII (written as UTF-8).
    const std::string ini = dir.Path("Größe ini.ini");
    qvrtest::WriteFile(ini, qvrtest::ini::ExampleIni());
    ASSERT_EQ(session.UseIni(ini), 1);
    Shown set = CallShow(dir);
    EXPECT_EQ(set.result, 1);
    EXPECT_EQ(set.err, "[" + ini + "] " + ini + "\n");

    // A refused switch (the file is absent) leaves the path of the attempt in
    // the block but the override off: the box is empty again.
    ASSERT_EQ(session.UseIni(dir.Path("absent.ini")), 0);
    Shown off = CallShow(dir);
    EXPECT_EQ(off.result, 1);
    EXPECT_EQ(off.err, "[] \n");
#endif
}

}  // namespace
