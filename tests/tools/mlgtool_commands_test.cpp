// The commands' shared parts: the diagnostics of a run and its exit status,
// the JSON layout, check's findings kept, MLG files read a window at a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "commands/dump.h"
#include "commands/get.h"
#include "diag.h"
#include "json_out.h"
#include "mlg_check.h"
#include "mlg_file.h"
#include "mlg_reader.h"
#include "mlg_writer.h"
#include "mlgtool_parts.h"
#include "test_support.h"

using namespace mlgtool;
using namespace mlgparts;

namespace {

TEST(Diagnostics, FormatsEachLineAndCountsBySeverity) {
    Collected c;
    c.diagnostics.Warn("a.csv", 3, "odd");
    c.diagnostics.Warn("", 0, "no file");
    c.diagnostics.Error(ToolError("b.po", 0, "bad"));
    c.diagnostics.Note("c.mlg", 0, "no text 9 in position 0");
    const std::vector<std::string> expected = {"a.csv:3: warning: odd", "mlgtool: warning: no file",
                                               "b.po: error: bad", "c.mlg: no text 9 in position 0"};
    EXPECT_EQ(c.lines, expected);
    EXPECT_EQ(c.diagnostics.Warnings(), 2u);
    EXPECT_EQ(c.diagnostics.Errors(), 1u);
}

// A command's exit status comes from the diagnostics of its own run, however
// many warnings other runs in the same process had.
TEST(Commands, ExitStatusComesFromTheRunsOwnDiagnostics) {
    qvrtest::TempDir dir;
    const std::string twice = dir.Path("twice.mlg"), clean = dir.Path("clean.mlg");
    qvrtest::WriteFile(twice, mlgw::WriteMlg({{{{0, 4, u"a"}, {0, 4, u"b"}}}}));
    qvrtest::WriteFile(clean, mlgw::WriteMlg({{{{0, 4, u"a"}}}}));

    Collected first;
    DumpOptions dump;
    dump.file = twice;
    dump.output = dir.Path("twice.csv");
    EXPECT_EQ(RunDump(dump, first.diagnostics), 1);
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_NE(first.lines[0].find("appears again"), std::string::npos) << first.lines[0];

    Collected second;
    dump.file = clean;
    dump.output = dir.Path("clean.csv");
    EXPECT_EQ(RunDump(dump, second.diagnostics), 0);
    EXPECT_EQ(qvrtest::ReadFile(dump.output), "id,aux,0\r\n4,0,a\r\n");
    GetOptions get;
    get.file = clean;
    get.number = 5;
    EXPECT_EQ(RunGet(get, second.diagnostics), 1);
    EXPECT_EQ(second.lines, std::vector<std::string>{clean + ": no text 5 in position 0"});
    EXPECT_EQ(second.diagnostics.Warnings(), 0u);
}

TEST(Json, LayoutAndEscaping) {
    struct Row {
        const char *name;
        Json document;
        std::string text;
    };
    Json nested;
    nested["list"] = Json::array({Json::object({{"a", 1}, {"b", Json::array({1, 2})}}), "x"});
    nested["empty"] = Json::array();
    nested["none"] = Json();
    Json texts;
    texts["bytes"] = std::string("caf\xE9 \x01\"\\\n");
    texts["utf8"] = "Gr\xC3\xB6\xC3\x9F" "e";
    const Row rows[] = {
        {"empty object", Json::object(), "{}\n"},
        {"members on lines, inner containers inline", nested,
         "{\n  \"list\": [\n    {\"a\": 1, \"b\": [1, 2]},\n    \"x\"\n  ],\n  \"empty\": [],\n"
         "  \"none\": null\n}\n"},
        {"texts: bytes that are not UTF-8 replaced, controls escaped", texts,
         "{\n  \"bytes\": \"caf\xEF\xBF\xBD \\u0001\\\"\\\\\\n\",\n  \"utf8\": \"Gr\xC3\xB6\xC3\x9F" "e\"\n}\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::string text = FormatJson(r.document);
        EXPECT_EQ(text, r.text);
        EXPECT_TRUE(nlohmann::json::accept(text));
    }
}

// The findings of a large check go out a piece at a time: the same bytes as
// the whole document, cut anywhere, for an array that is empty, holds one
// element or many (containers in them inline), after any members.
TEST(Json, WrittenInPiecesAsWhole) {
    auto element = [](size_t i) {
        Json e;
        e["i"] = i;
        e["inner"] = Json::array({Json::object({{"a", "x\n\xFF"}}), Json()});
        return e;
    };
    Json head;
    head["file"] = "app.csv";
    head["list"] = Json::array({1, 2});
    for (const Json &members : {Json::object(), head}) {
        for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{5000}}) {
            SCOPED_TRACE(std::to_string(members.size()) + " members, " + std::to_string(count) + " elements");
            Json whole = members;
            whole["items"] = Json::array();
            for (size_t i = 0; i < count; ++i) whole["items"].push_back(element(i));
            std::string written;
            size_t pieces = 0;
            WriteJsonWithArray(members, "items", count, element, [&](std::string_view piece) {
                written += piece;
                ++pieces;
            });
            EXPECT_EQ(written, FormatJson(whole));
            if (count == 5000) {
                EXPECT_GT(pieces, 1u);  // never held whole
            }
        }
    }
}

