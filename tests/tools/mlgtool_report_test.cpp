// mlgtool report in a real browser: headless Chromium opens the page, the
// test reads what it shows through the DOM Chromium gives back, and keeps a
// screenshot of each page in the build tree (artifacts/).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "mlg_writer.h"
#include "mlgtool_run.h"
#include "test_support.h"
#include "xml_query.h"

namespace {

using mlgtest::Crlf;
using mlgtest::MlgtoolTest;
using mlgtest::Result;
using qvrtest::ReadFile;
using qvrtest::WriteFile;

// An HTML page as libxml2 reads it.
struct Page : mlgtest::XmlQuery {
    // Parsed as HTML rather than XML, since HTML allows bare attributes such as hidden, which
    // well-formed XML does not.
    explicit Page(const std::string &html) : XmlQuery(html, Kind::Html) {}
};

// The cell of a summary row: its td of class `cls`.
std::string SummaryCell(const Page &p, int position, const std::string &cls) {
    // Padding both the class attribute and `cls` with spaces matches a whole word in the class
    // list: "name" is found in "cell name" but not in "filename".
    return p.Text("//tr[@id='lang-" + std::to_string(position) + "']/td[contains(concat(' ', @class, ' '), ' " + cls +
                  " ')]");
}

// The style attribute of one segment of a language's bar, returned whole, so callers compare with
// text such as "width:75.00%". Here the class must equal `part` exactly, unlike in SummaryCell.
std::string BarWidth(const Page &p, int position, const std::string &part) {
    return p.Text("//tr[@id='lang-" + std::to_string(position) + "']//div[@class='bar']/span[@class='" + part +
                  "']/@style");
}

// The side-by-side cell of text `number` in `position`.
std::string CellPath(int number, int position) {
    // Gives an XPath and not the text, so that a caller can read the cell itself or append to the
    // path, as with "/@class" or "//span[@class='mark']".
    return "//tr[@id='t" + std::to_string(number) + "']/td[@data-position='" + std::to_string(position) + "']";
}

// Fixture for the report tests. Run (from the base) makes a page, ExpectSelfContained examines the
// file as written, and Dom and Screenshot show it in Chromium. Every test needs a browser, even
// one that reads its page straight from disk, because SetUp fails without one.
class ReportTest : public MlgtoolTest {
  protected:
    void SetUp() override {
        MlgtoolTest::SetUp();
        chromium_ = FindChromium();
        ASSERT_FALSE(chromium_.empty()) << "no chromium on PATH and QVR_CHROMIUM unset (Debian package chromium, "
                                           "installed by scripts/setup.sh)";
    }

    // QVR_CHROMIUM, else chromium (or chromium-browser) on PATH.
    static std::string FindChromium() {
        // The variable's value is returned without a check that it can be run; a wrong path shows
        // up later, as a failed expectation in Chromium(). An empty value counts as unset.
        if (const char *set = std::getenv("QVR_CHROMIUM"); set && *set) return set;
        const char *path = std::getenv("PATH");
        std::string dirs = path ? path : "";
        // The <= lets an empty last entry be seen. For "/a:" (size 3) the first round takes "/a"
        // and sets start to 3, the second takes "" and sets it to 4, which ends the loop.
        for (size_t start = 0; start <= dirs.size();) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string dir = dirs.substr(start, end - start);
            // Both names are tried in one directory before the next, so an earlier directory wins
            // over the preferred name.
            for (const char *name : {"chromium", "chromium-browser"}) {
                // An empty PATH entry means the current directory by POSIX custom.
                const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
                if (access(candidate.c_str(), X_OK) == 0) return candidate;
            }
            start = end + 1;
        }
        return "";
    }

    // Headless, offline, with a new empty profile; no sandbox only for
    // root, where Chromium refuses to start with it.
    Result Chromium(const std::vector<std::string> &what, const std::string &url) {
        qvrtest::TempDir profile;
        std::vector<std::string> args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--user-data-dir=" + profile.Root()};
        if (geteuid() == 0) args.push_back("--no-sandbox");
        args.insert(args.end(), what.begin(), what.end());
        args.push_back(url);
        Result r = qvrtest::RunProgram(chromium_, args, capture_);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a failed run the caller therefore goes on with whatever output there was.
        EXPECT_TRUE(r.started && r.status == 0) << chromium_ << "\n" << r.err;
        return r;
    }

