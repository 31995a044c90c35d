// mlgtool report in a real browser: headless Chromium opens the page, the
// test reads what it shows through the DOM Chromium gives back (after the
// page's script has shown the findings and the texts), and keeps a
// screenshot of each page in the build tree (artifacts/). Chromium's network
// log says whether the page asked for anything.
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

// In the texts view: the row of text `number`, its reference cell and the
// cell of the language shown beside it.
std::string RowPath(int number) { return "//table[@id='texts-table']/tbody/tr[@id='t" + std::to_string(number) + "']"; }
std::string SourcePath(int number) { return RowPath(number) + "/td[contains(@class, 'source')]"; }
std::string CellPath(int number, int position) {
    return RowPath(number) + "/td[@data-position='" + std::to_string(position) + "']";
}
// The text of a cell without its marks and its "made from" note.
std::string CellText(const Page &p, const std::string &cell) { return p.Text(cell + "/text()"); }

const char kFindingRows[] = "//table[@id='findings-table']/tbody/tr";
std::string FindingPath(const std::string &code) { return std::string(kFindingRows) + "[@data-code='" + code + "']"; }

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
    // root, where Chromium refuses to start with it. The page's requests go
    // into a network log, which must hold none: a request of the page
    // carries its origin ("null" for a file), the browser's own none.
    Result Chromium(const std::vector<std::string> &what, const std::string &url) {
        qvrtest::TempDir profile;
        const std::string log = profile.Path("net.json");
        std::vector<std::string> args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--user-data-dir=" + profile.Path("profile"),
                                         "--log-net-log=" + log,
                                         // Until the page's script is done, compressed data included.
                                         "--virtual-time-budget=10000"};
        if (geteuid() == 0) args.push_back("--no-sandbox");
        args.insert(args.end(), what.begin(), what.end());
        args.push_back(url);
        Result r = qvrtest::RunProgram(chromium_, args, capture_);
        EXPECT_TRUE(r.started && r.status == 0) << chromium_ << "\n" << r.err;
        const std::string net = ReadFile(log);
        EXPECT_NE(net.find("\"events\""), std::string::npos) << "no network log from Chromium";
        EXPECT_EQ(net.find("\"initiator\":\"null\""), std::string::npos) << url << " asked for something:\n" << net;
        return r;
    }

    // The DOM once the page's script is done; it must have finished
    // without an error.
    std::string Dom(const std::string &html, const std::string &fragment = "") {
        const std::string dom = Chromium({"--dump-dom"}, "file://" + html + fragment).out;
        Page p(dom);
        EXPECT_EQ(p.Find("/html[@data-ready-ms]").size(), 1u) << html << fragment << ": the script did not finish";
        EXPECT_EQ(p.Text("/html/@data-error"), "<none>");
        return dom;
    }

    // A screenshot of the page, kept as artifacts/NAME in the build tree.
    void Screenshot(const std::string &html, const std::string &name, const std::string &fragment = "") {
        const char *dir = std::getenv("MLGTOOL_ARTIFACTS");
        ASSERT_TRUE(dir && *dir) << "MLGTOOL_ARTIFACTS names no directory";
        mkdir(dir, 0777);
        const std::string png = std::string(dir) + "/" + name;
        std::remove(png.c_str());
        Chromium({"--window-size=1280,1400", "--screenshot=" + png}, "file://" + html + fragment);
        const std::string bytes = ReadFile(png);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << png;
        EXPECT_GT(bytes.size(), 10000u) << png;
    }

    // What a copy of the page with `probe` (a JavaScript expression) at its
    // end gives once the page's script is done, as a string: for what only
    // the browser knows, such as the direction it gives a cell.
    std::string Probe(const std::string &html, const std::string &probe, const std::string &fragment = "") {
        const std::string copy = html + ".probe.html";
        WriteFile(copy, ReadFile(html) +
                            "<script>(function wait() {"
                            " if (!document.documentElement.hasAttribute('data-ready-ms')) return setTimeout(wait, 10);"
                            " document.documentElement.setAttribute('data-probe', String(" +
                            probe + ")); })();</script>");
        Page p(Chromium({"--dump-dom"}, "file://" + copy + fragment).out);
        return p.Text("/html/@data-probe");
    }

    // The page as written: everything in it, nothing to fetch; UTF-8
    // without character references; the summary there without the script.
    void ExpectSelfContained(const std::string &html, size_t languages) {
        const std::string bytes = ReadFile(html);
        Page raw(bytes);
        EXPECT_TRUE(raw.Find("//link | //img | //iframe | //object | //embed | //script[@src] | //*[@srcset]").empty());
        for (xmlNodePtr a : raw.Find("//*[@href]")) {
            xmlChar *href = xmlGetProp(a, BAD_CAST "href");
            EXPECT_EQ(href ? href[0] : 0, '#') << href;
            xmlFree(href);
        }
        EXPECT_EQ(bytes.find("url("), std::string::npos);
        EXPECT_EQ(bytes.find("&#"), std::string::npos) << "a character reference";
        EXPECT_NE(raw.Text("//meta[@http-equiv='Content-Security-Policy']/@content").find("default-src 'none'"),
                  std::string::npos);
        EXPECT_EQ(raw.Find("//table[@class='summary']/tbody/tr").size(), languages);
        EXPECT_EQ(raw.Find("//form[@id='filters' and @hidden]").size(), raw.Find("//form[@id='filters']").size());
    }

    std::string Ini(const std::vector<std::string> &languages) {
        std::string ini = "[main]\nNumberLangs=" + std::to_string(languages.size()) + "\nDefaultLanguage=0\n";
        for (size_t i = 0; i < languages.size(); ++i) {
            char section[32];
            std::snprintf(section, sizeof section, "[Lang%03u]\n", static_cast<unsigned>(i));
            ini += section + languages[i];
        }
        return ini;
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
    // Small enough to be written as it is: the texts can be found in the file.
    const std::string bytes = ReadFile(Path("report.html"));
    for (const char *text : {"\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA", "Gr\xC3\xB6\xC3\x9F" "e",
                             "\xD0\xA0\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80"})
        EXPECT_NE(bytes.find(text), std::string::npos) << text;

    Page p(Dom(Path("report.html")));
    const char *names[] = {"English", "Deutsch", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                           "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"};
    for (int pos = 0; pos < 4; ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(SummaryCell(p, pos, "name"), names[pos]);
        EXPECT_EQ(SummaryCell(p, pos, "texts"), "12");
        if (pos == 0) continue;
        EXPECT_EQ(SummaryCell(p, pos, "translated"), "12");
        EXPECT_EQ(SummaryCell(p, pos, "missing"), "0");
        EXPECT_EQ(SummaryCell(p, pos, "losing"), "0");
        EXPECT_EQ(BarWidth(p, pos, "translated"), "width:100.00%");
    }
    EXPECT_EQ(p.Text("//section[@id='findings']/p"), "mlgtool check finds nothing.");
    // The first translation beside the reference, all 12 texts on one page.
    EXPECT_EQ(p.Text("//th[@id='pair-target']"), "1 Deutsch");
    EXPECT_EQ(p.Find("//table[@id='texts-table']/tbody/tr").size(), 12u);
    EXPECT_EQ(CellText(p, SourcePath(10)), "First line\nSecond line");
    EXPECT_EQ(CellText(p, CellPath(10, 1)), "Erste Zeile\nZweite Zeile");
    // The pair switch, from the address.
    Page ja(Dom(Path("report.html"), "#lang=2"));
    EXPECT_EQ(ja.Text("//th[@id='pair-target']"), "2 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_EQ(CellText(ja, CellPath(5, 2)), "\xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA");  // サイズ
    EXPECT_EQ(CellText(ja, SourcePath(5)), "Size");
    EXPECT_TRUE(ja.Find(CellPath(5, 1)).empty());
    Screenshot(Path("report.html"), "report-sample.png");
}

// A catalog with a slip of each kind: the counts, the bars, the findings
// with their texts and filters, and the marks where the findings are.
TEST_F(ReportTest, ADefectiveCatalogInChromium) {
    WriteFile(Path("l.ini"), Ini({"NAME=English\nID=1033\nACP=1252\n", "NAME=Deutsch\nID=1031\nACP=1252\n",
                                  "NAME=Polski\nID=1045\nACP=1250\n"}));
    // Deutsch: text 1 changes its placeholder, text 2 is stale, text 3 has a
    // letter code page 1252 lacks. Polski lacks texts 2 and 4.
    WriteFile(Path("s.csv"), Crlf("id,aux,English,Deutsch,Deutsch:from,Polski\n"
                                  "1,0,&Open %s,&\xC3\x96" "ffnen %d,&Open %s,&Otw\xC3\xB3rz %s\n"
                                  "2,0,Size,Gr\xC3\xB6\xC3\x9F" "e,Sizes,\n"
                                  "3,0,Hungarian,Ungarisch (Magyarorsz\xC3\xA1g \xC5\x91),Hungarian,W\xC4\x99gierski\n"
                                  "4,0,Ready,Bereit,Ready,\n"));
    Result r = Run({"report", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("report.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSelfContained(Path("report.html"), 3);

    Page p(Dom(Path("report.html")));
    struct Row {
        int position;
        const char *translated, *stale, *missing, *losing;
        const char *barTranslated, *barStale, *barMissing;
    };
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
    const size_t findings = p.Find(kFindingRows).size();
    EXPECT_GE(findings, 5u);
    EXPECT_EQ(p.Text("//output[@id='filter-shown']"),
              std::to_string(findings) + " of " + std::to_string(findings) + " shown");
    // A finding with its source and its translation, where it stands.
    const std::string mismatch = FindingPath("placeholder-mismatch");
    ASSERT_EQ(p.Find(mismatch).size(), 1u);
    EXPECT_EQ(p.Text(mismatch + "/@data-position"), "1");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='language']"), "1 Deutsch");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='number']"), "1");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='number']/a/@href"), "#lang=1&text=1");
    EXPECT_NE(p.Text(mismatch + "/td[@class='message']").find("%d"), std::string::npos);
    EXPECT_EQ(p.Text(mismatch + "/td[@class='message']/span[@class='where']"), Path("s.csv") + ":2");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='source']"), "&Open %s");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='translation']"), "&\xC3\x96" "ffnen %d");
    const std::string lost = FindingPath("missing-text") + "[@data-position='2'][td[@class='number']='2']";
    EXPECT_EQ(p.Text(lost + "/td[@class='source']"), "Size");
    EXPECT_EQ(p.Text(lost + "/td[contains(@class, 'translation')]"), "missing");
    EXPECT_EQ(p.Text("//table[@id='findings-by-code']//tr[@data-code='missing-text']/td[@class='count']"), "2");
    // The marks in the texts view of Deutsch, the stale text with what it
    // was made from.
    EXPECT_NE(p.Text(CellPath(1, 1) + "/@class").find("flagged"), std::string::npos);
    EXPECT_EQ(p.Text(CellPath(1, 1) + "//span[@class='mark']"), "placeholder-mismatch");
    EXPECT_NE(p.Text(CellPath(1, 1) + "//span[@class='mark']/@title").find("%d"), std::string::npos);
    EXPECT_NE(p.Text(CellPath(2, 1) + "/@class").find("stale"), std::string::npos);
    EXPECT_EQ(p.Text(CellPath(2, 1) + "//span[@class='mark']"), "stale-translation");
    EXPECT_EQ(p.Text(CellPath(2, 1) + "/span[@class='previous']"), "made from: Sizes");
    EXPECT_EQ(p.Text(CellPath(3, 1) + "//span[@class='mark']"), "codepage-loss");
    EXPECT_TRUE(p.Find(CellPath(4, 1) + "//span[@class='mark']").empty());

    // Filtered by language and finding from the address: one row shows.
    Page f(Dom(Path("report.html"), "#lang=1&code=placeholder-mismatch"));
    EXPECT_EQ(f.Find(kFindingRows).size(), 1u);
    EXPECT_EQ(f.Text(std::string(kFindingRows) + "/@data-code"), "placeholder-mismatch");
    EXPECT_EQ(f.Text("//output[@id='filter-shown']"), "1 of " + std::to_string(findings) + " shown");
    // Polski: its findings only, and beside the reference only its missing
    // texts, marked.
    Page g(Dom(Path("report.html"), "#lang=2&show=missing"));
    for (xmlNodePtr row : g.Find(kFindingRows)) {
        xmlChar *pos = xmlGetProp(row, BAD_CAST "data-position");
        EXPECT_STREQ(reinterpret_cast<char *>(pos), "2");
        xmlFree(pos);
    }
    EXPECT_EQ(g.Find(kFindingRows).size(), 2u);
    EXPECT_EQ(g.Text("//th[@id='pair-target']"), "2 Polski");
    EXPECT_EQ(g.Text("//output[@id='pair-shown']"), "2 of 4 texts shown");
    EXPECT_EQ(g.Text(CellPath(2, 2) + "/text()"), "missing");
    EXPECT_NE(g.Text(CellPath(2, 2) + "/@class").find("missing"), std::string::npos);
    EXPECT_EQ(g.Text(CellPath(2, 2) + "//span[@class='mark']"), "missing-text");
    EXPECT_EQ(g.Text(SourcePath(4)), "Ready");
    Screenshot(Path("report.html"), "report-defective.png");
}