// A check's findings come back as they went in, kept compactly: every field,
// messages of any length (across the pieces they are kept in, and longer
// than one), an offset 0 apart from none; a message let go reads empty, the
// ones after it stay.
TEST(CheckFindings, KeptCompactlyComeBackWhole) {
    std::vector<Diagnostic> in;
    for (size_t i = 0; i < 3000; ++i) {
        Diagnostic d;
        d.severity = i % 7 ? Severity::Warning : Severity::Error;
        d.code = i % 3 ? "missing-text" : "codepage-loss";
        if (i % 5) d.offset = (i % 4 ? uint64_t{1} << 33 : 0) + i;
        d.file = i % 2 ? std::string(300, 'p') + "/app.csv" : std::string();
        d.line = i % 11 ? i * 1000003 : 0;
        d.position = i % 13 ? static_cast<int>(i % 65536) : -1;
        d.number = i % 17 ? static_cast<long>(65535 - i) : -1;
        d.message = i == 1000 ? std::string(200000, 'm') : std::string(i % 101, static_cast<char>('a' + i % 26));
        in.push_back(d);
    }
    Findings kept;
    for (const Diagnostic &d : in) kept.push_back(d);
    ASSERT_EQ(kept.size(), in.size());
    auto same = [](const Diagnostic &a, const Diagnostic &b) {
        return a.severity == b.severity && a.code == b.code && a.offset == b.offset && a.file == b.file &&
               a.line == b.line && a.position == b.position && a.number == b.number && a.message == b.message;
    };
    size_t i = 0;
    for (const Diagnostic &d : kept) EXPECT_TRUE(same(d, in[i++])) << i;
    EXPECT_EQ(kept.Code(3), "codepage-loss");
    EXPECT_EQ(kept.SeverityOf(7), Severity::Error);
    kept.DropMessagesBefore(1500);
    for (size_t k = 1500; k < in.size(); ++k) EXPECT_TRUE(same(kept[k], in[k])) << k;
    EXPECT_EQ(kept[1000].code, in[1000].code);
    EXPECT_TRUE(kept[1000].message.empty());
    kept.clear();
    EXPECT_TRUE(kept.empty());
}

// An MLG file is read a window at a time: any piece, at any offset, comes
// back as the file holds it, and a file read so parses as the same file in
// memory does, texts across the windows' edges included.
TEST(MlgFileReads, WindowsGiveTheFileAsItIs) {
    qvrtest::TempDir dir;
    std::vector<mlgw::MlgBlock> blocks(3);
    for (uint16_t n = 0; n < 900; ++n)
        for (size_t p = 0; p < blocks.size(); ++p)
            blocks[p].records.push_back({0, n, std::u16string(300 + (n * 7 + p) % 2000, static_cast<char16_t>(u'a' + p))});
    const std::vector<uint8_t> bytes = mlgw::WriteMlg(blocks);
    ASSERT_GT(bytes.size(), size_t{3} << 20);
    qvrtest::WriteFile(dir.Path("big.mlg"), bytes);

    MlgFile file(dir.Path("big.mlg"));
    EXPECT_EQ(file.Size(), bytes.size());
    EXPECT_FALSE(file.TooLarge());
    const std::pair<uint64_t, size_t> pieces[] = {
        {0, 8}, {bytes.size() - 1, 1}, {(1u << 20) - 3, 6}, {5, 3u << 20}, {1u << 20, 1u << 20}, {17, 0}, {0, bytes.size()}};
    for (const auto &piece : pieces) {
        SCOPED_TRACE(std::to_string(piece.first) + "+" + std::to_string(piece.second));
        const uint8_t *got = file.Read(piece.first, piece.second);
        EXPECT_TRUE(std::equal(got, got + piece.second, bytes.begin() + static_cast<long>(piece.first)));
    }
    const mlgw::MlgImage fromFile = mlgw::ParseMlg(file), inMemory = mlgw::ParseMlg(bytes);
    ASSERT_TRUE(fromFile.faults.empty());
    ASSERT_EQ(fromFile.blocks.size(), inMemory.blocks.size());
    for (size_t p = 0; p < inMemory.blocks.size(); ++p) {
        ASSERT_EQ(fromFile.blocks[p].records.size(), inMemory.blocks[p].records.size());
        for (size_t i = 0; i < inMemory.blocks[p].records.size(); ++i)
            ASSERT_EQ(fromFile.blocks[p].records[i].text, inMemory.blocks[p].records[i].text) << p << " " << i;
    }

    // A file that gets shorter while it is read is an error, not a short read.
    MlgFile shrinking(dir.Path("big.mlg"));
    ASSERT_EQ(truncate(dir.Path("big.mlg").c_str(), 100), 0);
    EXPECT_THROW(shrinking.Read(bytes.size() - 10, 10), ToolError);
}

}  // namespace
