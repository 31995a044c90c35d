// Faults of mlgtool that its fuzz targets found (fuzz/*_fuzz.cpp), each on
// the smallest file that shows it; the inputs themselves stay in the fuzz
// corpora, whose replays run them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/build.h"
#include "commands/check.h"
#include "ini_file.h"
#include "mlg_writer.h"
#include "test_support.h"

using namespace mlgtool;

namespace {

const char kThreeLanguages[] =
    "[main]\r\nNumberLangs=3\r\nDefaultLanguage=0\r\n"
    "[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n"
    "[Lang001]\r\nNAME=Deutsch\r\nID=1031\r\nACP=1252\r\n"
    "[Lang002]\r\nNAME=Nihongo\r\nID=1041\r\nACP=932\r\n";

size_t CountOf(const CheckReport &report, const std::string &code) {
    return static_cast<size_t>(std::count_if(report.items.begin(), report.items.end(),
                                              [&](const Diagnostic &d) { return d.code == code; }));
}

// check with an INI file warned of an "extra block" for every position of a
// file's language bound past the INI's languages, also where the offset
// table ends long before: a 15-byte file with bound 40488 got 40,486 such
// warnings at offsets past its end. A position whose table entry lies past
// the end has no block; the offset-entry-past-end error covers them all.
TEST(CheckFuzzFindings, NoExtraBlockWarningsPastTheEndOfTheFile) {
    qvrtest::TempDir dir;
    const std::string ini = dir.Path("app.ini");
    qvrtest::WriteFile(ini, std::string(kThreeLanguages));
    const IniConfig config = ReadIniConfig(ini);

    struct Row {
        const char *name;
        std::vector<uint8_t> file;
        size_t extraBlocks;
    };
    std::vector<mlgw::MlgBlock> four(4, mlgw::MlgBlock({mlgw::MlgRecord(0, 1, u"a")}));
    std::vector<uint8_t> fourBlocks = mlgw::WriteMlg(four);
    const std::vector<uint8_t> found = {0xff, 0x7e, 0xff, 0x0e, 0x5b, 0x2f, 0x9e, 0x28,
                                        0x24, 0x56, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> cut = fourBlocks;
    cut.resize(8 + 4 * 3);  // the entries of positions 0-2, not that of 3
    const Row rows[] = {
        {"four blocks, three languages", fourBlocks, 1},
        {"the fuzz input: bound 40488 in 15 bytes", found, 0},
        {"the fourth entry cut off", cut, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.Path("t.mlg");
        qvrtest::WriteFile(path, r.file);
        const CheckReport report = CheckFile(path, &config);
        EXPECT_EQ(CountOf(report, "extra-block"), r.extraBlocks);
        for (const Diagnostic &d : report.items) {
            if (!d.offset) continue;
            EXPECT_LT(*d.offset, std::max<uint64_t>(r.file.size(), 8)) << d.code << ": " << d.message;
        }
    }
}

// check told a CSV source from an MLG file by its first 8 bytes, which had
// to start with "id": a source with a blank line before its header row,
// which the CSV reader skips and build takes, was checked as an MLG file
// ("bad-magic"). Found by csv_build, whose source builds.
TEST(CheckFuzzFindings, BlankLinesBeforeTheHeaderRowMakeNoMlgFile) {
    qvrtest::TempDir dir;
    const std::string rows = "id,aux,English\n1,0,One\n";
    const std::string sources[] = {"\r\n" + rows, "\xEF\xBB\xBF\n\n" + rows, std::string(3000, '\n') + rows,
                                   std::string(1000, '\r') + std::string(1000, '\n') + rows};
    for (const std::string &source : sources) {
        SCOPED_TRACE(source.size());
        const std::string path = dir.Path("app.csv");
        qvrtest::WriteFile(path, source);
        const CheckReport report = CheckFile(path, nullptr);
        EXPECT_EQ(report.errors, 0u);
        for (const Diagnostic &d : report.items) EXPECT_FALSE(d.offset.has_value()) << d.code << ": " << d.message;
    }
}

// build took a source whose header row names no language column and wrote
// an 8-byte MLG file, bound 0 and no offset table, which the loader refuses
// and check reports as broken: a failure reported as success. Found by
// csv_build, whose output must load.
TEST(BuildFuzzFindings, ASourceWithoutLanguagesIsRefused) {
    qvrtest::TempDir dir;
    struct Row {
        const char *source;
        bool builds;
    };
    const Row rows[] = {{"id,aux\n\n", false}, {"id,aux\n1,0\n", false}, {"id,aux,English\n", true},
                        {"id,aux,English\n1,0,One\n", true}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.source);
        const std::string source = dir.Path("app.csv"), output = dir.Path("app.mlg");
        qvrtest::RemoveFile(output);
        qvrtest::WriteFile(source, std::string(r.source));
        BuildOptions o;
        o.source = source;
        o.output = output;
        Diagnostics quiet([](const std::string &) {});
        if (!r.builds) {
            EXPECT_THROW(RunBuild(o, quiet), ToolError);
            EXPECT_FALSE(qvrtest::FileExists(output));
            continue;
        }
        EXPECT_EQ(RunBuild(o, quiet), 0);
        EXPECT_EQ(CheckFile(output, nullptr).errors, 0u);
    }
}

}  // namespace
