// mlgtool as a user runs it: the built binary (its path in $MLGTOOL), files
// made by each test in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "child_process.h"
#include "mlg_fixtures.h"
#include "mlg_reader.h"
#include "mlg_text.h"
#include "mlg_writer.h"
#include "mlgtool_run.h"
#include "test_support.h"

namespace {

using mlgtest::MlgtoolTest;
using mlgtest::FileNames;
using mlgtest::Result;
using mlgtest::U;
using mlgw::MlgBlock;
using qvrtest::ReadFile;
using qvrtest::TempDir;
using qvrtest::WriteFile;

// A canonical CSV source with the edge texts: empty and missing cells, the
// longest text, characters outside the BMP, quotes, commas, CRLF and LF
// inside fields, blanks at both ends, a NUL, the extreme numbers.
struct EdgeSource {
    // The source bytes, used both as what `build` reads and as what `dump` must give back. They
    // therefore have to be in the form `dump` writes: rows in ascending number, CRLF row ends, and
    // quotes where a field needs them or where a text is empty.
    std::string csv;
    std::vector<std::vector<std::pair<uint16_t, std::u16string>>> texts;  // per position
};

// Builds the CSV and the expected texts by hand, side by side, so the round trip is checked
// against literals and not against the tool's own reading. A change to one row needs the same
// change in both members, or the record counts no longer match.
EdgeSource MakeEdgeSource() {
    const std::string longE(65535 * 2, 'x');
    // The length limit counts UTF-16 code units, not bytes: 65535 times this two-byte sequence is
    // 131070 bytes of UTF-8 but still the longest text a record can hold, since each is one code
    // unit.
    std::string eAcute;
    for (int i = 0; i < 65535; ++i) eAcute += "\xC3\xA9";
    EdgeSource s;
    // A quoted empty cell is an empty text, while a bare empty cell means the language has no text
    // for that number. Row 0 thus gives position 0 an empty text and position 1 nothing. Row 4 is
    // made with an explicit length of 10, since its NUL would otherwise end the string after
    // "4,0,a" and lose the rest of the row.
    s.csv = "id,aux,0,1\r\n"
            "0,65535,\"\",\r\n"
            "1,0,\"He said \"\"hi\"\",\r\nthen\nleft\", x \r\n"
            "2,1," + eAcute + "," + std::string(65535, 'x') + "\r\n"
            "3,0,\xF0\x9F\x98\x80\xF0\x9D\x84\x9E,\"a,b\"\r\n" +
            std::string("4,0,a\0b,\r\n", 10) +
            "65535,2,last,\"\"\r\n";
    // Outer index is the language position, inner order is ascending number as the file stores it.
    // Position 1 has four entries against six, because rows 0 and 4 leave its cell bare; row 65535
    // has a quoted empty cell there and so does count.
    s.texts = {
        {{0, u""}, {1, u"He said \"hi\",\r\nthen\nleft"}, {2, std::u16string(65535, u'\u00E9')},
         {3, u"\U0001F600\U0001D11E"}, {4, std::u16string(u"a\0b", 3)}, {65535, u"last"}},
        {{1, u" x "}, {2, std::u16string(65535, u'x')}, {3, u"a,b"}, {65535, u""}},
    };
    return s;
}

// Goes from CSV to MLG and back, looking at the MLG in between with the test's own reader. Without
// that middle step, a build and a dump that were wrong in matching ways would still round-trip.
TEST_F(MlgtoolTest, CsvToMlgToCsvRoundTripsByteForByte) {
    EdgeSource src = MakeEdgeSource();
    WriteFile(Path("src.csv"), src.csv);
    Result b = Run({"build", Path("src.csv"), "-o", Path("out.mlg")});
    ASSERT_EQ(b.status, 0) << b.err;
    // The file holds exactly the texts, sorted, with their aux values.
    std::vector<MlgBlock> blocks = mlgw::ReadMlg(Bytes(ReadFile(Path("out.mlg"))));
    // The counts are asserted and not just expected, because the loops below index both containers
    // by the expected sizes and would read past the end of a shorter result.
    ASSERT_EQ(blocks.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        ASSERT_EQ(blocks[p].records.size(), src.texts[p].size()) << p;
        for (size_t i = 0; i < src.texts[p].size(); ++i) {
            EXPECT_EQ(blocks[p].records[i].number, src.texts[p][i].first);
            EXPECT_EQ(blocks[p].records[i].text, src.texts[p][i].second) << p << " " << i;
        }
    }
    // Index and number differ here. Record 0 of position 0 is number 0 with aux 65535, but
    // position 1 has no number 0, so its record 1 is number 2, whose row has aux 1.
    EXPECT_EQ(blocks[0].records[0].aux, 65535);
    EXPECT_EQ(blocks[1].records[1].aux, 1);

    Result d = Run({"dump", Path("out.mlg"), "-o", Path("back.csv")});
    ASSERT_EQ(d.status, 0) << d.err;
    // Compared inside EXPECT_TRUE, since a failing EXPECT_EQ would print both strings, each of
    // more than 196000 bytes.
    EXPECT_TRUE(ReadFile(Path("back.csv")) == src.csv);
    // The same on standard output, and building twice gives the same bytes.
    EXPECT_TRUE(Run({"dump", Path("out.mlg")}).out == src.csv);
    // Building from the dumped file and not from the first source ties both directions together:
    // the second MLG can equal the first only if the dump lost nothing that the build uses, aux
    // values included.
    ASSERT_EQ(Run({"build", Path("back.csv"), "-o", Path("again.mlg")}).status, 0);
    EXPECT_TRUE(ReadFile(Path("again.mlg")) == ReadFile(Path("out.mlg")));
}

// Runs the shipped sample through build, dump, check, get and the PO commands. The sample CSV must
// stay in the dump's own form, as the dump is compared with the file byte for byte.
TEST_F(MlgtoolTest, TheSampleRoundTripsAndChecksClean) {
    const std::string csv = qvrtest::SourceDir() + "/examples/sample/sample.csv";
    const std::string ini = qvrtest::SourceDir() + "/examples/sample/QVRLANG.INI";
    ASSERT_EQ(Run({"build", csv, "--ini", ini, "-o", Path("sample.mlg")}).status, 0);
    Result d = Run({"dump", Path("sample.mlg"), "--ini", ini});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_TRUE(d.out == ReadFile(csv));
    Result c = Run({"check", Path("sample.mlg"), "--ini", ini});
    EXPECT_EQ(c.status, 0) << c.out;
    mlgw::MlgImage image = mlgw::ParseMlg(Bytes(ReadFile(Path("sample.mlg"))));
    // At least three blocks are needed for what follows: `--lang 2` must exist for the lookup, and
    // the PO loop starts at position 1, so with a single block it would run no step and prove
    // nothing.
    EXPECT_GE(image.blocks.size(), 3u);
    EXPECT_EQ(Run({"get", Path("sample.mlg"), "5", "--lang", "2"}).out,
              "\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA\n");  // サイズ
    // Every translation through PO and back leaves the file as it was.
    for (size_t p = 1; p < image.blocks.size(); ++p) {
        // Position 0 is the reference the translations are made from, so the loop leaves it out.
        // The import reads the sample but writes to another file, which keeps the input unchanged
        // for the next position and for the comparison.
        SCOPED_TRACE(p);
        const std::string po = Path("l" + std::to_string(p) + ".po");
        ASSERT_EQ(Run({"po-export", Path("sample.mlg"), "--lang", std::to_string(p), "--ini", ini, "-o", po}).status, 0);
        ASSERT_EQ(Run({"po-import", po, "--into", Path("sample.mlg"), "-o", Path("back.mlg")}).status, 0);
        EXPECT_TRUE(ReadFile(Path("back.mlg")) == ReadFile(Path("sample.mlg")));
    }
}

// The source has its columns and rows in the opposite order to the file: Deutsch before English,
// and number 7 before 3. The INI file decides the position of a named column, and the build sorts
// the numbers.
TEST_F(MlgtoolTest, BuildMatchesColumnsByTheIniFile) {
    WriteFile(Path("l.ini"), "[main]\r\nNumberLangs=2\r\nDefaultLanguage=0\r\n[Lang000]\r\nNAME=English\r\nID=1033\r\n"
                             "ACP=1252\r\n[Lang001]\r\nNAME=Deutsch // de\r\nID=1031\r\nACP=1252\r\n");
    // The INI name is followed by a comment, "Deutsch // de", yet the column is plain "Deutsch":
    // the match works only if the comment is cut from the name.
    WriteFile(Path("s.csv"), "id,aux,Deutsch,English\n7,0,Nein,No\n3,0,Ja,Yes\n");
    ASSERT_EQ(Run({"build", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("o.mlg")}).status, 0);
    std::vector<MlgBlock> blocks = mlgw::ReadMlg(Bytes(ReadFile(Path("o.mlg"))));
    ASSERT_EQ(blocks.size(), 2u);
    // Number 3 sorts first, so record 0 of English is "Yes", from the second data row and the last
    // column. Record 1 of Deutsch is number 7, "Nein".
    EXPECT_EQ(blocks[0].records[0].text, u"Yes");
    EXPECT_EQ(blocks[1].records[1].text, u"Nein");
    // With the INI file the dump heads its columns with names, in position order. Without it, as
    // in the next command, the heading is the position number, here "1", and `--lang` leaves that
    // one column.
    EXPECT_EQ(Run({"dump", Path("o.mlg"), "--ini", Path("l.ini")}).out,
              "id,aux,English,Deutsch\r\n3,0,Yes,Ja\r\n7,0,No,Nein\r\n");
    EXPECT_EQ(Run({"dump", Path("o.mlg"), "--lang", "1"}).out, "id,aux,1\r\n3,0,Ja\r\n7,0,Nein\r\n");
}

// The tool takes the INI file in every encoding the library reads, UTF-16BE
// included, and names the languages the same in each.
TEST_F(MlgtoolTest, TheIniIsReadInEveryEncodingTheLibraryReads) {
    // The second language's name is not ASCII on purpose: an encoding read wrongly gives another
    // name, and the CSV column of that name then finds no language.
    const std::string text = "[main]\r\nNumberLangs=2\r\nDefaultLanguage=1\r\n[Lang000]\r\nNAME=English\r\n"
                             "ID=1033\r\nACP=1252\r\n[Lang001]\r\nNAME=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E // ja\r\n"
                             "ID=1041\r\nACP=932\r\n";
    // Encodes the same text by hand, BOM first, one code unit at a time. The name's first
    // character, U+65E5, becomes 65 E5 in big-endian and E5 65 in little-endian order.
    auto utf16 = [&](bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : U(text)) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const std::pair<const char *, std::string> encodings[] = {
        {"UTF-8", text}, {"UTF-8 with BOM", "\xEF\xBB\xBF" + text}, {"UTF-16LE", utf16(false)}, {"UTF-16BE", utf16(true)}};
    WriteFile(Path("s.csv"), "id,aux,\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E,English\n1,0,\xE3\x81\xAF\xE3\x81\x84,Yes\n");
    // On Windows the library reads INI files through the profile API: UTF-16LE
    // with BOM as Unicode, a file without BOM in the ANSI code page (1252
    // here), where the UTF-8 name matches no column; what it makes of the
    // other two differs between Windows releases and Wine.
    const bool windows = qvrtest::kWindowsProgram;
    for (const auto &e : encodings) {
        SCOPED_TRACE(e.first);
        const std::string encoding = e.first;
        // Skips the two encodings whose result is not fixed on Windows, leaving one that must fail
        // and one that must work there.
        if (windows && encoding != "UTF-8" && encoding != "UTF-16LE") continue;
        WriteFile(Path("l.ini"), e.second);
        Result b = Run({"build", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("s.mlg")});
        // The unmatched name makes the build fail, so no MLG is made in this round, and `continue`
        // keeps the check and the dump from running on one.
        if (windows && encoding == "UTF-8") {
            EXPECT_EQ(b.status, 2);
            EXPECT_NE(b.err.find("names no language"), std::string::npos) << b.err;
            continue;
        }
        ASSERT_EQ(b.status, 0) << b.err;
        Result c = Run({"check", Path("s.mlg"), "--ini", Path("l.ini")});
        EXPECT_EQ(c.status, 0) << c.out;
        EXPECT_EQ(Run({"dump", Path("s.mlg"), "--ini", Path("l.ini")}).out,
                  "id,aux,English,\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n1,0,Yes,\xE3\x81\xAF\xE3\x81\x84\r\n");
    }
    // A file name is bytes, UTF-8 or not, as the library takes it.
    WriteFile(Path("l-caf\xE9.ini"), text);
    // Checks the MLG left by the last successful build in the loop. The byte E9 before ".ini" is
    // not valid UTF-8, so the name has to reach the file system without a conversion that would
    // reject or replace it.
    Result c = Run({"check", Path("s.mlg"), "--ini", Path("l-caf\xE9.ini")});
    EXPECT_EQ(c.status, 0) << c.out << c.err;
}

// Each row is a source with one error. The message must start with the file and line, contain the
// row's phrase, and leave an earlier output untouched.
TEST_F(MlgtoolTest, BuildErrorsNameTheLineAndLeaveNoOutput) {
    const std::string ini = "[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                            "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n";
    struct Row {
        const char *name;
        std::string csv;
        bool withIni;
        // Line of the error counted from 1, or 0 where the message names the file alone, as for an
        // empty source, which has no line to name.
        size_t line;
        const char *phrase;
    };
    const Row rows[] = {
        {"number too large", "id,aux,0\n1,0,a\n65536,0,b\n", false, 3, "65536"},
        {"number not a number", "id,aux,0\nx1,0,a\n", false, 2, "x1"},
        {"negative number", "id,aux,0\n-1,0,a\n", false, 2, "-1"},
        {"aux too large", "id,aux,0\n1,70000,a\n", false, 2, "aux \"70000\""},
        {"text too long", "id,aux,0\n1,0,a\n\n2,0," + std::string(65536, 'y') + "\n", false, 4, "65536 UTF-16"},
        {"duplicate number in one language", "id,aux,0,1\n1,0,a,\n2,0,b,\n1,0,,c\n1,0,d,\n", false, 5,
         "appears twice"},
        {"missing column", "id,aux,English\n1,0,a\n", true, 1, "missing column for language 1 (Deutsch)"},
        {"unknown column", "id,aux,English,Deutsch,Klingon\n", true, 1, "\"Klingon\" names no language"},
        {"missing position", "id,aux,0,2\n", false, 1, "missing column for language position 1"},
        {"two columns for one language", "id,aux,English,0,Deutsch\n", true, 1, "both language position 0"},
        {"no id column", "number,aux,0\n1,0,a\n", false, 1, "\"id\" and \"aux\""},
        {"short row", "id,aux,0,1\n1,0,a,b\n2,0,a\n", false, 3, "has 3 fields"},
        {"quote in an unquoted field", "id,aux,0\n1,0,\"multi\nline\"\n2,0,say \"x\"\n", false, 4, "double quote"},
        {"quoted field never closed", "id,aux,0\n1,0,a\n2,0,\"open\n3,0,c\n", false, 3, "not closed"},
        {"invalid UTF-8", "id,aux,0\n1,0,ok\n2,0,bad\xC3(\n", false, 3, "invalid UTF-8"},
        {"empty source", "", false, 0, "empty source"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A directory for each row, so that the count of files at the end of the loop depends on
        // this row alone.
        TempDir dir;
        const std::string src = dir.Path("s.csv"), out = dir.Path("o.mlg"), iniPath = dir.Path("l.ini");
        WriteFile(src, r.csv);
        // Written even for rows that do not pass it to the tool, so the directory holds the same
        // three files in every row: source, INI file and earlier output.
        WriteFile(iniPath, ini);
        WriteFile(out, std::string("previous"));
        std::vector<std::string> args = {"build", src, "-o", out};
        if (r.withIni) args.insert(args.end(), {"--ini", iniPath});
        Result res = Run(args);
        EXPECT_EQ(res.status, 2);
        const std::string where = src + (r.line ? ":" + std::to_string(r.line) : std::string()) + ": error: ";
        // `rfind` with position 0 can match only at the start, so this tests that the message
        // begins with `where`, not merely that it contains it.
        EXPECT_EQ(res.err.rfind(where, 0), 0u) << res.err;
        EXPECT_NE(res.err.find(r.phrase), std::string::npos) << res.err;
        EXPECT_EQ(ReadFile(out), "previous");
        // Nothing else was left in the directory: no temporary file.
        EXPECT_EQ(FileNames(dir.Root()).size(), 3u);
    }
    // Without an earlier output, none appears.
    WriteFile(Path("bad.csv"), std::string("id,aux,0\n1,0,a\n1,0,b\n"));
    // Number 1 has two texts in one language, so the build fails. As this run starts with no
    // output file, the directory must afterwards hold the source alone, without an empty or
    // partial MLG.
    EXPECT_EQ(Run({"build", Path("bad.csv"), "-o", Path("new.mlg")}).status, 2);
    EXPECT_EQ(Files(), std::set<std::string>{"bad.csv"});
}

TEST_F(MlgtoolTest, BuildRefusesAnOutputOf512MiB) {
    // One language of 65535-unit texts: the file reaches 2^29 bytes with the
    // 4096th text, on line 4097.
    const std::string src = Path("big.csv");
    {
        // The stream lives in a block of its own, so it is flushed and closed before the tool
        // opens the file. Left open, the last buffered rows could be missing from what the tool
        // reads.
        std::ofstream f(src, std::ios::binary);
        f << "id,aux,0\n";
        const std::string text(65535, 'x');
        for (int i = 0; i < 4200; ++i) f << i << ",0," << text << "\n";
    }
    Result r = Run({"build", src, "-o", Path("big.mlg")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(src + ":4097: error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("512 MiB"), std::string::npos);
    EXPECT_EQ(Files(), std::set<std::string>{"big.csv"});
}

// Runs every shared defect case through both output formats. The cases carry the expected code and
// offset of each fault, so a new case added there is covered here without a change.
TEST_F(MlgtoolTest, CheckReportsEveryDefectWithItsOffset) {
    for (const qvrtest::DefectCase &c : qvrtest::DefectCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteMlgFile("d.mlg", c.make());
        Result text = Run({"check", file});
        EXPECT_EQ(text.status, 2) << text.out;
        Result json = Run({"check", file, "--format", "json"});
        EXPECT_EQ(json.status, 2);
        for (const qvrtest::ExpectedFault &f : c.faults) {
            // The text format gives the offset in decimal and in hex, and `snprintf` builds
            // exactly that prefix. The casts match %llu and %llx, which take an unsigned long long
            // whatever type `uint64_t` is on the platform.
            char prefix[128];
            snprintf(prefix, sizeof prefix, ": offset %llu (0x%llx): error: ",
                     static_cast<unsigned long long>(f.offset), static_cast<unsigned long long>(f.offset));
            const std::string line = file + prefix;
            size_t at = text.out.find(line);
            // Stops the test if the line is absent: `at` would be npos, and `substr` throws for a
            // start past the end.
            ASSERT_NE(at, std::string::npos) << text.out;
            size_t end = text.out.find('\n', at);
            // The code is looked for between the offset and the end of that line, so a code
            // printed for a different fault on another line does not count.
            EXPECT_NE(text.out.substr(at, end - at).find("[" + f.code + "]"), std::string::npos) << text.out;
            // Code and offset are matched as one piece of text, which ties them to the same
            // diagnostic. This depends on the order and spacing of the JSON keys, so a change of
            // the output's layout breaks it even if the data stays right.
            EXPECT_NE(json.out.find("\"code\": \"" + f.code + "\", \"offset\": " + std::to_string(f.offset)),
                      std::string::npos)
                << json.out;
        }
        // The total is looked for as well, since the loop above finds what is expected but would
        // not notice an extra error.
        EXPECT_NE(json.out.find("\"errors\": " + std::to_string(c.faults.size())), std::string::npos) << json.out;
    }
}

// Each fault is reported at the field that holds the wrong value, and the
// message gives that value.
TEST_F(MlgtoolTest, CheckNamesTheFieldThatHoldsAWrongValue) {
    // Four blocks, the example's two and two copies of its second; `at` gives
    // the field's offset from where the writer put things.
    struct Row {
        const char *name;
        // Changes the blocks or the writer's options before the file is written, which is how a
        // row gets a wrong value into an otherwise regular file.
        std::function<void(std::vector<MlgBlock> &, mlgw::MlgWriteOptions &)> edit;
        const char *code;
        // Gives the expected offset from the layout and so may be called only after the file is
        // written. Entries in the fixed head of the file need no layout and return a constant.
        std::function<uint64_t(const mlgw::MlgLayout &)> at;
        const char *value;
    };
    // The offsets follow from the format. The language bound is at 6 and the offset table starts
    // at 8 with four bytes per position, so the entry of position 3 is at 8 + 3 * 4 = 20. A block
    // begins with its language and has its text count 2 bytes on; a record has its length 4 bytes
    // on, behind aux and number. The fault is expected at these fields, not at the place the wrong
    // value points to.
    const Row rows[] = {
        {"block offset past the end: its table entry",
         [](auto &, auto &o) { o.offsets = {std::nullopt, std::nullopt, std::nullopt, 0xFF000476u}; },
         "block-header-past-end", [](const mlgw::MlgLayout &) { return uint64_t{20}; },
         "holds 4278191222 (0xff000476)"},
        {"more records than written: the text count", [](auto &b, auto &) { b[3].count = 4; },
         "record-header-past-end", [](const mlgw::MlgLayout &l) { return uint64_t{l.blockOffsets[3]} + 2; },
         "text count 4"},
        {"table cut short: the bound", [](auto &, auto &o) { o.bound = 65535; }, "offset-entry-past-end",
         [](const mlgw::MlgLayout &) { return uint64_t{6}; }, "language bound 65535"},
        {"text too long: its length", [](auto &b, auto &) { b[3].records[2].length = 300; }, "text-past-end",
         [](const mlgw::MlgLayout &l) { return uint64_t{l.recordOffsets[3][2]} + 4; }, "300 code units"},
        {"another block's language: the block language", [](auto &b, auto &) { b[1].language = 9; },
         "block-language", [](const mlgw::MlgLayout &l) { return uint64_t{l.blockOffsets[1]}; },
         "says language 9"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<MlgBlock> blocks = qvrtest::ExampleBlocks();
        blocks.push_back(blocks[1]);
        blocks.push_back(blocks[1]);
        // The two copies get their own positions as language, so that a block says a wrong
        // language only where the row's edit makes it do so.
        blocks[2].language = 2;
        blocks[3].language = 3;
        mlgw::MlgWriteOptions options;
        // The edit comes last, after the copies are in place, because rows address blocks[3]; the
        // writer then fills `layout` from the edited data.
        r.edit(blocks, options);
        mlgw::MlgLayout layout;
        const std::string file = WriteMlgFile("f.mlg", mlgw::WriteMlg(blocks, options, &layout));
        const uint64_t offset = r.at(layout);
        Result json = Run({"check", file, "--format", "json"});
        // Validity is asserted first because `parse` throws on malformed input, which would end
        // the test without showing the output that caused it.
        ASSERT_TRUE(nlohmann::json::accept(json.out)) << json.out;
        const nlohmann::json j = nlohmann::json::parse(json.out);
        // The finding of its kind (others follow where the wrong value leads
        // the loader on, and texts are missing in the example's blocks).
        const nlohmann::json *found = nullptr;
        // Takes the first diagnostic with the row's code. Later ones with the same code may be
        // results of the same wrong value and are not compared.
        for (const nlohmann::json &d : j["diagnostics"])
            if (!found && d["code"] == r.code) found = &d;
        ASSERT_NE(found, nullptr) << json.out;
        const nlohmann::json &d = *found;
        EXPECT_EQ(d["offset"], offset);
        EXPECT_NE(d["message"].get<std::string>().find(r.value), std::string::npos) << d["message"];
        char where[64];
        snprintf(where, sizeof where, ": offset %llu (0x%llx): error: ", static_cast<unsigned long long>(offset),
                 static_cast<unsigned long long>(offset));
        // The text format must name the same place as the JSON, so both are checked against the
        // one offset taken from the layout.
        EXPECT_NE(Run({"check", file}).out.find(file + where), std::string::npos);
    }
}

// File names are bytes: JSON output stays valid for one that is not UTF-8 or
// holds control characters (those bytes come out as U+FFFD and \u escapes).
TEST_F(MlgtoolTest, CheckJsonIsValidForAnyFileName) {
    // A POSIX name may hold bytes that are not UTF-8, quotes and control
    // characters; a Windows name cannot, but its path has backslashes and
    // may hold any character of UTF-16.
    const bool windows = qvrtest::kWindowsProgram;
    // The POSIX name holds a lone E9, which is no UTF-8 sequence, a control character and quotes.
    // The Windows name has valid UTF-8 beyond the BMP instead.
    const std::string name = windows ? "caf\xC3\xA9 \xF0\x9F\x98\x80 {'q'}.mlg" : "caf\xE9 \x01\"q\".mlg";
    // What a JSON reader should see after undoing the escapes: the lone E9 has become EF BF BD,
    // the UTF-8 form of U+FFFD, while the control character and the quotes come back as they were.
    const std::string reported = windows ? name : "caf\xEF\xBF\xBD \x01\"q\".mlg";
    // Seven bytes end in the middle of the language bound, which takes bytes 6 and 7. This gives
    // exactly one error, and the test can look at the first diagnostic without searching.
    const std::string file = WriteMlgFile(name, qvrtest::ExamplePrefix(7));
    Result r = Run({"check", file, "--format", "json"});
    EXPECT_EQ(r.status, 2);
    ASSERT_TRUE(nlohmann::json::accept(r.out)) << r.out;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["file"], Path(reported));
    EXPECT_EQ(j["errors"], 1);
    EXPECT_EQ(j["diagnostics"][0]["code"], "no-bound");
}

// Tests both sides of the limit: a file of `kMaxFileSize` bytes is too large, and one a byte
// shorter is not.
TEST_F(MlgtoolTest, CheckKnowsTheSizeLimit) {
    // Sparse files: the one at the limit is refused without being read.
    const std::string at = Path("at.mlg"), below = Path("below.mlg");
    for (const auto &f : {std::make_pair(at, mlgw::kMaxFileSize), std::make_pair(below, mlgw::kMaxFileSize - 1)}) {
        // Two bytes are written and the rest is added by `resize_file`, which fills with zeros.
        // `u8path` is needed because the path is UTF-8, which a plain path constructor would not
        // take it for on Windows.
        WriteFile(f.first, std::string("QV"));
        std::filesystem::resize_file(std::filesystem::u8path(f.first), f.second);
    }
    Result r = Run({"check", at});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(at + ": offset 0 (0x0): error: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[file-too-large]"), std::string::npos);
    Result s = Run({"check", below});
    // The smaller file is still defective, so the test asks for the absence of the size finding
    // and not for a clean result.
    EXPECT_EQ(s.out.find("file-too-large"), std::string::npos) << s.out;
    // Bound 0, offset 0: the block at 0 says language 0x5156.
    EXPECT_NE(s.out.find("[block-language]"), std::string::npos) << s.out;
}

// The translation checks, against an INI file: each row makes one slip and
// expects exactly that finding.
TEST_F(MlgtoolTest, CheckWithIniFindsEachSlip) {
    // Writes an INI file of `count` languages, at most four, as the arrays below have four
    // entries. `acp1` replaces the code page of language 1 and `id2` the ID of language 2; an
    // empty string keeps the usual value. `extraMain` goes into the main section, so leaving it
    // empty makes a file without DefaultLanguage.
    auto iniText = [](int count, const std::string &extraMain, const std::string &acp1, const std::string &id2) {
        std::string s = "[main]\nNumberLangs=" + std::to_string(count) + "\n" + extraMain;
        // The last name is split into two literals because a \x escape takes all hex digits that
        // follow: joined, the "a" of "ais" would become part of it. The same split appears before
        // other letters from a to f in this file.
        const char *names[] = {"English", "Deutsch", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", ("Fran\xC3\xA7" "ais")};
        const char *ids[] = {"1033", "1031", "1041", "1036"};
        const char *acps[] = {"1252", "1252", "932", "1252"};
        for (int i = 0; i < count; ++i) {
            s += "[Lang00" + std::to_string(i) + "]\nNAME=" + names[i] + "\nID=" +
                 (i == 2 && !id2.empty() ? id2 : ids[i]) + "\nACP=" + (i == 1 && !acp1.empty() ? acp1 : acps[i]) +
                 "\n";
        }
        return s;
    };
    // Three languages for the three blocks of `base`, with a default inside the list: the
    // combination that gives no finding, so that any finding comes from the row's change.
    const std::string goodIni = iniText(3, "DefaultLanguage=0\n", "", "");
    // Returns a new set of blocks on each call, so one row's edit cannot reach the next. The texts
    // agree in placeholder, accelerator and trailing blank across the languages, and numbers 1 to
    // 3 are records 0 to 2.
    auto base = [] {
        return std::vector<MlgBlock>{
            {{{0, 1, u"&Open %s"}, {0, 2, u"Name: "}, {0, 3, u"Size"}}},
            {{{0, 1, U("\xC3\x96&ffnen %s")}, {0, 2, u"Name: "}, {0, 3, U("Gr\xC3\xB6\xC3\x9F" "e")}}},
            {{{0, 1, U("\xE9\x96\x8B\xE3\x81\x8F(&O) %s")}, {0, 2, U("\xE5\x90\x8D\xE5\x89\x8D: ")},
              {0, 3, U("\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA")}}},
        };
    };
    struct Row {
        const char *name;
        std::function<void(std::vector<MlgBlock> &)> edit;
        std::string ini;
        const char *code;  // nullptr: clean
        // The expected exit status: 0 for no finding, 1 for one that is a warning, 2 for one that
        // is an error, such as a language without a block.
        int status;
        // Where the finding lies: block p's offset or record (p, i), or none.
        int position, record;
    };
    // Makes an edit that replaces one text. The inner lambda copies its values, because it runs in
    // the loop below, long after this call and its parameters are gone.
    auto setText = [](int p, int i, std::u16string t) {
        return [=](std::vector<MlgBlock> &b) { b[p].records[i].text = t; };
    };
    // Text 1 in all three languages.
    auto setFirst = [](const char *en, const char *de, const char *ja) {
        return [=](std::vector<MlgBlock> &b) {
            b[0].records[0].text = U(en);
            b[1].records[0].text = U(de);
            b[2].records[0].text = U(ja);
        };
    };
    // Positions and records count from 0. A missing text has no record to point to, so its row
    // gives -2 and the finding lies at the block. A repeated number lies at the added record 3,
    // not at the first. The INI rows vary the list against three fixed blocks: four languages
    // leave one without a block, two leave a block without a language, ID 1031 for language 2
    // repeats that of language 1, and a default of 3 is past the last position, 2.
    const std::vector<Row> rows = {
        {"clean", [](auto &) {}, goodIni, nullptr, 0, -1, -1},
        {"text missing in one language", [](auto &b) { b[2].records.pop_back(); }, goodIni, "missing-text", 1, 2, -2},
        {"number twice", [](auto &b) { b[1].records.push_back({0, 1, U("\xC3\x96&ffnen %s")}); }, goodIni,
         "duplicate-number", 1, 1, 3},
        {"zero code unit", setText(1, 2, std::u16string(u"Gr\0e", 4)), goodIni, "zero-unit", 1, 1, 2},
        {"unpaired surrogate", setText(2, 2, std::u16string(u"\xD800", 1)), goodIni, "unpaired-surrogate", 1, 2, 2},
        {"not in the code page", setText(1, 2, U("\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA")), goodIni, "codepage-loss", 1,
         1, 2},
        // The narrow lookup gives the best-fit "A" for U+0100 and '?' for a
        // precomposed letter 1258 lacks: both lose the text.
        {"best fit in the code page", setText(1, 2, U("Gr\xC3\xB6\xC3\x9F" "e \xC4\x80")), goodIni, "codepage-loss",
         1, 1, 2},
        {"precomposed letter not in 1258", setText(1, 2, U("Vi\xE1\xBB\x87t")),
         iniText(3, "DefaultLanguage=0\n", "1258", ""), "codepage-loss", 1, 1, 2},
        {"an OEM code page", [](auto &) {}, iniText(3, "DefaultLanguage=0\n", "852", ""), nullptr, 0, -1, -1},
        {"placeholder changed", setText(1, 0, U("\xC3\x96&ffnen %d")), goodIni, "placeholder-mismatch", 1, 1, 0},
        {"accelerator lost", setText(1, 0, U("\xC3\x96" "ffnen %s")), goodIni, "accelerator-mismatch", 1, 1, 0},
        {"trailing blank lost", setText(1, 1, u"Name:"), goodIni, "blank-mismatch", 1, 1, 1},
        // Placeholders by argument and by format: what translators do right
        // passes, what they break is found.
        {"positional arguments reordered",
         setFirst("&Copy %s to %d", "%2$d: %1$s &kopieren", "%2$d \xE3\x81\xB8 %1$s (&C)"), goodIni, nullptr, 0, -1, -1},
        {"arguments swapped without positions",
         setFirst("&Copy %s to %d", "%d: %s &kopieren", "%s \xE3\x81\xB8 %d (&C)"), goodIni, "placeholder-mismatch", 1,
         1, 0},
        {"strftime is no printf", setFirst("%I:%M %p", "%H:%M", "%H:%M"), goodIni, nullptr, 0, -1, -1},
        {"percent before a word",
         setFirst("Invalid %-encoding", "Ung\xC3\xBCltige %-Kodierung",
                  "\xE7\x84\xA1\xE5\x8A\xB9\xE3\x81\xAA %-\xE3\x82\xA8\xE3\x83\xB3\xE3\x82\xB3\xE3\x83\xBC\xE3\x83\x89"),
         goodIni, nullptr, 0, -1, -1},
        // A translation that adds a placeholder to a text without one.
        {"placeholder added", setFirst("&Close", "&Schlie\xC3\x9F" "en %d", "\xE9\x96\x89\xE3\x81\x98\xE3\x82\x8B(&C)"),
         goodIni, "placeholder-mismatch", 1, 1, 0},
        {"Qt's %L1 for %1", setFirst("&Copy %1 files", "%L1 Dateien &kopieren", "%1 \xE5\x80\x8B(&C)"), goodIni,
         nullptr, 0, -1, -1},
        {"python name renamed",
         setFirst("%(count)d files", "%(anzahl)d Dateien", "%(count)d \xE5\x80\x8B"), goodIni, "placeholder-mismatch", 1,
         1, 0},
        {"brace field dropped", setFirst("{0} of {1}", "{0} von", "{1} \xE4\xB8\xAD {0}"), goodIni,
         "placeholder-mismatch", 1, 1, 0},
        {"character reference is no accelerator",
         setFirst("Save &amp; close", "Speichern und schlie\xC3\x9F" "en", "\xE4\xBF\x9D\xE5\xAD\x98"), goodIni,
         nullptr, 0, -1, -1},
        {"accelerator lost beside a character reference",
         setFirst("&Save &amp; close", "Speichern &amp; schlie\xC3\x9F" "en", "\xE4\xBF\x9D\xE5\xAD\x98(&S)"), goodIni,
         "accelerator-mismatch", 1, 1, 0},
        {"leading line break added", setText(1, 2, U("\nGr\xC3\xB6\xC3\x9F" "e")), goodIni, "blank-mismatch", 1, 1, 2},
        {"language without block", [](auto &) {}, iniText(4, "DefaultLanguage=0\n", "", ""), "missing-block", 2, -1,
         -1},
        {"block without language", [](auto &) {}, iniText(2, "DefaultLanguage=0\n", "", ""), "extra-block", 1, -1,
         -1},
        {"unknown code page", [](auto &) {}, iniText(3, "DefaultLanguage=0\n", "4242", ""), "unknown-codepage", 1,
         -1, -1},
        {"two languages, one ID", [](auto &) {}, iniText(3, "DefaultLanguage=0\n", "", "1031"), "ini-duplicate-id",
         1, -1, -1},
        {"no DefaultLanguage", [](auto &) {}, iniText(3, "", "", ""), "ini-no-default", 2, -1, -1},
        {"DefaultLanguage beyond the list", [](auto &) {}, iniText(3, "DefaultLanguage=3\n", "", ""),
         "ini-default-range", 1, -1, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<MlgBlock> blocks = base();
        // The edit must precede the write, as `layout` describes the file that is written and the
        // expected offsets are read from it.
        r.edit(blocks);
        mlgw::MlgLayout layout;
        const std::string file = WriteMlgFile("t.mlg", mlgw::WriteMlg(blocks, {}, &layout));
        WriteFile(Path("t.ini"), r.ini);
        Result json = Run({"check", file, "--ini", Path("t.ini"), "--format", "json"});
        EXPECT_EQ(json.status, r.status) << json.out;
        // Counts the "severity" keys, one per diagnostic. The count is what makes a row strict: a
        // slip that is found together with a second, unexpected finding fails here even if the
        // right code is present.
        size_t findings = 0;
        for (size_t at = json.out.find("\"severity\""); at != std::string::npos;
             at = json.out.find("\"severity\"", at + 1))
            ++findings;
        EXPECT_EQ(findings, r.code ? 1u : 0u) << json.out;
        Result text = Run({"check", file, "--ini", Path("t.ini")});
        EXPECT_EQ(text.status, r.status);
        // A clean row has no code or offset to look for, so it ends after the summary line.
        if (!r.code) {
            EXPECT_NE(text.out.find("0 errors, 0 warnings"), std::string::npos) << text.out;
            continue;
        }
        EXPECT_NE(json.out.find("\"code\": \"" + std::string(r.code) + "\""), std::string::npos) << json.out;
        EXPECT_NE(text.out.find("[" + std::string(r.code) + "]"), std::string::npos) << text.out;
        // The library takes the first record of a number (QVRlangW.h): the
        // finding names it.
        if (std::string(r.code) == "duplicate-number") {
            // The row's extra record repeats number 1, the first record of its block, hence index
            // 0.
            EXPECT_NE(text.out.find("(first at offset " + std::to_string(layout.recordOffsets[r.position][0]) +
                                    "): lookups find the first, not this one"),
                      std::string::npos)
                << text.out;
        }
        if (r.position >= 0) {
            // A negative position skips this block, so -1 is not used as an index. With a position
            // given, -2 stands for the block itself, and other values index the records.
            uint32_t offset = r.record == -2 ? layout.blockOffsets[r.position]
                                             : layout.recordOffsets[r.position][r.record];
            EXPECT_NE(json.out.find("\"offset\": " + std::to_string(offset) + ", \"position\": " +
                                    std::to_string(r.position)),
                      std::string::npos)
                << json.out;
        }
    }
}

// Exports a translation, looks at the PO text, and imports it into the MLG it came from. The
// blocks differ on purpose: text 6 has no translation, text 7 has no reference text, and texts 1
// to 4 cover empty, longest, non-BMP and multi-line cases.
TEST_F(MlgtoolTest, MlgToPoToMlgRoundTrips) {
    std::vector<MlgBlock> blocks = {
        {{{0, 1, u""}, {0, 2, std::u16string(65535, u'\u00E9')}, {0, 3, u"\U0001F600 \U0001D11E"},
          {258, 4, u"He said \"hi\",\nthen left"}, {0, 5, u"Tab\there %s"}, {0, 6, u"only in the reference"}}},
        {{{0, 1, u""}, {0, 2, std::u16string(65535, u'\u00FC')}, {0, 3, u"\U0001F600"},
          {258, 4, u"Er sagte \u201Ehi\u201C,\r\ndann ging er"}, {0, 7, u"only in the translation"}}},
    };
    const std::string mlg = WriteMlgFile("t.mlg", mlgw::WriteMlg(blocks));
    Result e = Run({"po-export", mlg, "--lang", "1", "-o", Path("de.po")});
    ASSERT_EQ(e.status, 0) << e.err;
    // Text 7 cannot be an entry, since it has no reference text for the msgid. The export goes on
    // and succeeds, and the warning is the sign that something was left out.
    EXPECT_NE(e.err.find("text 7"), std::string::npos) << e.err;  // left out, with a warning
    const std::string po = ReadFile(Path("de.po"));
    // A text with a line break starts with an empty msgid and continues in one string per line,
    // each break ending its string.
    EXPECT_NE(po.find("#: id:4\nmsgid \"\"\n\"He said \\\"hi\\\",\\n\"\n\"then left\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("#: id:5\n#, c-format\nmsgid \"Tab\\there %s\""), std::string::npos) << po;
    // The empty reference text gets its number as context: it is no header.
    EXPECT_NE(po.find("#: id:1\nmsgctxt \"1\"\nmsgid \"\"\nmsgstr \"\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("\"X-MLG-Position: 1\\n\""), std::string::npos);
    // gettext's own check, where msgfmt is installed (not inside Wine).
    Result fmt = qvrtest::RunProgram("msgfmt", {"-c", "-o", capture_.Path("de.mo"), Path("de.po")}, capture_);
    // `started` is false where the program could not be run, so a system without msgfmt skips this
    // check instead of failing the test.
    if (fmt.started) {
        EXPECT_EQ(fmt.status, 0) << fmt.err;
    }
    TempDir other;  // the same file name elsewhere, for the same PO header
    const std::string back = other.Path("t.mlg");
    Result i = Run({"po-import", Path("de.po"), "--into", mlg, "-o", back});
    ASSERT_EQ(i.status, 0) << i.err;
    // Equality includes text 7, which the PO file does not hold: the import has to keep the texts
    // of the `--into` file that the PO file does not mention.
    EXPECT_TRUE(ReadFile(back) == ReadFile(mlg));
    // Exporting again gives the same PO file.
    ASSERT_EQ(Run({"po-export", back, "--lang", "1", "-o", Path("de2.po")}).status, 0);
    EXPECT_TRUE(ReadFile(Path("de2.po")) == po);
}

// libgettextpo does not report a write that fails part way (a full disk):
// the tool finds the cut file and fails, leaving the old output as it was.
TEST_F(MlgtoolTest, PoExportThatCannotBeWrittenWholeFailsAndKeepsTheOldFile) {
    if (qvrtest::kWindowsProgram) GTEST_SKIP() << "needs a POSIX shell's file size limit (ulimit -f)";
    // Forty entries with 27 characters in both msgid and msgstr make at least 2160 bytes of PO
    // text, well over the 512 that the limited run may write.
    std::vector<mlgw::MlgRecord> records;
    for (uint16_t n = 0; n < 40; ++n) records.push_back({0, n, u"a text of some thirty units"});
    const std::string mlg = WriteMlgFile("t.mlg", mlgw::WriteMlg({MlgBlock(records), MlgBlock(records)}));
    WriteFile(Path("de.po"), std::string("previous"));
    // Files of at most 512 bytes, and a failed write instead of the signal.
    Result r = Run({"po-export", mlg, "--lang", "1", "-o", Path("de.po")}, "ulimit -f 1; trap '' XFSZ; exec ");
    EXPECT_EQ(r.status, 2);
    // The error has to name the output the user asked for, even though the old content of that
    // file must survive.
    EXPECT_EQ(r.err.rfind(Path("de.po") + ": error: ", 0), 0u) << r.err;
    EXPECT_EQ(ReadFile(Path("de.po")), "previous");
    EXPECT_EQ(Files(), (std::set<std::string>{"de.po", "t.mlg"}));
    // Without the limit the same export works.
    ASSERT_EQ(Run({"po-export", mlg, "--lang", "1", "-o", Path("de.po")}).status, 0);
    // Shows that the complete export is larger than the limit, so the first run really was cut
    // short and did not fail for another reason.
    EXPECT_GT(ReadFile(Path("de.po")).size(), 512u);
}

// Covers the four kinds of PO entry: translated (5), fuzzy (4), untranslated (6) and obsolete (8).
// They are imported into a CSV source, which can record a stale translation, and into an MLG.
TEST_F(MlgtoolTest, PoImportTakesTranslationsIntoMlgAndCsv) {
    WriteFile(Path("s.csv"), std::string("id,aux,0,1\r\n4,9,Four,\r\n5,0,Tab\there,\r\n6,0,Six,Sechs\r\n"));
    const std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                           "\"X-MLG-Position: 1\\n\"\n\n"
                           "msgctxt \"5\"\nmsgid \"Tab\\there\"\nmsgstr \"Tabulator\\thier\"\n\n"
                           "#, fuzzy\nmsgctxt \"4\"\nmsgid \"Four\"\nmsgstr \"Vier?\"\n\n"
                           "msgctxt \"6\"\nmsgid \"Six\"\nmsgstr \"\"\n\n"
                           "#~ msgctxt \"8\"\n#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n";
    WriteFile(Path("de.po"), po);
    // Text 6 has an empty msgstr, which means no translation and not an empty one, so the existing
    // "Sechs" stays. The obsolete entry 8 adds no row.
    Result c = Run({"po-import", Path("de.po"), "--into", Path("s.csv"), "-o", Path("out.csv")});
    ASSERT_EQ(c.status, 0) << c.err;
    // Each translation records the reference text it was made from; the
    // fuzzy one is kept, as stale ("" = made from an unknown earlier text).
    EXPECT_EQ(ReadFile(Path("out.csv")), "id,aux,0,1,1:from\r\n4,9,Four,Vier?,\"\"\r\n"
                                         "5,0,Tab\there,Tabulator\thier,Tab\there\r\n6,0,Six,Sechs,\r\n");
    // With `--use-fuzzy` the same translation counts as current: its origin is now "Four", the
    // present reference text, and no longer the empty mark of a stale one.
    ASSERT_EQ(Run({"po-import", Path("de.po"), "--into", Path("s.csv"), "-o", Path("fz.csv"), "--use-fuzzy"}).status, 0);
    EXPECT_NE(ReadFile(Path("fz.csv")).find("4,9,Four,Vier?,Four\r\n"), std::string::npos);

    // Built from the untouched source and not from the import's result, so position 1 starts with
    // "Sechs" alone.
    ASSERT_EQ(Run({"build", Path("s.csv"), "-o", Path("s.mlg")}).status, 0);
    ASSERT_EQ(Run({"po-import", Path("de.po"), "--into", Path("s.mlg")}).status, 0);  // in place
    std::vector<MlgBlock> blocks = mlgw::ReadMlg(Bytes(ReadFile(Path("s.mlg"))));
    // Two records: number 5 from the PO file and number 6 kept from before. The fuzzy text 4 is
    // not taken over without the option, as an MLG record has no field to mark it stale.
    ASSERT_EQ(blocks[1].records.size(), 2u);
    EXPECT_EQ(blocks[1].records[0].number, 5);
    EXPECT_EQ(blocks[1].records[0].text, u"Tabulator\thier");
    EXPECT_EQ(blocks[1].records[1].text, u"Sechs");
}

// Checks that a refused import gives one message at the right place and creates no output. The
// target is the CSV source in each row, and it is not rewritten.
TEST_F(MlgtoolTest, PoImportErrorsNameTheLineAndWriteNothing) {
    // A marker for "some line, whichever": the largest `size_t`, because 0 already means that the
    // message gives no line.
    constexpr size_t kAnyLine = static_cast<size_t>(-1);
    WriteFile(Path("s.csv"), std::string("id,aux,0,1\r\n1,0,One,\r\n2,0,Two,\r\n"));
    // A valid header without the position, so a file starting with it needs `--lang`. `ours` below
    // has the position line and needs no option.
    const std::string head = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string ours = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                             "\"X-MLG-Position: 1\\n\"\n\n";
    struct Row {
        const char *name;
        std::string po;
        bool lang;  // give --lang 1
        size_t line;
        const char *phrase;
    };
    const Row rows[] = {
        // libgettextpo names the line; which one is its business.
        {"syntax error", head + "msgctxt \"1\"\nmsgid \"One\"\nmsgstr \"Eins\n", true, kAnyLine, "within string"},
        {"no position", head + "msgctxt \"1\"\nmsgid \"One\"\nmsgstr \"Eins\"\n", false, 0, "X-MLG-Position"},
        {"one number twice", ours + "#: id:1\nmsgid \"One\"\nmsgstr \"Eins\"\n\n#: id:1\nmsgid \"Two\"\nmsgstr \"Zwei\"\n",
         false, 11, "text 1 appears twice: on line 7 and on line 11"},
        {"two numbers in one entry", ours + "#: id:1 id:2\nmsgid \"One\"\nmsgstr \"Eins\"\n", false, 7,
         "names two texts"},
        {"another catalog", ours + "#: id:1\nmsgid \"Open\"\nmsgstr \"\xC3\x96" "ffnen\"\n\n#: id:2\nmsgid \"Two\"\n"
                                   "msgstr \"Zwei\"\n\n#: id:3\nmsgid \"Close\"\nmsgstr \"Schlie\xC3\x9F" "en\"\n",
         false, 0, "only 1 of 3 entries carry the reference text"},
        {"a foreign file matching nothing", head + "msgid \"Zero\"\nmsgstr \"Null\"\n", true, 0,
         "no entry matches a text"},
        {"charset other than UTF-8", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
                                     "msgid \"One\"\nmsgstr \"Eins\"\n",
         true, 0, "msgconv"},
        // Lines found past other entries, with CRLF line ends and a quote
        // and a backslash in the contexts.
        {"one number twice, further down",
         ours + "#: id:2\nmsgid \"Two\"\nmsgstr \"Zwei\"\n\n#: id:1\nmsgctxt \"a\\\"b\"\nmsgid \"One\"\nmsgstr \"Eins\"\n\n"
                "#: id:1\r\nmsgctxt \"c\\\\d\"\r\nmsgid \"One\"\r\nmsgstr \"Eins\"\r\n",
         false, 16, "text 1 appears twice: on line 11 and on line 16"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        WriteFile(Path("bad.po"), r.po);
        std::vector<std::string> args = {"po-import", Path("bad.po"), "--into", Path("s.csv"), "-o", Path("o.csv")};
        if (r.lang) args.insert(args.end(), {"--lang", "1"});
        Result res = Run(args);
        EXPECT_EQ(res.status, 2);
        // Accepts any line number: the message must start with the file name and a colon, then at
        // least one digit, then ": error: ", which is nine characters long.
        if (r.line == kAnyLine) {
            const std::string start = Path("bad.po") + ":";
            ASSERT_EQ(res.err.rfind(start, 0), 0u) << res.err;
            size_t digits = res.err.find_first_not_of("0123456789", start.size());
            EXPECT_GT(digits, start.size()) << res.err;
            EXPECT_EQ(res.err.compare(digits, 9, ": error: "), 0) << res.err;
        } else {
            const std::string where =
                Path("bad.po") + (r.line ? ":" + std::to_string(r.line) : std::string()) + ": error: ";
            EXPECT_EQ(res.err.rfind(where, 0), 0u) << res.err;
        }
        EXPECT_NE(res.err.find(r.phrase), std::string::npos) << res.err;
        // One clear error, not one line per entry.
        EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1) << res.err;
        EXPECT_FALSE(qvrtest::FileExists(Path("o.csv")));
    }
}

// Separates the exit codes of a lookup: 0 with the text on standard output, 1 if the position has
// no such number, 2 if the position or its block cannot be used.
TEST_F(MlgtoolTest, GetPrintsOneTextAndWritesNothing) {
    const std::string file = WriteMlgFile("e.mlg", qvrtest::ExampleBytes());
    const std::set<std::string> before = Files();
    EXPECT_EQ(Run({"get", file, "3"}).out, "Yes\n");
    Result g = Run({"get", file, "9", "--lang", "1"});
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(g.out, "Gr\xC3\xB6\xC3\x9F" "e\n");
    // Number 9 exists in position 1 but not in position 0, which is the default. The lookup does
    // not fall back to the other language, and standard output stays empty so that a script can
    // tell.
    Result missing = Run({"get", file, "9"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("no text 9 in position 0"), std::string::npos);
    EXPECT_EQ(Run({"get", file, "3", "--lang", "2"}).status, 2);  // above the bound
    EXPECT_EQ(Files(), before);
    // A fault in another block does not stop it; one in its block does.
    std::vector<MlgBlock> blocks = qvrtest::ExampleBlocks();
    // Position 1 now claims language 5. Position 0 is still readable, so a lookup there works,
    // while one in the damaged block fails with the same code that `check` uses.
    blocks[1].language = 5;
    const std::string bad = WriteMlgFile("b.mlg", mlgw::WriteMlg(blocks));
    EXPECT_EQ(Run({"get", bad, "3"}).out, "Yes\n");
    Result f = Run({"get", bad, "3", "--lang", "1"});
    EXPECT_EQ(f.status, 2);
    EXPECT_NE(f.err.find("[block-language]"), std::string::npos) << f.err;
}

TEST_F(MlgtoolTest, DumpListingShowsEveryFieldAtItsOffset) {
    const std::string file = WriteMlgFile("e.mlg", qvrtest::ExampleBytes());
    Result r = Run({"dump", file, "--format", "listing"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Offsets fit together: the block at 16 has a head of four bytes, its first record is at 20,
    // and "Yes" at 32 takes 6 + 3 * 2 = 12 bytes and ends at 44, where the next block starts.
    // Records are numbered from 0, so "record 1" is the second one.
    const char *lines[] = {
        "         6  0x00000006  language bound 1 (positions 0 to 1)\n",
        "        12  0x0000000c  block offset of position 1: 44\n",
        "        16  0x00000010  block language 0, text count 2\n",
        "        32  0x00000020  record 1: aux 258, number 3, length 3: \"Yes\"\n",
        ("        74  0x0000004a  record 2: aux 0, number 9, length 5: \"Gr\xC3\xB6\xC3\x9F" "e\"\n"),
    };
    for (const char *l : lines) EXPECT_NE(r.out.find(l), std::string::npos) << l << r.out;
    // A defective file is listed as far as it goes, with its fault.
    const std::string cut = WriteMlgFile("c.mlg", qvrtest::ExamplePrefix(89));
    // The last record starts at 74 and needs 6 + 5 * 2 = 16 bytes, up to 90. With 89 bytes its
    // text is cut by one, and the fault is placed at 78, the length field that asks for too much.
    Result c = Run({"dump", cut, "--format", "listing"});
    EXPECT_NE(c.out.find("        78  0x0000004e  fault: "), std::string::npos) << c.out;
    EXPECT_EQ(Run({"dump", cut}).status, 2);  // but not as CSV
}

// Position 1 lacks number 2 of the four reference texts, so three of four are translated, 75.0%.
// Its number 9 counts among its 4 texts but not towards that share, and is listed apart. The empty
// third block gives 0.0% and all four missing.
TEST_F(MlgtoolTest, StatsCountsMissingTexts) {
    std::vector<MlgBlock> blocks = {
        {{{0, 1, u"a"}, {0, 2, u"b"}, {0, 3, u"c"}, {0, 4, u"d"}}},
        {{{0, 1, u"A"}, {0, 3, u"C"}, {0, 4, u"D"}, {0, 9, u"extra"}}},
        {},
    };
    const std::string file = WriteMlgFile("s.mlg", mlgw::WriteMlg(blocks));
    Result r = Run({"stats", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "position 0: 4 texts, reference\n"
                     "position 1: 4 texts, 1 missing, 75.0% translated, 1 not in the reference\n"
                     "position 2: 0 texts, 4 missing, 0.0% translated\n");
}

// Adds a made-up translation to the sample and requires that it passes the same checks as a real
// one, so it must keep placeholders, accelerators and blanks.
TEST_F(MlgtoolTest, PseudoColumnKeepsMarksAndChecksClean) {
    const std::string csv = qvrtest::SourceDir() + "/examples/sample/sample.csv";
    Result p = Run({"pseudo", csv, "-o", Path("p.csv")});
    ASSERT_EQ(p.status, 0) << p.err;
    const std::string out = ReadFile(Path("p.csv"));
    // The new column goes behind the existing ones, whose names and order stay as they were.
    EXPECT_EQ(out.substr(0, out.find("\r\n")), "id,aux,English,Deutsch,\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E,"
                                               "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9,Pseudo");
    // Letters get accented look-alikes, and brackets and filler lengthen the text: "Size" with 4
    // letters becomes 8 characters. The CRLF in the search shows that it is the last cell of its
    // row.
    EXPECT_NE(out.find("[\xC5\xA0\xC3\xAD\xC5\xBE\xC3\xA9~~]\r\n"), std::string::npos);  // "Size" -> "[Šížé~~]"
    ASSERT_EQ(Run({"build", Path("p.csv"), "-o", Path("p.mlg")}).status, 0);
    Result c = Run({"check", Path("p.mlg")});
    EXPECT_EQ(c.status, 0) << c.out;
    // Run again on its own output: the column is replaced, not added.
    ASSERT_EQ(Run({"pseudo", Path("p.csv"), "-o", Path("p2.csv")}).status, 0);
    // The equality means that the second run made its texts from the reference again and not from
    // the accented ones, which would have grown by another pair of brackets.
    EXPECT_TRUE(ReadFile(Path("p2.csv")) == out);
}

// File names in several scripts and outside the BMP reach every command,
// libgettextpo's reads and writes included, and messages name them in UTF-8.
TEST_F(MlgtoolTest, UnicodeFileNamesWorkInEveryCommand) {
    // These names serve as arguments here and again as the expected directory content at the end,
    // so a name altered on the way to disk is noticed even if the commands find it again.
    const std::string csv = "Quelle-Gr\xC3\xB6\xC3\x9F" "e-\xE6\x97\xA5\xE6\x9C\xAC.csv";  // Quelle-Größe-日本.csv
    const std::string ini = "Sprachen-\xCE\xA9.ini";                                           // Sprachen-Ω.ini
    const std::string mlg = "Texte-\xD0\xA0\xD1\x83\xD1\x81-\xF0\x9F\x98\x80.mlg";            // Texte-Рус-😀.mlg
    const std::string po = "\xC3\x9C" "bersetzung-\xE4\xB8\xAD.po";                           // Übersetzung-中.po
    const std::string back = "zur\xC3\xBC" "ck.csv", again = "wieder-\xCE\xB5.mlg", pseudo = "pseudo-\xC3\xA9.csv";
    WriteFile(Path(ini), "[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                         "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n");
    const std::string source = "id,aux,English,Deutsch\r\n1,0,Size,Gr\xC3\xB6\xC3\x9F" "e\r\n2,0,&Open,\xC3\x96&ffnen\r\n";
    WriteFile(Path(csv), source);

    Result b = Run({"build", Path(csv), "--ini", Path(ini), "-o", Path(mlg)});
    ASSERT_EQ(b.status, 0) << b.err;
    // The dump is compared with `source`, so the CSV must have the same canonical form as in the
    // other round trips: CRLF row ends and ascending numbers.
    Result d = Run({"dump", Path(mlg), "--ini", Path(ini), "-o", Path(back)});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_TRUE(ReadFile(Path(back)) == source);
    EXPECT_EQ(Run({"check", Path(mlg), "--ini", Path(ini)}).status, 0);
    EXPECT_EQ(Run({"get", Path(mlg), "1", "--lang", "1"}).out, "Gr\xC3\xB6\xC3\x9F" "e\n");
    EXPECT_EQ(Run({"stats", Path(mlg), "--ini", Path(ini)}).status, 0);
    Result e = Run({"po-export", Path(mlg), "--lang", "1", "--ini", Path(ini), "-o", Path(po)});
    ASSERT_EQ(e.status, 0) << e.err;
    Result i = Run({"po-import", Path(po), "--into", Path(mlg), "-o", Path(again)});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_TRUE(ReadFile(Path(again)) == ReadFile(Path(mlg)));
    ASSERT_EQ(Run({"pseudo", Path(csv), "-o", Path(pseudo)}).status, 0);
    // The exact set of seven files. It fails if a name was changed, and also if a command left a
    // temporary file behind; `check`, `get` and `stats` must add nothing.
    EXPECT_EQ(Files(), (std::set<std::string>{csv, ini, mlg, po, back, again, pseudo}));

    // An error names the file and line in UTF-8; a PO file libgettextpo
    // cannot parse is named as well.
    const std::string bad = "Fehler-\xC3\x9F.csv";  // Fehler-ß.csv
    WriteFile(Path(bad), std::string("id,aux,0\n1,0,a\n1,0,b\n"));
    Result f = Run({"build", Path(bad), "-o", Path("never.mlg")});
    EXPECT_EQ(f.status, 2);
    EXPECT_EQ(f.err.rfind(Path(bad) + ":3: error: ", 0), 0u) << f.err;
    // Overwrites the valid PO file with one whose last string is not closed, so the error comes
    // from parsing. `--lang` is given because the broken file has no header with a position.
    WriteFile(Path(po), std::string("msgctxt \"1\"\nmsgid \"Size\"\nmsgstr \"Gr\n"));
    Result p = Run({"po-import", Path(po), "--into", Path(mlg), "--lang", "1", "-o", Path("never.mlg")});
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.err.rfind(Path(po) + ":", 0), 0u) << p.err;
    // Both failing commands were told to write this one name, so a single test at the end covers
    // the two.
    EXPECT_FALSE(qvrtest::FileExists(Path("never.mlg")));
}

// Walks through all commands with their help and without arguments. A new command has to be added
// to this list to be covered.
TEST_F(MlgtoolTest, HelpVersionAndUsageErrors) {
    Result top = Run({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const char *cmd : {"build", "dump", "check", "po-export", "po-import", "get", "stats", "pseudo", "track"}) {
        SCOPED_TRACE(cmd);
        EXPECT_NE(top.out.find(cmd), std::string::npos);
        Result h = Run({cmd, "--help"});
        EXPECT_EQ(h.status, 0);
        EXPECT_NE(h.out.find("Usage:"), std::string::npos) << h.out;
        EXPECT_NE(h.out.find(cmd), std::string::npos);
        // A command without its arguments is a usage error. The message starts with the program's
        // name where other errors have a file name, since no file is at fault.
        Result bare = Run({cmd});
        EXPECT_EQ(bare.status, 2);
        EXPECT_EQ(bare.err.rfind("mlgtool: error: ", 0), 0u) << bare.err;
    }
    Result v = Run({"--version"});
    EXPECT_EQ(v.status, 0);
    // Just the start is compared, so the test does not have to change with each version number.
    EXPECT_EQ(v.out.rfind("mlgtool ", 0), 0u) << v.out;
    EXPECT_EQ(Run({"frobnicate"}).status, 2);
    EXPECT_EQ(Run({"check", Path("e.mlg"), "--format", "xml"}).status, 2);
    // The options are valid here but the file does not exist, so the message starts with the path
    // and not with the program's name.
    Result none = Run({"check", Path("nothing.mlg")});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err.rfind(Path("nothing.mlg") + ": error: cannot open", 0), 0u) << none.err;
}

// A plural text's rows keep their plural column through every command that
// writes the source (dump of a CSV source in the canonical form, track,
// pseudo, po-import), so that what they write reads as the same plural
// text; and get chooses its form by each language's ID.
TEST_F(MlgtoolTest, PluralRowsSurviveEveryWriterOfTheSource) {
    WriteFile(Path("p.ini"), std::string("[main]\nNumberLangs=2\nDefaultLanguage=0\n"
                                         "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                                         "[Lang001]\nNAME=Polski\nID=1045\nACP=1250\n"));
    // The first row of a plural text has the key, and the rows behind it with an empty key
    // continue it with further forms. English fills "one" and "other", Polish "one", "few" and
    // "many", so each leaves cells bare that the other uses. Row 13 has no plural form and must
    // stay an ordinary text beside them.
    const std::string source = "id,aux,key,plural,English,Polski\r\n"
                               "7,0,files,one,%d file,%d plik\r\n"
                               "8,0,,other,%d files,\r\n"
                               "11,0,,few,,%d pliki\r\n"
                               "12,0,,many,,%d plik\xC3\xB3w\r\n"
                               "13,0,,,Quit,Zako\xC5\x84" "cz\r\n";
    WriteFile(Path("p.csv"), source);
    // `dump` also reads a CSV source. The source is already canonical, so its output must be equal
    // to it, with the plural column in place.
    Result d = Run({"dump", Path("p.csv"), "-o", Path("dumped.csv")});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(ReadFile(Path("dumped.csv")), source);
    ASSERT_EQ(Run({"track", Path("p.csv"), "--ini", Path("p.ini"), "-o", Path("tracked.csv")}).status, 0);
    // The new column records the English text behind each Polish one. The forms "few" and "many"
    // have no English cell in their own rows, so they take that of "other", "%d files". Where
    // Polish has no text, in row 8, the origin stays bare too.
    EXPECT_EQ(ReadFile(Path("tracked.csv")), "id,aux,key,plural,English,Polski,Polski:from\r\n"
                                             "7,0,files,one,%d file,%d plik,%d file\r\n"
                                             "8,0,,other,%d files,,\r\n"
                                             "11,0,,few,,%d pliki,%d files\r\n"
                                             "12,0,,many,,%d plik\xC3\xB3w,%d files\r\n"
                                             "13,0,,,Quit,Zako\xC5\x84" "cz,Quit\r\n");
    ASSERT_EQ(Run({"pseudo", Path("p.csv"), "-o", Path("pseudo.csv")}).status, 0);
    const std::string pseudo = ReadFile(Path("pseudo.csv"));
    // 41 is the length of this heading with its CRLF, so the whole first row is compared and an
    // additional column would fail.
    EXPECT_EQ(pseudo.compare(0, 41, "id,aux,key,plural,English,Polski,Pseudo\r\n"), 0) << pseudo;
    EXPECT_NE(pseudo.find("\r\n11,0,,few,,%d pliki,"), std::string::npos) << pseudo;
    // Each written file is built again. If a command dropped or misplaced a plural form, the rows
    // would no longer read as one plural text.
    for (const char *written : {"dumped.csv", "tracked.csv", "pseudo.csv"}) {
        Result b = Run({"build", Path(written), "-o", Path("p.mlg")});
        EXPECT_EQ(b.status, 0) << written << ": " << b.err;
    }
    ASSERT_EQ(Run({"build", Path("p.csv"), "--ini", Path("p.ini"), "-o", Path("p.mlg")}).status, 0);
    // Polish takes "one" for 1, "few" for counts ending in 2 to 4 except 12 to 14, and "many" for
    // the rest. Hence 3 and 22 share a form, and 0 and 5 share another; an English rule would give
    // one form for all of them but 1.
    const struct {
        const char *count, *form;
    } forms[] = {{"1", "%d plik\n"}, {"3", "%d pliki\n"}, {"5", "%d plik\xC3\xB3w\n"}, {"22", "%d pliki\n"},
                 {"0", "%d plik\xC3\xB3w\n"}};
    for (const auto &f : forms) {
        // The lookup names number 7, the first row of the plural text, and the count leads it to
        // record 11 or 12 where needed. The INI file supplies the ID 1045 that selects the Polish
        // rule. The count chooses the form and is not put into the text, so "%d" is printed as it
        // stands.
        Result g = Run({"get", Path("p.mlg"), "7", "--lang", "1", "--count", f.count, "--ini", Path("p.ini")});
        EXPECT_EQ(g.status, 0) << g.err;
        EXPECT_EQ(g.out, f.form) << f.count;
    }
}

}  // namespace