    std::string Dom(const std::string &html, const std::string &fragment = "") {
        return Chromium({"--dump-dom"}, "file://" + html + fragment).out;
    }

    // A screenshot of the page, kept as artifacts/NAME in the build tree.
    void Screenshot(const std::string &html, const std::string &name) {
        const char *dir = std::getenv("MLGTOOL_ARTIFACTS");
        ASSERT_TRUE(dir && *dir) << "MLGTOOL_ARTIFACTS names no directory";
        // The result is ignored because the directory usually exists from an earlier test. Only
        // the last path component is created, so its parent must be there.
        mkdir(dir, 0777);
        const std::string png = std::string(dir) + "/" + name;
        // Without this a picture left by an earlier run would satisfy the checks below even if
        // Chromium wrote nothing.
        std::remove(png.c_str());
        Chromium({"--window-size=1280,1400", "--screenshot=" + png}, "file://" + html);
        const std::string bytes = ReadFile(png);
        // The first eight bytes of every PNG file are this signature. An empty file gives an empty
        // substring here and fails the comparison.
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << png;
        EXPECT_GT(bytes.size(), 10000u) << png;
    }

    // The page as written: everything in it, nothing to fetch; the summary
    // is there without the script.
    void ExpectSelfContained(const std::string &html, size_t languages) {
        Page raw(ReadFile(html));
        EXPECT_TRUE(raw.Find("//link | //img | //iframe | //object | //embed | //script[@src] | //*[@srcset]").empty());
        // The query selects elements that have an href, and each must point within the page. An
        // empty href fails too, its first character being 0. xmlGetProp returns a copy that the
        // caller must free.
        for (xmlNodePtr a : raw.Find("//*[@href]")) {
            xmlChar *href = xmlGetProp(a, BAD_CAST "href");
            EXPECT_EQ(href ? href[0] : 0, '#') << href;
            xmlFree(href);
        }
        // A search of the raw text, since a url() in a style sheet or style attribute is no
        // element the queries above could find.
        EXPECT_EQ(ReadFile(html).find("url("), std::string::npos);
        EXPECT_EQ(raw.Find("//table[@class='summary']/tbody/tr").size(), languages);
        // Equal counts mean that every filter form in the file is hidden until the script shows
        // it. A page with no such form passes as 0 equals 0.
        EXPECT_EQ(raw.Find("//form[@id='filters' and @hidden]").size(), raw.Find("//form[@id='filters']").size());
    }

    std::string chromium_;
};

