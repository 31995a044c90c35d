// What the tests of mlgtool's parts share: a Diagnostics that keeps its
// lines, the one check of a ToolError, an INI file read as the tool reads it.
#ifndef QVR_TESTS_TOOLS_MLGTOOL_PARTS_H
#define QVR_TESTS_TOOLS_MLGTOOL_PARTS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag.h"
#include "ini_file.h"
#include "test_support.h"

namespace mlgparts {

using namespace mlgtool;

// A Diagnostics whose lines are kept for the test.
struct Collected {
    std::vector<std::string> lines;
    Diagnostics diagnostics{[this](const std::string &line) { lines.push_back(line); }};
};

// Runs `call`, which must throw a ToolError at `line` (0: the file as a
// whole) whose message holds `phrase`, naming `file` unless that is null.
// True when it threw one, whatever its place and message, so that a caller
// can go on to check what the error left behind.
template <typename Call>
bool ExpectToolError(Call call, const char *file, size_t line, const std::string &phrase) {
    try {
        call();
    } catch (const ToolError &e) {
        if (file) {
            EXPECT_EQ(e.file, file);
        }
        EXPECT_EQ(e.line, line);
        EXPECT_NE(std::string(e.what()).find(phrase), std::string::npos) << e.what();
        return true;
    }
    ADD_FAILURE() << "no error; expected one with \"" << phrase << "\"";
    return false;
}

// The language list of `text`, written to a file of its own, as the tool
// reads it.
inline IniConfig ParseIni(const std::string &text) {
    qvrtest::TempDir dir;
    const std::string path = dir.Path("x.ini");
    qvrtest::WriteFile(path, text);
    return ReadIniConfig(path);
}

}  // namespace mlgparts

#endif