// Fallback chains: Schwyzerdütsch falls back to German, the others (French
// without FALLBACK) to English. The texts a build with --fill-missing fills
// show apart from translations, with the language they come from, and
// count as missing: from the source (what a build would fill) and from the
// MLG file the build made (the texts it lists), alike.
TEST_F(ReportTest, FilledTextsApartFromTranslations) {
    // The INI file with a FALLBACK key per language as given ("": none).
    auto ini = [this](const std::vector<std::string> &fallback) {
        const char *languages[] = {"NAME=English\nID=1033\nACP=1252\n", "NAME=Deutsch\nID=1031\nACP=1252\n",
                                   "NAME=Schwyzerd\xC3\xBCtsch\nID=2055\nACP=1252\n",
                                   "NAME=Fran\xC3\xA7" "ais\nID=1036\nACP=1252\n"};
        std::vector<std::string> sections;
        for (size_t i = 0; i < 4; ++i)
            sections.push_back(languages[i] + (fallback[i].empty() ? "" : "FALLBACK=" + fallback[i] + "\n"));
        return Ini(sections);
    };
    WriteFile(Path("l.ini"), ini({"", "", "1", ""}));
    WriteFile(Path("s.csv"), Crlf("id,aux,English,Deutsch,Schwyzerd\xC3\xBCtsch,Fran\xC3\xA7" "ais\n"
                                  "1,0,Open,\xC3\x96" "ffnen,Uftue,Ouvrir\n"
                                  "2,0,Save,Speichern,,Enregistrer\n"
                                  "3,0,Quit,,,\n"
                                  "4,0,Help,Hilfe,Hilf,\n"));
    Result b = Run({"build", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("s.mlg"), "--fill-missing"});
    ASSERT_EQ(b.status, 0) << b.err;

    struct Input {
        const char *file;
        const char *finding;  // what check says of a filled text
    };
    for (const Input &in : {Input{"s.csv", "missing-text"}, Input{"s.mlg", "filled-text"}}) {
        SCOPED_TRACE(in.file);
        const std::string html = Path(std::string(in.file) + ".html");
        Result r = Run({"report", Path(in.file), "--ini", Path("l.ini"), "-o", html});
        ASSERT_EQ(r.status, 0) << r.err;
        ExpectSelfContained(html, 4);

        Page p(Dom(html, "#lang=2"));
        struct Row {
            int position;
            const char *texts, *translated, *missing, *filled, *share, *barFilled, *barMissing;
        };
        const Row rows[] = {
            {1, "3", "3", "1", "1", "75.0%", "width:25.00%", "width:0.00%"},
            {2, "2", "2", "2", "2", "50.0%", "width:50.00%", "width:0.00%"},
            {3, "2", "2", "2", "2", "50.0%", "width:50.00%", "width:0.00%"},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.position);
            EXPECT_EQ(SummaryCell(p, row.position, "texts"), row.texts);
            EXPECT_EQ(SummaryCell(p, row.position, "translated"), row.translated);
            EXPECT_EQ(SummaryCell(p, row.position, "missing"), row.missing);
            EXPECT_EQ(SummaryCell(p, row.position, "filled"), row.filled);
            EXPECT_EQ(SummaryCell(p, row.position, "share"), row.share);
            EXPECT_EQ(BarWidth(p, row.position, "filled"), row.barFilled);
            EXPECT_EQ(BarWidth(p, row.position, "missing"), row.barMissing);
        }
        EXPECT_EQ(SummaryCell(p, 0, "texts"), "4");
        EXPECT_EQ(p.Find("//table[@class='summary']/thead//th[.='Filled']").size(), 1u);
        EXPECT_NE(p.Text("//tr[@id='lang-1']//div[@class='bar']/@aria-label").find("1 missing (1 filled)"),
                  std::string::npos);
        // Schwyzerdütsch beside English: text 2 is German's, text 3 English's
        // (German's own gap filled first), each said so; its own texts are
        // translations.
        EXPECT_EQ(p.Text("//th[@id='pair-target']"), "2 Schwyzerd\xC3\xBCtsch");
        struct Cell {
            int number;
            const char *text, *state, *origin;
        };
        const Cell cells[] = {
            {1, "Uftue", "translated", "<none>"},
            {2, "Speichern", "filled", "filled from 1 Deutsch"},
            {3, "Quit", "filled", "filled from 0 English"},
            {4, "Hilf", "translated", "<none>"},
        };
        for (const Cell &c : cells) {
            SCOPED_TRACE(c.number);
            EXPECT_EQ(CellText(p, CellPath(c.number, 2)), c.text);
            EXPECT_NE((" " + p.Text(CellPath(c.number, 2) + "/@class") + " ").find(std::string(" ") + c.state + " "),
                      std::string::npos);
            EXPECT_EQ(p.Text(CellPath(c.number, 2) + "/span[@class='origin']"), c.origin);
        }
        // What check says of it, with the text that stands in.
        const std::string finding = FindingPath(in.finding) + "[@data-position='2'][td[@class='number']='2']";
        ASSERT_EQ(p.Find(finding).size(), 1u);
        EXPECT_NE(p.Text(finding + "/td[@class='message']").find("position 1 (Deutsch)"), std::string::npos);
        EXPECT_EQ(p.Text(finding + "/td[contains(@class, 'translation')]/text()"), "Speichern");
        EXPECT_NE(p.Text(finding + "/td[contains(@class, 'translation')]/@class").find("filled"), std::string::npos);
        EXPECT_EQ(p.Text(CellPath(2, 2) + "//span[@class='mark']"), in.finding);

        // The filter: filled texts alone, and with the missing ones (which
        // they are), never with the translations. The filter is the page's
        // own: one of them for the MLG file.
        struct Filter {
            const char *show;
            std::vector<std::string> rows;
        };
        std::vector<Filter> filters = {{"filled", {"t3", "t4"}}};
        if (std::string(in.file) == "s.csv")
            filters.insert(filters.end(), {{"missing", {"t3", "t4"}}, {"translated", {"t1", "t2"}}});
        for (const Filter &f : filters) {
            SCOPED_TRACE(f.show);
            Page q(Dom(html, std::string("#lang=3&show=") + f.show));
            EXPECT_EQ(q.Text("//output[@id='pair-shown']"), "2 of 4 texts shown");
            std::vector<std::string> rows;
            for (xmlNodePtr row : q.Find("//table[@id='texts-table']/tbody/tr")) {
                xmlChar *id = xmlGetProp(row, BAD_CAST "id");
                rows.push_back(id ? reinterpret_cast<const char *>(id) : "");
                xmlFree(id);
            }
            EXPECT_EQ(rows, f.rows);
        }
    }
    Screenshot(Path("s.csv.html"), "report-filled.png", "#lang=2");

    // A FALLBACK the chains cannot be read from: the page is written all
    // the same, with check's finding, and fills nothing.
    WriteFile(Path("loop.ini"), ini({"", "2", "1", ""}));
    Result r = Run({"report", Path("s.csv"), "--ini", Path("loop.ini"), "-o", Path("loop.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    Page raw(ReadFile(Path("loop.html")));
    EXPECT_EQ(raw.Text("//table[@id='findings-by-code']//tr[@data-code='ini-fallback']/td[@class='count']"), "1");
    EXPECT_TRUE(raw.Find("//td[contains(@class, 'filled')] | //th[.='Filled']").empty());
    EXPECT_EQ(SummaryCell(raw, 2, "missing"), "2");
    EXPECT_EQ(SummaryCell(raw, 2, "translated"), "2");
}

// Hebrew and Arabic beside English, 250 texts (three pages): the counts,
// a finding with its texts, the pages, and the direction Chromium gives
// each cell.
TEST_F(ReportTest, ARightToLeftCatalogInPages) {
    WriteFile(Path("l.ini"), Ini({"NAME=English\nID=1033\nACP=1252\n", "NAME=Hebrew\nID=1037\nACP=1255\n",
                                  "NAME=Arabic\nID=1025\nACP=1256\n"}));
    const std::string shalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";   // שלום
    const std::string salam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";    // سلام
    std::string csv = "id,aux,English,Hebrew,Arabic\n";
    for (int n = 1; n <= 250; ++n) {
        const std::string i = std::to_string(n);
        // Hebrew turns text 7's %s into %d; Arabic lacks every tenth text.
        csv += i + ",0,Hello " + i + " %s," + shalom + " " + i + (n == 7 ? " %d," : " %s,") +
               (n % 10 == 0 ? "" : salam + " " + i + " %s") + "\n";
    }
    WriteFile(Path("rtl.csv"), Crlf(csv));
    Result r = Run({"report", Path("rtl.csv"), "--ini", Path("l.ini"), "-o", Path("report.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSelfContained(Path("report.html"), 3);

    Page p(Dom(Path("report.html")));
    EXPECT_EQ(SummaryCell(p, 1, "translated"), "250");
    EXPECT_EQ(SummaryCell(p, 2, "translated"), "225");
    EXPECT_EQ(SummaryCell(p, 2, "missing"), "25");
    EXPECT_EQ(BarWidth(p, 2, "missing"), "width:10.00%");
    const std::string mismatch = FindingPath("placeholder-mismatch");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='source']"), "Hello 7 %s");
    EXPECT_EQ(p.Text(mismatch + "/td[@class='translation']"), shalom + " 7 %d");
    // Page 1 of 3 of the Hebrew texts.
    EXPECT_EQ(p.Find("//table[@id='texts-table']/tbody/tr").size(), 100u);
    EXPECT_EQ(p.Text("//span[@id='texts-pager']/span[@class='page']"), " page 1 of 3 ");
    EXPECT_EQ(CellText(p, CellPath(100, 1)), shalom + " 100 %s");
    EXPECT_TRUE(p.Find(RowPath(101)).empty());

    // A finding's link opens the page of its text: Arabic, text 230, on
    // page 3 of the 250, the findings of Arabic only.
    Page a(Dom(Path("report.html"), "#lang=2&text=230"));
    EXPECT_EQ(a.Text("//span[@id='texts-pager']/span[@class='page']"), " page 3 of 3 ");
    EXPECT_EQ(a.Find("//table[@id='texts-table']/tbody/tr").size(), 50u);
    EXPECT_EQ(a.Text(RowPath(230) + "/@class"), "focus");
    EXPECT_EQ(CellText(a, CellPath(230, 2)), "missing");
    EXPECT_EQ(CellText(a, CellPath(229, 2)), salam + " 229 %s");
    EXPECT_EQ(a.Find(kFindingRows).size(), 25u);
    EXPECT_EQ(a.Text("//output[@id='filter-shown']"), "25 of 26 shown");

    // Chromium's own reading of the cells' direction (dir="auto").
    EXPECT_EQ(Probe(Path("report.html"),
                    "['#t229 td.source', '#t229 td[data-position]', '#t230 td[data-position]'].map(function (s) {"
                    " return document.querySelector(s).matches(':dir(rtl)') ? 'rtl' : 'ltr'; }).join(' ')",
                    "#lang=2&text=229"),
              "ltr rtl ltr");
    Screenshot(Path("report.html"), "report-rtl.png", "#lang=2");
}

// Japanese, Chinese and Korean, the data compressed: a character the
// Japanese code page lacks, the pair switch, the search.
TEST_F(ReportTest, ACjkCatalogCompressed) {
    WriteFile(Path("l.ini"), Ini({"NAME=English\nID=1033\nACP=1252\n", "NAME=Japanese\nID=1041\nACP=932\n",
                                  "NAME=Chinese\nID=2052\nACP=936\n", "NAME=Korean\nID=1042\nACP=949\n"}));
    const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";           // 東京
    const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80";          // 한글, which code page 932 lacks
    WriteFile(Path("cjk.csv"), Crlf("id,aux,English,Japanese,Chinese,Korean\n"
                                    "1,0,Tokyo,"+ tokyo + "," + tokyo + ",\xEB\x8F\x84\xEC\xBF\x84\n"
                                    "2,0,Script," + hangul + ",\xE6\x96\x87\xE5\xAD\x97," + hangul + "\n"
                                    "3,0,Tokyo station," + tokyo + "\xE9\xA7\x85," + tokyo + "\xE7\xAB\x99,\n"));
    Result r = Run({"report", Path("cjk.csv"), "--ini", Path("l.ini"), "--compress", "always", "-o",
                    Path("report.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSelfContained(Path("report.html"), 4);
    Page raw(ReadFile(Path("report.html")));
    EXPECT_EQ(raw.Find("//script[@data-encoding='deflate-raw']").size(), 5u);  // findings, 4 languages
    EXPECT_EQ(ReadFile(Path("report.html")).find(tokyo), std::string::npos);

    Page p(Dom(Path("report.html")));
    EXPECT_EQ(SummaryCell(p, 1, "losing"), "1");
    EXPECT_EQ(SummaryCell(p, 3, "missing"), "1");
    const std::string loss = FindingPath("codepage-loss");
    ASSERT_EQ(p.Find(loss).size(), 1u);
    EXPECT_EQ(p.Text(loss + "/td[@class='language']"), "1 Japanese");
    EXPECT_EQ(p.Text(loss + "/td[@class='source']"), "Script");
    EXPECT_EQ(p.Text(loss + "/td[@class='translation']"), hangul);
    EXPECT_EQ(CellText(p, CellPath(3, 1)), tokyo + "\xE9\xA7\x85");
    EXPECT_EQ(p.Text(CellPath(2, 1) + "//span[@class='mark']"), "codepage-loss");

    // Chinese, searched for Tokyo: in the reference or the translation.
    Page s(Dom(Path("report.html"), "#lang=2&search=" + tokyo));
    EXPECT_EQ(s.Text("//th[@id='pair-target']"), "2 Chinese");
    EXPECT_EQ(s.Text("//output[@id='pair-shown']"), "2 of 3 texts shown");
    EXPECT_EQ(CellText(s, CellPath(3, 2)), tokyo + "\xE7\xAB\x99");
    EXPECT_TRUE(s.Find(RowPath(2)).empty());
    Page k(Dom(Path("report.html"), "#lang=3&search=station"));
    EXPECT_EQ(k.Find("//table[@id='texts-table']/tbody/tr").size(), 1u);
    EXPECT_EQ(CellText(k, CellPath(3, 3)), "missing");
    Screenshot(Path("report.html"), "report-cjk.png", "#lang=1");
}

// Texts, names and a file name that would end their context if written as
// they are: the browser shows them as they are, nothing else, in both
// forms of the data.
TEST_F(ReportTest, HostileTextsStayTexts) {
    const std::u16string hostile[] = {
        u"</script><script>document.title='owned'</script>",
        u"<!-- <script>",
        u"]]> & &amp; \"double\" 'single' <b>bold</b>",
        u"tab\tbell\x07" u"esc\x1B" u"del\x7F" u"cr\rlf\r\n",
        u"lone \xD800 high, lone \xDC00 low, pair \xD83D\xDE00",
        u"</SCRIPT \\u003c \\\" \u2028\u2029 \uFFFF",
    };
    const std::string shown[] = {
        "</script><script>document.title='owned'</script>",
        "<!-- <script>",
        "]]> & &amp; \"double\" 'single' <b>bold</b>",
        "tab\tbell\xE2\x90\x87" "esc\xE2\x90\x9B" "del\xE2\x90\xA1" "cr\xE2\x90\x8D" "lf\n",
        "lone \xEF\xBF\xBD high, lone \xEF\xBF\xBD low, pair \xF0\x9F\x98\x80",
        "</SCRIPT \\u003c \\\" \xE2\x80\xA8\xE2\x80\xA9 \xEF\xBF\xBD",
    };
    mlgw::MlgBlock reference, translation;
    for (uint16_t i = 0; i < 6; ++i) {
        reference.records.emplace_back(0, static_cast<uint16_t>(i + 1), hostile[i]);
        translation.records.emplace_back(0, static_cast<uint16_t>(i + 1), hostile[5 - i]);
    }
    const std::string name = "a&b<\"c'>.mlg";
    WriteMlgFile(name, mlgw::WriteMlg({reference, translation}));
    WriteFile(Path("l.ini"), Ini({"NAME=</script><!--\nID=1033\nACP=1252\n", "NAME=x'><b>x</b>&amp;\nID=1031\nACP=1252\n"}));
    for (const char *compress : {"never", "always"}) {
        SCOPED_TRACE(compress);
        const std::string html = Path(std::string("report-") + compress + ".html");
        Result r = Run({"report", Path(name), "--ini", Path("l.ini"), "--compress", compress, "-o", html});
        ASSERT_EQ(r.status, 0) << r.err;
        ExpectSelfContained(html, 2);
        Page raw(ReadFile(html));
        EXPECT_EQ(raw.Find("//script").size(), 5u);
        EXPECT_TRUE(raw.Find("//b").empty());

        Page p(Dom(html));
        EXPECT_EQ(p.Text("//title"), "Catalog report: " + Path(name));
        EXPECT_TRUE(p.Find("//b").empty());
        EXPECT_EQ(p.Find("//script").size(), 5u);  // meta, findings, 2 languages, the page's own
        EXPECT_EQ(SummaryCell(p, 0, "name"), "</script><!--");
        EXPECT_EQ(SummaryCell(p, 1, "name"), "x'><b>x</b>&amp;");
        EXPECT_EQ(p.Text("//th[@id='pair-target']"), "1 x'><b>x</b>&amp;");
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(CellText(p, SourcePath(i + 1)), shown[i]);
            EXPECT_EQ(CellText(p, CellPath(i + 1, 1)), shown[5 - i]);
        }
        // The unpaired surrogates' findings, with the text in question.
        const std::string surrogate = FindingPath("unpaired-surrogate") + "[@data-position='1']";
        ASSERT_EQ(p.Find(surrogate).size(), 1u);
        EXPECT_EQ(p.Text(surrogate + "/td[@class='translation']"), shown[4]);
        EXPECT_EQ(p.Text(surrogate + "/td[@class='source']"), shown[1]);
    }
}

// A file the loader meets faults in: the page shows the faults, no texts.
TEST_F(ReportTest, AFileWithFaultsGetsAPageOfItsFaults) {
    std::vector<mlgw::MlgBlock> blocks = {{{{0, 1, u"One"}}}, {{{0, 1, u"Eins"}}}};
    blocks[1].language = 7;
    const std::string mlg = WriteMlgFile("bad.mlg", mlgw::WriteMlg(blocks));
    Result r = Run({"report", mlg, "-o", Path("report.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    Page p(Dom(Path("report.html")));
    const std::string fault = FindingPath("block-language");
    ASSERT_EQ(p.Find(fault).size(), 1u);
    EXPECT_EQ(p.Text(fault + "/td[@class='severity']"), "error");
    EXPECT_EQ(p.Text(fault + "/td[@class='source']"), "");
    EXPECT_NE(p.Text("//p[@class='overview']").find("The texts could not be read"), std::string::npos);
    EXPECT_TRUE(p.Find("//section[@id='texts']").empty());
    // No such file: an error, and nothing written.
    Result none = Run({"report", Path("nothing.mlg"), "-o", Path("none.html")});
    EXPECT_EQ(none.status, 2);
    EXPECT_FALSE(qvrtest::FileExists(Path("none.html")));
}

// The summary counts a plural text as stats does: with the languages' IDs,
// the forms of each language's categories (Russian: one, few, many), not the
// reference's rows (English: one, other). Read from the page as written,
// where the summary needs no script.
TEST_F(MlgtoolTest, ReportCountsAPluralTextByTheLanguagesCategories) {
    WriteFile(Path("s.csv"), "id,aux,plural,English,\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\n"
                             "1,0,,Open,Open (ru)\n40,0,one,%d file,%d (ru one)\n41,0,other,%d files,\n"
                             "44,0,few,,%d (ru few)\n45,0,many,,\n");
    WriteFile(Path("l.ini"), "[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                             "[Lang001]\nNAME=\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\nID=1049\n"
                             "ACP=1251\n");
    Result stats = Run({"stats", Path("s.csv"), "--ini", Path("l.ini")});
    ASSERT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find(": 3 texts, 1 missing, 75.0% translated\n"), std::string::npos) << stats.out;
    Result r = Run({"report", Path("s.csv"), "--ini", Path("l.ini"), "-o", Path("report.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    Page p(ReadFile(Path("report.html")));
    EXPECT_EQ(SummaryCell(p, 1, "texts"), "3");
    EXPECT_EQ(SummaryCell(p, 1, "translated"), "3") << "1, and the forms one and few";
    EXPECT_EQ(SummaryCell(p, 1, "missing"), "1") << "the form many; English's other is no form of Russian";
    EXPECT_EQ(SummaryCell(p, 1, "share"), "75.0%");
}

}  // namespace