TEST_F(ReportTest, TheSampleCatalogInChromium) {
    const std::string csv = qvrtest::SourceDir() + "/examples/sample/sample.csv";
    const std::string ini = qvrtest::SourceDir() + "/examples/sample/QVRLANG.INI";
    ASSERT_EQ(Run({"build", csv, "--ini", ini, "-o", Path("sample.mlg")}).status, 0);
    Result r = Run({"report", Path("sample.mlg"), "--ini", ini, "-o", Path("report.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSelfContained(Path("report.html"), 4);

    Page p(Dom(Path("report.html")));
    const char *names[] = {"English", "Deutsch", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                           "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"};
    for (int pos = 0; pos < 4; ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(SummaryCell(p, pos, "name"), names[pos]);
        EXPECT_EQ(SummaryCell(p, pos, "texts"), "12");
        // English is the reference, so the counts of translations are checked for positions 1 to 3
        // only.
        if (pos == 0) continue;
        EXPECT_EQ(SummaryCell(p, pos, "translated"), "12");
        EXPECT_EQ(SummaryCell(p, pos, "missing"), "0");
        EXPECT_EQ(SummaryCell(p, pos, "losing"), "0");
        EXPECT_EQ(BarWidth(p, pos, "translated"), "width:100.00%");
    }
    EXPECT_EQ(p.Text("//section[@id='findings']/p"), "mlgtool check finds nothing.");
    EXPECT_EQ(p.Text(CellPath(5, 2)), "\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA");  // サイズ
    EXPECT_EQ(p.Text(CellPath(10, 1)), "Erste Zeile\nZweite Zeile");
    Screenshot(Path("report.html"), "report-sample.png");
}

// A catalog with a slip of each kind: the counts, the bars, the findings
// with their filters, and the marks where the findings are.
TEST_F(ReportTest, ADefectiveCatalogInChromium) {
    WriteFile(Path("l.ini"), std::string("[main]\nNumberLangs=3\nDefaultLanguage=0\n"
                                         "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                                         "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n"
                                         "[Lang002]\nNAME=Polski\nID=1045\nACP=1250\n"));
    // Deutsch: text 1 changes its placeholder, text 2 is stale, text 3 has a
    // letter code page 1252 lacks. Polski lacks texts 2 and 4.
    WriteFile(Path("s.csv"), Crlf("id,aux,English,Deutsch,Deutsch:from,Polski\n"
                                  "1,0,&Open %s,&\xC3\x96" "ffnen %d,&Open %s,&Otw\xC3\xB3rz %s\n"
                                  "2,0,Size,Gr\xC3\xB6\xC3\x9F" "e,Sizes,\n"
                                  "3,0,Hungarian,Ungarisch (Magyarorsz\xC3\xA1g \xC5\x91),Hungarian,W\xC4\x99gierski\n"
                                  "4,0,Ready,Bereit,Ready,\n"));
    // The report reads the CSV itself, because staleness comes from its Deutsch:from column: text
    // 2 was made from "Sizes" and the English is now "Size".
    Result r = Run({"report", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("report.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSelfContained(Path("report.html"), 3);

    Page p(Dom(Path("report.html")));
    struct Row {
        int position;
        const char *translated, *stale, *missing, *losing;
        const char *barTranslated, *barStale, *barMissing;
    };
    // Shares of four texts. Deutsch has one stale, and its wrong placeholder and its lost letter
    // still count as translated: 3 of 4 is 75%, 1 of 4 is 25%. Polski has two of four, so 50% each
    // for translated and missing.
    const Row rows[] = {
        {1, "3", "1", "0", "1", "width:75.00%", "width:25.00%", "width:0.00%"},
        {2, "2", "0", "2", "0", "width:50.00%", "width:0.00%", "width:50.00%"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(SummaryCell(p, row.position, "translated"), row.translated);
        EXPECT_EQ(SummaryCell(p, row.position, "stale"), row.stale);
        EXPECT_EQ(SummaryCell(p, row.position, "missing"), row.missing);
        EXPECT_EQ(SummaryCell(p, row.position, "losing"), row.losing);
        EXPECT_EQ(BarWidth(p, row.position, "translated"), row.barTranslated);
        EXPECT_EQ(BarWidth(p, row.position, "stale"), row.barStale);
        EXPECT_EQ(BarWidth(p, row.position, "missing"), row.barMissing);
    }
    // The script ran: the filters show, every finding with them.
    EXPECT_TRUE(p.Find("//form[@id='filters' and @hidden]").empty());
    const size_t findings = p.Find("//table[@id='findings-table']/tbody/tr").size();
    // The five are one placeholder mismatch, one stale text, one code page loss and two missing
    // texts. The exact number is left open and reused below for the "1 of N shown" line.
    EXPECT_GE(findings, 5u);
    EXPECT_TRUE(p.Find("//table[@id='findings-table']/tbody/tr[@hidden]").empty());
    const std::string mismatch = "//table[@id='findings-table']/tbody/tr[@data-code='placeholder-mismatch']";
    // ASSERT, because the checks that follow read this one row.
    ASSERT_EQ(p.Find(mismatch).size(), 1u);
    // The row's data-position is the language, while its "number" cell is the text number; both
    // happen to be 1 here.
    EXPECT_EQ(p.Text(mismatch + "/@data-position"), "1");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='number']"), "1");
    EXPECT_NE(p.Text(mismatch + "/td[@class='message']").find("%d"), std::string::npos);
    EXPECT_EQ(p.Text("//table[@id='findings-by-code']//tr[@data-code='missing-text']/td[@class='count']"), "2");
    // The marks in the side-by-side view.
    EXPECT_NE(p.Text(CellPath(1, 1) + "/@class").find("flagged"), std::string::npos);
    EXPECT_EQ(p.Text(CellPath(1, 1) + "//span[@class='mark']"), "placeholder-mismatch");
    EXPECT_NE(p.Text(CellPath(2, 1) + "/@class").find("stale"), std::string::npos);
    EXPECT_EQ(p.Text(CellPath(2, 1) + "//span[@class='mark']"), "stale-translation");
    EXPECT_NE(p.Text(CellPath(2, 2) + "/@class").find("missing"), std::string::npos);
    EXPECT_EQ(p.Text(CellPath(2, 2) + "//span[@class='mark']"), "missing-text");
    EXPECT_EQ(p.Text(CellPath(3, 1) + "//span[@class='mark']"), "codepage-loss");
    // The counterexample: "Bereit" is a sound translation, so its cell must carry no mark.
    EXPECT_TRUE(p.Find(CellPath(4, 1) + "//span[@class='mark']").empty());

    // Filtered by language and finding from the address: one row shows.
    Page f(Dom(Path("report.html"), "#lang=1&code=placeholder-mismatch"));
    EXPECT_EQ(f.Find("//table[@id='findings-table']/tbody/tr[not(@hidden)]").size(), 1u);
    EXPECT_EQ(f.Text("//table[@id='findings-table']/tbody/tr[not(@hidden)]/@data-code"), "placeholder-mismatch");
    EXPECT_EQ(f.Text("//output[@id='filter-shown']"), "1 of " + std::to_string(findings) + " shown");
    Page g(Dom(Path("report.html"), "#lang=2"));
    // This loop would pass on an empty list, so the count after it is needed: Polski's two missing
    // texts.
    for (xmlNodePtr row : g.Find("//table[@id='findings-table']/tbody/tr[not(@hidden)]")) {
        xmlChar *pos = xmlGetProp(row, BAD_CAST "data-position");
        EXPECT_STREQ(reinterpret_cast<char *>(pos), "2");
        xmlFree(pos);
    }
    EXPECT_EQ(g.Find("//table[@id='findings-table']/tbody/tr[not(@hidden)]").size(), 2u);
    Screenshot(Path("report.html"), "report-defective.png");
}

// A file the loader meets faults in: the page shows the faults, no texts.
TEST_F(ReportTest, AFileWithFaultsGetsAPageOfItsFaults) {
    std::vector<mlgw::MlgBlock> blocks = {{{{0, 1, u"One"}}}, {{{0, 1, u"Eins"}}}};
    // The second block stands at position 1 but claims language 7, which is the fault the report
    // must name as block-language.
    blocks[1].language = 7;
    const std::string mlg = WriteMlgFile("bad.mlg", mlgw::WriteMlg(blocks));
    Result r = Run({"report", mlg, "-o", Path("report.html")});
    // Faults in the input are the report's content and not a failure of the command, so the status
    // is still 0.
    ASSERT_EQ(r.status, 0) << r.err;
    // Read from disk without Chromium: the findings and the overview must be in the file before
    // any script runs.
    Page p(ReadFile(Path("report.html")));
    EXPECT_EQ(p.Find("//table[@id='findings-table']/tbody/tr[@data-code='block-language']").size(), 1u);
    EXPECT_NE(p.Text("//p[@class='overview']").find("The texts could not be read"), std::string::npos);
    EXPECT_TRUE(p.Find("//section[@id='texts']").empty());
    // No such file: an error, and nothing written.
    Result none = Run({"report", Path("nothing.mlg"), "-o", Path("none.html")});
    EXPECT_EQ(none.status, 2);
    EXPECT_FALSE(qvrtest::FileExists(Path("none.html")));
}

}  // namespace
