// The mlgtool tests' way of running the tool as a user does: the built
// binary (its path in $MLGTOOL), files made by each test in a temporary
// directory of its own, and gettext's own programs as independent judges.
#ifndef QVR_TESTS_TOOLS_MLGTOOL_RUN_H
#define QVR_TESTS_TOOLS_MLGTOOL_RUN_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "mlg_text.h"
#include "test_support.h"

namespace mlgtest {

using qvrtest::ReadFile;
using qvrtest::TempDir;
using qvrtest::WriteFile;

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string Quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class MlgtoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *tool = std::getenv("MLGTOOL");
        ASSERT_TRUE(tool && *tool) << "MLGTOOL names no mlgtool binary";
        tool_ = tool;
    }

    // `shell` goes before the command in the shell line that runs it.
    Result Run(const std::vector<std::string> &args, const std::string &shell = "") {
        std::string cmd = shell + Quote(tool_);
        for (const std::string &a : args) cmd += " " + Quote(a);
        Result r = Shell(cmd);
        EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
        return r;
    }

    // Runs a shell command line, standard output and error captured.
    Result Shell(std::string cmd) {
        const std::string out = capture_.Path("stdout"), err = capture_.Path("stderr");
        cmd += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
        Result r;
        int rc = std::system(cmd.c_str());
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }

    // One of gettext's programs (msgfmt, msgmerge), which the test setup
    // installs: the PO files the tool writes must satisfy them.
    Result Gettext(const std::string &program, const std::vector<std::string> &args) {
        std::string cmd = "LC_ALL=C.UTF-8 " + program;
        for (const std::string &a : args) cmd += " " + Quote(a);
        Result r = Shell(cmd);
        EXPECT_NE(r.status, 127) << program << " is missing (Debian package gettext): " << r.err;
        return r;
    }

    std::string Path(const std::string &name) const { return dir_.Path(name); }

    std::string WriteMlgFile(const std::string &name, const std::vector<uint8_t> &bytes) {
        WriteFile(Path(name), bytes);
        return Path(name);
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        if (DIR *d = opendir(dir_.Root().c_str())) {
            while (dirent *e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    static std::vector<uint8_t> Bytes(const std::string &s) { return {s.begin(), s.end()}; }

    std::string tool_;
    TempDir dir_, capture_;
};

// A text with CR LF line ends, as the tool writes CSV files.
inline std::string Crlf(const std::string &lf) {
    std::string out;
    for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

inline std::u16string U(const std::string &utf8) {
    std::u16string w;
    EXPECT_TRUE(mlgw::Utf8ToUtf16(utf8, w)) << utf8;
    return w;
}

}  // namespace mlgtest

#endif
