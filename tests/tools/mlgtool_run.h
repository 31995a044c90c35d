// The mlgtool tests' way of running the tool as a user does: the built
// binary (its path in $MLGTOOL; on Windows mlgtool.exe under Wine), files
// made by each test in a temporary directory of its own, and gettext's own
// programs as independent judges.
#ifndef QVR_TESTS_TOOLS_MLGTOOL_RUN_H
#define QVR_TESTS_TOOLS_MLGTOOL_RUN_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "mlg_text.h"
#include "test_support.h"

namespace mlgtest {

using qvrtest::ReadFile;
using qvrtest::TempDir;
using qvrtest::WriteFile;

using Result = qvrtest::ProgramResult;

// The names in a directory (UTF-8), "." and ".." left out.
inline std::set<std::string> FileNames(const std::string &dir) {
    std::set<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(std::filesystem::u8path(dir)))
        names.insert(e.path().filename().u8string());
    return names;
}

class MlgtoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *tool = std::getenv("MLGTOOL");
        ASSERT_TRUE(tool && *tool) << "MLGTOOL names no mlgtool binary";
        tool_ = tool;
    }

    // `shell` goes before the command in a POSIX shell line that runs it.
    Result Run(const std::vector<std::string> &args, const std::string &shell = "") {
        if (!shell.empty()) {
            std::vector<std::string> line = {"-c", shell + "\"$0\" \"$@\"", tool_};
            line.insert(line.end(), args.begin(), args.end());
            return qvrtest::RunProgram("/bin/sh", line, capture_);
        }
        Result r = qvrtest::RunProgram(tool_, args, capture_);
        EXPECT_TRUE(r.started) << tool_;
        EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
        return r;
    }

    // One of gettext's programs (msgfmt, msgmerge), which the test setup
    // installs, in the C locale so that its words are English: the PO files
    // the tool writes must satisfy them.
    Result Gettext(const std::string &program, const std::vector<std::string> &args) {
        std::vector<std::string> line = {"LC_ALL=C.UTF-8", program};
        line.insert(line.end(), args.begin(), args.end());
        Result r = qvrtest::RunProgram("env", line, capture_);
        EXPECT_TRUE(r.started && r.status != 127) << program << " is missing (Debian package gettext): " << r.err;
        return r;
    }

    std::string Path(const std::string &name) const { return dir_.Path(name); }

    std::string WriteMlgFile(const std::string &name, const std::vector<uint8_t> &bytes) {
        WriteFile(Path(name), bytes);
        return Path(name);
    }

    std::set<std::string> Files() const { return FileNames(dir_.Root()); }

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
