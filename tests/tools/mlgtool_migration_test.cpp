// What a migration from gettext and other toolkits needs of the tool, each
// fault on a small fixture, judged by the programs translators use: gettext
// (msgfmt -c, msgmerge, msgunfmt) and translate-toolkit (pocount, pofilter,
// xliff2po). Contexts that many texts share, a PO file of another catalog or
// language, placeholders a translation adds, Qt's %L1, XLIFF 1.2 states,
// accelerator markers of other toolkits, and what used to pass in silence.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "mlgtool_run.h"
#include "test_support.h"

namespace {

using mlgtest::Crlf;
using mlgtest::MlgtoolTest;
using mlgtest::Result;
using qvrtest::ReadFile;
using qvrtest::WriteFile;

const char kIni[] = "[main]\nNumberLangs=3\nDefaultLanguage=0\n"
                    "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                    "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n"
                    "[Lang002]\nNAME=Français\nID=1036\nACP=1252\n";

// A PO file: the header with `fields`, then `entries` as written.
std::string Po(const std::string &fields, const std::string &entries) {
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: "
           "8bit\\n\"\n" + fields + "\n" + entries;
}

class MigrationTest : public MlgtoolTest {
  protected:
    void SetUp() override {
        MlgtoolTest::SetUp();
        WriteFile(Path("app.ini"), std::string(kIni));
    }

    // A translate-toolkit program (Debian's translate-toolkit), its colours
    // taken out of what it prints.
    Result Toolkit(const std::string &program, const std::vector<std::string> &args) {
        std::vector<std::string> line = {"LC_ALL=C.UTF-8", "TERM=dumb", program};
        line.insert(line.end(), args.begin(), args.end());
        Result r = qvrtest::RunProgram("env", line, capture_);
        EXPECT_TRUE(r.started && r.status != 127) << program << " is missing (Debian package translate-toolkit)";
        r.out = std::regex_replace(r.out, std::regex("\x1b\\[[0-9;]*m"), "");
        return r;
    }

    // The entries pofilter finds fault with, by msgid, for `args`.
    std::vector<std::string> Pofilter(const std::vector<std::string> &args, const std::string &po) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--nofuzzy", po});
        const Result r = Toolkit("pofilter", all);
        std::vector<std::string> ids;
        const std::regex entry("# \\(pofilter\\)[^\n]*\n(?:#[^\n]*\n)*(?:msgctxt [^\n]*\n)?msgid \"([^\"]*)\"");
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), entry), end; it != end; ++it)
            ids.push_back((*it)[1]);
        return ids;
    }

    // The numbers of the findings of `code` that check reports.
    std::vector<long> Findings(const std::vector<std::string> &args, const std::string &code) {
        std::vector<std::string> line = {"check"};
        line.insert(line.end(), args.begin(), args.end());
        line.insert(line.end(), {"--format", "json"});
        const Result r = Run(line);
        std::vector<long> numbers;
        const std::regex finding("\"code\": \"" + code + "\"[^}]*\"number\": ([0-9]+)");
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), finding), end; it != end; ++it)
            numbers.push_back(std::stol((*it)[1]));
        return numbers;
    }
};

// Many texts share a context; an entry fills the text of its context and
// English alone, as gettext's own msgmerge matches exact entries.
TEST_F(MigrationTest, ContextsThatManyTextsShareMatchAsMsgmergeMatches) {
    WriteFile(Path("app.csv"), Crlf("id,aux,context,English,Deutsch,Français\n"
                                    "1,0,abbrev. month,May,,\n"
                                    "2,0,abbrev. month,Jun,,\n"
                                    "3,0,full month,May,,\n"
                                    "4,0,,May,,\n"
                                    "5,0,toolbar,Open,,\n"));
    const std::string upstream = Po("\"Language: de\\n\"\n",
                                    "msgctxt \"abbrev. month\"\nmsgid \"May\"\nmsgstr \"Mai.\"\n\n"
                                    "msgctxt \"abbrev. month\"\nmsgid \"Jun\"\nmsgstr \"Jun.\"\n\n"
                                    "msgctxt \"full month\"\nmsgid \"May\"\nmsgstr \"Mai\"\n\n"
                                    "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"\xC3\x96" "ffnen\"\n");
    WriteFile(Path("upstream.po"), upstream);
    // The export: one entry per text, which msgfmt -c takes (no entry twice).
    Result e = Run({"po-export", Path("app.csv"), "--lang", "1", "--ini", Path("app.ini"), "-o", Path("empty.po")});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(Gettext("msgfmt", {"-c", "-o", "/dev/null", Path("empty.po")}).status, 0);
    // gettext's matching: msgmerge with the upstream file as compendium, no
    // fuzzy guesses; then imported back, by number.
    Result m = Gettext("msgmerge", {"-q", "-N", "--compendium", Path("upstream.po"), "-o", Path("merged.po"),
                                    Path("empty.po"), Path("empty.po")});
    ASSERT_EQ(m.status, 0) << m.err;
    ASSERT_EQ(Run({"po-import", Path("merged.po"), "--into", Path("app.csv"), "-o", Path("by-gettext.csv")}).status,
              0);
    // The tool's matching of the upstream file itself, its position from
    // the header's Language.
    Result i = Run({"po-import", Path("upstream.po"), "--into", Path("app.csv"), "--ini", Path("app.ini"), "-o",
                    Path("by-tool.csv"), "--verbose"});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(ReadFile(Path("by-tool.csv")), ReadFile(Path("by-gettext.csv")));
    EXPECT_NE(ReadFile(Path("by-tool.csv")).find("1,0,abbrev. month,May,Mai.,May,\r\n2,0,abbrev. month,Jun,Jun.,Jun,\r\n"
                                                 "3,0,full month,May,Mai,May,\r\n4,0,,May,,,\r\n"
                                                 "5,0,toolbar,Open,,,\r\n"),
              std::string::npos)
        << ReadFile(Path("by-tool.csv"));
    EXPECT_NE(i.err.find("entry \"Open\" (context \"menu\") matches texts of " + Path("app.csv") +
                         " only in another context"),
              std::string::npos)
        << i.err;
    EXPECT_NE(i.err.find("3 of 4 entries taken (3 texts), 1 matching texts only in other contexts"), std::string::npos)
        << i.err;
}

// The PO file of another project that fits a text here and there is
// refused whole; so is one of another language than --lang names.
TEST_F(MigrationTest, AnotherCatalogsOrLanguagesFileIsRefusedUnlessForced) {
    const std::string source = Crlf("id,aux,English,Deutsch,Français\n1,0,Time,,\n2,0,Save the file,,\n"
                                    "3,0,Quit,,\n4,0,Open a file,,\n");
    WriteFile(Path("app.csv"), source);
    std::string entries;
    for (const char *id : {"Time", "Frame rate", "Video codec", "Audio track", "Subtitles", "Aspect ratio",
                           "Deinterlace", "Volume"})
        entries += "msgid \"" + std::string(id) + "\"\nmsgstr \"Temps " + id + "\"\n\n";
    WriteFile(Path("wx.po"), Po("\"Project-Id-Version: wxplayer 3.2\\n\"\n\"Language: fr\\n\"\n", entries));
    ASSERT_EQ(Gettext("msgfmt", {"-c", "-o", "/dev/null", Path("wx.po")}).status, 0);
    Result r = Run({"po-import", Path("wx.po"), "--into", Path("app.csv"), "--ini", Path("app.ini")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, Path("wx.po") + ": error: only 1 of 8 entries match a text of " + Path("app.csv") +
                         ", and the file is of project \"wxplayer 3.2\": is it the file of another catalog? (--force "
                         "takes it all the same); nothing was changed\n");
    EXPECT_EQ(ReadFile(Path("app.csv")), source);
    // Forced, it goes to the position of its Language, Français.
    r = Run({"po-import", Path("wx.po"), "--into", Path("app.csv"), "--ini", Path("app.ini"), "--force", "-o",
             Path("forced.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(Path("forced.csv")).find("1,0,Time,,Temps Time,Time\r\n"), std::string::npos);

    // The Language says German; --lang 2 is French.
    WriteFile(Path("de.po"), Po("\"Project-Id-Version: app\\n\"\n\"Language: de_DE\\n\"\n",
                                "msgid \"Time\"\nmsgstr \"Zeit\"\n\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n"));
    r = Run({"po-import", Path("de.po"), "--into", Path("app.csv"), "--ini", Path("app.ini"), "--lang", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the header's Language is \"de_DE\", but position 2 (Français) is fr_FR by its ID"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(Path("app.csv")), source);
    // Without --lang the Language finds Deutsch; without --ini it cannot.
    r = Run({"po-import", Path("de.po"), "--into", Path("app.csv"), "--ini", Path("app.ini"), "-o", Path("de.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFile(Path("de.csv")).find("1,0,Time,Zeit,Time,\r\n"), std::string::npos) << ReadFile(Path("de.csv"));
    r = Run({"po-import", Path("de.po"), "--into", Path("app.csv")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the header's Language is \"de_DE\": name its position with --lang, or give --ini"),
              std::string::npos)
        << r.err;
}

// A translation that adds a placeholder to a text without one is found, as
// pofilter finds it; the flags of a PO file become the source's formats.
TEST_F(MigrationTest, AddedPlaceholdersAreFoundAndFormatFlagsCarriedOver) {
    WriteFile(Path("app.csv"), Crlf("id,aux,English,Deutsch\n1,0,Delete the file?,Datei %s l\xC3\xB6schen?\n"
                                    "2,0,Close,Schlie\xC3\x9F" "en\n3,0,100% done,100 % fertig\n"));
    ASSERT_EQ(Run({"po-export", Path("app.csv"), "--lang", "1", "-o", Path("de.po")}).status, 0);
    EXPECT_EQ(Pofilter({"-t", "printf"}, Path("de.po")), std::vector<std::string>{"Delete the file?"});
    EXPECT_EQ(Findings({Path("app.csv")}, "placeholder-mismatch"), std::vector<long>{1});
    Result c = Run({"check", Path("app.csv")});
    EXPECT_NE(c.out.find("%s is not in the reference (printf, assumed from \"%s\" in the translation)"),
              std::string::npos)
        << c.out;

    WriteFile(Path("src.csv"), Crlf("id,aux,English,Deutsch\n1,0,%(n)s files,\n2,0,%d of %d,\n3,0,Ready,\n"));
    WriteFile(Path("up.po"), Po("\"Project-Id-Version: src\\n\"\n",
                                "#, python-format\nmsgid \"%(n)s files\"\nmsgstr \"%(n)s Dateien\"\n\n"
                                "#, c-format\nmsgid \"%d of %d\"\nmsgstr \"%d von %d\"\n\n"
                                "msgid \"Ready\"\nmsgstr \"Bereit\"\n"));
    Result i = Run({"po-import", Path("up.po"), "--into", Path("src.csv"), "--lang", "1"});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(ReadFile(Path("src.csv")), Crlf("id,aux,format,English,Deutsch,Deutsch:from\n"
                                              "1,0,python,%(n)s files,%(n)s Dateien,%(n)s files\n"
                                              "2,0,printf,%d of %d,%d von %d,%d of %d\n"
                                              "3,0,,Ready,Bereit,Ready\n"));
    // The next export carries the flags, which msgfmt -c then checks.
    ASSERT_EQ(Run({"po-export", Path("src.csv"), "--lang", "1", "-o", Path("again.po")}).status, 0);
    const std::string again = ReadFile(Path("again.po"));
    EXPECT_NE(again.find("#, python-format\nmsgid \"%(n)s files\""), std::string::npos) << again;
    EXPECT_EQ(Gettext("msgfmt", {"-c", "-o", "/dev/null", Path("again.po")}).status, 0);
}

// Qt's %L1 is argument 1 (in the locale's digits), as msgfmt -c reads a
// qt-format entry: of "%L1" for "%1" it only remarks that the string is no
// longer a simple one, while a %1 left out is a fault to both.
TEST_F(MigrationTest, QtsLocalisedArgumentIsTheArgument) {
    WriteFile(Path("qt.csv"), Crlf("id,aux,English,Deutsch\n1,0,%1 files,\n2,0,%1 of %2,\n"));
    WriteFile(Path("qt.po"), Po("\"Project-Id-Version: qt\\n\"\n",
                                "#, qt-format\nmsgid \"%1 files\"\nmsgstr \"%L1 Dateien\"\n\n"
                                "#, qt-format\nmsgid \"%1 of %2\"\nmsgstr \"von %2\"\n"));
    Result judge = Gettext("msgfmt", {"-c", "-o", "/dev/null", Path("qt.po")});
    EXPECT_NE(judge.status, 0);
    EXPECT_NE(judge.err.find(Path("qt.po") + ":9: 'msgid' is a simple format string"), std::string::npos)
        << judge.err;
    EXPECT_NE(judge.err.find(Path("qt.po") + ":13: a format specification for argument 1 doesn't exist"),
              std::string::npos)
        << judge.err;
    ASSERT_EQ(Run({"po-import", Path("qt.po"), "--into", Path("qt.csv"), "--lang", "1"}).status, 0);
    EXPECT_NE(ReadFile(Path("qt.csv")).find("1,0,numbered,%1 files,%L1 Dateien"), std::string::npos);
    EXPECT_EQ(Findings({Path("qt.csv")}, "placeholder-mismatch"), std::vector<long>{2});
}

// XLIFF 1.2 as translate-toolkit counts it: current translations approved,
// stale ones fuzzy, the others untranslated, as stats and the PO export say.
TEST_F(MigrationTest, Xliff12StatesCountAsToolsCountThem) {
    WriteFile(Path("app.csv"), Crlf("id,aux,English,Deutsch,Deutsch:from\n1,0,Open,Offen,Open\n"
                                    "2,0,Save,Sichern,Sav\n3,0,Quit,,\n4,0,Close,Schlie\xC3\x9F" "en,\n"));
    ASSERT_EQ(Run({"xliff-export", Path("app.csv"), "--lang", "1", "--version", "1.2", "-o", Path("de.xlf")}).status,
              0);
    Result count = Toolkit("pocount", {"--short-strings", Path("de.xlf")});
    EXPECT_NE(count.out.find("strings: total: 4\t| 2t\t1f\t1u"), std::string::npos) << count.out;
    ASSERT_EQ(Toolkit("xliff2po", {"-i", Path("de.xlf"), "-o", Path("from-xliff.po")}).status, 0);
    ASSERT_EQ(Run({"po-export", Path("app.csv"), "--lang", "1", "-o", Path("de.po")}).status, 0);
    for (const char *po : {"from-xliff.po", "de.po"}) {
        Result s = Gettext("msgfmt", {"--statistics", "-o", "/dev/null", Path(po)});
        EXPECT_NE(s.err.find("2 translated messages, 1 fuzzy translation, 1 untranslated message."), std::string::npos)
            << po << ": " << s.err;
    }
    EXPECT_NE(Run({"stats", Path("app.csv")}).out.find("3 texts, 1 missing, 1 stale, 50.0% translated"),
              std::string::npos);
    // 2.0: translated, and initial for the stale and the missing ones.
    ASSERT_EQ(Run({"xliff-export", Path("app.csv"), "--lang", "1", "-o", Path("de2.xlf")}).status, 0);
    const std::string v2 = ReadFile(Path("de2.xlf"));
    std::vector<std::string> states;
    const std::regex state("<segment state=\"([a-z]+)\"");
    for (std::sregex_iterator it(v2.begin(), v2.end(), state), end; it != end; ++it) states.push_back((*it)[1]);
    EXPECT_EQ(states, (std::vector<std::string>{"translated", "initial", "initial", "translated"}));
}

// Each catalog checks by its own marker, as pofilter checks GNOME's and
// OpenOffice's, and finds what they find.
TEST_F(MigrationTest, AcceleratorMarkersOfOtherToolkits) {
    struct Row {
        const char *name;
        const char *marker;            // the accelerator column
        std::vector<std::string> pofilterArgs;
        const char *texts;             // rows after id,aux,accelerator
        std::vector<long> findings;
    };
    const Row rows[] = {
        {"GTK", "_", {"--gnome", "-t", "accelerators"},
         "1,0,_,_Open,\xC3\x96" "ffnen\n2,0,_,_Save,_Speichern\n3,0,_,file__name,Datei__name\n"
         "4,0,_,Tom & Jerry,Tom & Jerry\n",
         {1}},
        {"LibreOffice", "~", {"--openoffice", "-t", "accelerators"},
         // pofilter wants an ASCII letter after the marker: "~Aufmachen".
         "1,0,~,~Open,~Aufmachen\n2,0,~,~Save,Speichern\n3,0,~,Save & close,Speichern & schlie\xC3\x9F" "en\n",
         {2}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        WriteFile(Path("app.csv"), Crlf(std::string("id,aux,accelerator,English,Deutsch\n") + r.texts));
        ASSERT_EQ(Run({"po-export", Path("app.csv"), "--lang", "1", "-o", Path("de.po")}).status, 0);
        std::vector<std::string> judged = Pofilter(r.pofilterArgs, Path("de.po"));
        std::vector<long> numbers = Findings({Path("app.csv")}, "accelerator-mismatch");
        EXPECT_EQ(numbers, r.findings);
        ASSERT_EQ(judged.size(), r.findings.size());
        // The same entries: the export keeps the texts' order.
        const std::string csv = ReadFile(Path("app.csv"));
        for (size_t i = 0; i < judged.size(); ++i)
            EXPECT_NE(csv.find(std::to_string(r.findings[i]) + ",0," + r.marker + "," + judged[i] + ","),
                      std::string::npos)
                << judged[i];
        // Without the column, '&' is the marker, and these texts have none.
        WriteFile(Path("plain.csv"), Crlf(std::string("id,aux,note,English,Deutsch\n") + r.texts));
        EXPECT_TRUE(Findings({Path("plain.csv")}, "accelerator-mismatch").empty());
        // check --accelerator gives the marker where the source gives none.
        EXPECT_EQ(Findings({Path("plain.csv"), "--accelerator", r.marker}, "accelerator-mismatch"), r.findings);
    }
}

// What passed without a word: each now has its message or its right
// outcome.
TEST_F(MigrationTest, NothingPassesInSilence) {
    // build ships stale translations: counted, and left out on request.
    WriteFile(Path("app.csv"), Crlf("id,aux,English,Deutsch,Deutsch:from\n1,0,Open,Offen,Open\n"
                                    "2,0,Save files,Datei sichern,Save file\n"));
    Result b = Run({"build", Path("app.csv"), "-o", Path("app.mlg")});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.err.find(Path("app.csv") + ": position 1 (Deutsch): 1 stale translation shipped"), std::string::npos)
        << b.err;
    EXPECT_EQ(Run({"get", Path("app.mlg"), "2", "--lang", "1"}).out, "Datei sichern\n");
    b = Run({"build", Path("app.csv"), "-o", Path("fresh.mlg"), "--no-stale"});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.err.find("1 stale translation left out (--no-stale)"), std::string::npos) << b.err;
    EXPECT_EQ(Run({"get", Path("fresh.mlg"), "2", "--lang", "1"}).status, 1);

    // track --accept of a text that is not stale says so.
    Result t = Run({"track", Path("app.csv"), "--accept", "1", "-o", Path("t.csv")});
    EXPECT_EQ(t.status, 0);
    EXPECT_NE(t.err.find(Path("app.csv") + ": warning: text 1 has no stale translation: nothing to accept"),
              std::string::npos)
        << t.err;

    // --match number does not fall back to the English texts.
    WriteFile(Path("plain.po"), Po("", "msgid \"Open\"\nmsgstr \"Auf\"\n"));
    Result m = Run({"po-import", Path("plain.po"), "--into", Path("app.csv"), "--lang", "1", "--match", "number"});
    EXPECT_EQ(m.status, 2);
    EXPECT_NE(m.err.find("no entry names its text by an id: reference, and --match number takes only those"),
              std::string::npos)
        << m.err;

    // A zero byte in a msgstr: msgfmt cuts the text there without a word
    // (msgunfmt shows it); the import names its line.
    WriteFile(Path("nul.po"), Po("", std::string("msgid \"Open\"\nmsgstr \"Of") + '\0' + "fen\"\n"));
    ASSERT_EQ(Gettext("msgfmt", {"-o", Path("nul.mo"), Path("nul.po")}).status, 0);
    EXPECT_NE(Gettext("msgunfmt", {Path("nul.mo")}).out.find("msgstr \"Of\"\n"), std::string::npos);
    Result z = Run({"po-import", Path("nul.po"), "--into", Path("app.csv"), "--lang", "1"});
    EXPECT_EQ(z.status, 2);
    EXPECT_EQ(z.err, Path("nul.po") + ":7: error: a zero byte, which no PO string can hold (gettext would cut the "
                                      "text there)\n");

    // CR-only line ends: gettext reads nothing after the first comment.
    ASSERT_EQ(Run({"po-export", Path("app.csv"), "--lang", "1", "-o", Path("lf.po")}).status, 0);
    std::string cr = ReadFile(Path("lf.po"));
    for (char &ch : cr)
        if (ch == '\n') ch = '\r';
    WriteFile(Path("cr.po"), cr);
    EXPECT_NE(Gettext("msgfmt", {"--statistics", "-o", "/dev/null", Path("lf.po")}).err.find("1 translated message, 1 "
                                                                                              "fuzzy translation"),
              std::string::npos);
    EXPECT_NE(Gettext("msgfmt", {"--statistics", "-o", "/dev/null", Path("cr.po")}).err.find("0 translated"),
              std::string::npos);
    Result c = Run({"po-import", Path("cr.po"), "--into", Path("app.csv")});
    EXPECT_EQ(c.status, 2);
    EXPECT_NE(c.err.find("the lines end with CR alone"), std::string::npos) << c.err;
    EXPECT_EQ(ReadFile(Path("app.csv")), Crlf("id,aux,English,Deutsch,Deutsch:from\n1,0,Open,Offen,Open\n"
                                              "2,0,Save files,Datei sichern,Save file\n"));
}

// An export of many texts is written in pieces; the file is the one
// gettext itself writes of it (msgcat gives it back byte for byte), and its
// imports give back the source.
TEST_F(MigrationTest, ALargeExportIsTheFileGettextWrites) {
    std::string csv = "id,aux,context,English,Deutsch\n";
    for (int n = 0; n < 4500; ++n)
        csv += std::to_string(n) + ",0," + (n % 3 ? "" : "Men\xC3\xBC") + ",Gr\xC3\xB6\xC3\x9F" "e " +
               std::to_string(n % 4000) + (n % 7 ? "," : ",\xC3\x9C" "bersetzt " + std::to_string(n)) + "\n";
    WriteFile(Path("big.csv"), Crlf(csv));
    ASSERT_EQ(Run({"po-export", Path("big.csv"), "--lang", "1", "-o", Path("big.po")}).status, 0);
    EXPECT_EQ(Gettext("msgfmt", {"-c", "-o", "/dev/null", Path("big.po")}).status, 0);
    ASSERT_EQ(Gettext("msgcat", {"-o", Path("cat.po"), Path("big.po")}).status, 0);
    EXPECT_TRUE(ReadFile(Path("cat.po")) == ReadFile(Path("big.po")));
    Result i = Run({"po-import", Path("big.po"), "--into", Path("big.csv")});
    ASSERT_EQ(i.status, 0) << i.err;
    ASSERT_EQ(Run({"po-export", Path("big.csv"), "--lang", "1", "-o", Path("again.po")}).status, 0);
    EXPECT_TRUE(ReadFile(Path("again.po")) == ReadFile(Path("big.po")));
}

// A CSV source over the input limit is named as such, by its size, unread
// (a sparse file: it takes no disk space); check no longer takes it for an
// MLG file the loader refuses.
TEST_F(MigrationTest, InputsOverTheLimitAreRefusedByTheirSize) {
    const std::string big = Path("big.csv");
    WriteFile(big, std::string("id,aux,0\r\n"));
    ASSERT_EQ(truncate(big.c_str(), (off_t{1} << 30) + 5), 0);
    for (const char *command : {"check", "build", "stats"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, big};
        if (std::string(command) == "build") args.insert(args.end(), {"-o", Path("big.mlg")});
        Result r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, big + ": error: CSV source of 1073741829 bytes: files of 1 GiB or more are refused unread "
                               "(mlgtool holds what it reads in memory)\n");
    }
    EXPECT_FALSE(qvrtest::FileExists(Path("big.mlg")));
}

}  // namespace

// The road of docs/mlgtool.md's "Migrating an existing gettext project" on a
// gettext project of its own (tests/tools/data/gettext_project: C and Python
// sources, PO files of six languages with contexts, plural forms, c-format,
// python-format and python-brace-format flags): xgettext makes the
// template, msgmerge brings each PO file up to it (fuzzy and obsolete
// entries among them), then init, po-import --match auto per language and
// build, with nothing of the user's own between. gettext is the judge: every
// text and every plural form a count takes in the built file (mlgtool get,
// as qvr::Handle::plural chooses) is what gettext and ngettext give from
// the PO files compiled by msgfmt -c, and the same of the PO files the
// source exports. Fuzzy and untranslated entries are English in gettext, so
// the file is built without stale translations and with position 0 filling
// the gaps.
TEST_F(MigrationTest, AGettextProjectMigratesByInitImportAndBuildAsGettextReadsIt) {
    const std::string data = qvrtest::SourceDir() + "/tests/tools/data/gettext_project";
    const std::vector<std::string> langs = {"de", "fr", "ru", "pl", "ar", "ja"};  // positions 1 to 6
    WriteFile(Path("QVRLANG.INI"), ReadFile(data + "/QVRLANG.INI"));
    Result x = Gettext("xgettext", {"--from-code=UTF-8", "--add-comments=TRANSLATORS", "--keyword=_", "--keyword=N_",
                                    "--package-name=filer", "--package-version=2.1", "-o", Path("filer.pot"),
                                    data + "/src/main.c", data + "/src/report.py"});
    ASSERT_EQ(x.status, 0) << x.err;
    for (const std::string &l : langs) {
        Result m = Gettext("msgmerge", {"-q", "--previous", "-o", Path(l + ".po"), data + "/po/" + l + ".po",
                                        Path("filer.pot")});
        ASSERT_EQ(m.status, 0) << m.err;
    }
    const std::string merged = ReadFile(Path("pl.po"));
    ASSERT_NE(merged.find("#~ msgid \"Quit\""), std::string::npos) << "msgmerge made no obsolete entry";
    ASSERT_NE(merged.find("#, fuzzy"), std::string::npos) << "msgmerge left no fuzzy entry";

    // The road.
    Result init = Run({"init", Path("filer.csv"), "--from", Path("filer.pot"), "--ini", Path("QVRLANG.INI")});
    ASSERT_EQ(init.status, 0) << init.err;
    for (const std::string &l : langs) {
        Result i = Run({"po-import", Path(l + ".po"), "--into", Path("filer.csv"), "--ini", Path("QVRLANG.INI"),
                        "--match", "auto"});
        ASSERT_EQ(i.status, 0) << l << ": " << i.err;
        // gettext's French rule folds CLDR's "many" (whole millions) into
        // its plural form; the file comes in all the same, by the samples.
        EXPECT_EQ(i.err.find("differs from CLDR") != std::string::npos, l == "fr") << i.err;
    }
    Result b = Run({"build", Path("filer.csv"), "--ini", Path("QVRLANG.INI"), "-o", Path("filer.mlg"), "--no-stale",
                    "--fill-missing"});
    ASSERT_EQ(b.status, 0) << b.err;
    // What the source now holds is no finding of check: the forms a
    // language has no category for are not missing, and Arabic's forms for
    // one and two counts rightly leave the count out.
    EXPECT_TRUE(Findings({Path("filer.csv"), "--ini", Path("QVRLANG.INI")}, "placeholder-mismatch").empty());
    EXPECT_TRUE(Findings({Path("filer.csv"), "--ini", Path("QVRLANG.INI")}, "missing-form").empty());
    EXPECT_EQ(Findings({Path("filer.csv"), "--ini", Path("QVRLANG.INI")}, "missing-text").size(), 2u)
        << "\"Saved %(name)s\" in French and Polish";
    // stats counts a plural text as the forms of each language's categories.
    const Result stats = Run({"stats", Path("filer.csv"), "--ini", Path("QVRLANG.INI")});
    EXPECT_NE(stats.out.find("position 3 (Русский): 20 texts, 0 missing, 0 stale, 100.0% translated\n"),
              std::string::npos)
        << stats.out;
    EXPECT_NE(stats.out.find("position 4 (Polski): 19 texts, 1 missing, 1 stale, 90.0% translated\n"),
              std::string::npos)
        << stats.out;

    // The template's entries in order: the numbers init gives them (a
    // plural text takes six).
    struct Entry {
        std::string context, id, plural;
        long number;
    };
    std::vector<Entry> entries;
    {
        const std::string pot = ReadFile(Path("filer.pot"));
        const std::regex entry("(?:msgctxt \"([^\"]*)\"\n)?msgid \"([^\"]+)\"\n(?:msgid_plural \"([^\"]*)\"\n)?");
        long next = 0;
        for (std::sregex_iterator it(pot.begin(), pot.end(), entry), end; it != end; ++it) {
            entries.push_back(Entry{(*it)[1], (*it)[2], (*it)[3], next});
            next += (*it)[3].matched ? 6 : 1;
        }
    }
    ASSERT_EQ(entries.size(), 12u);

    // The PO files of the source, for gettext to read too.
    for (size_t p = 1; p <= langs.size(); ++p) {
        const std::string out = Path("export-" + langs[p - 1] + ".po");
        Result e = Run({"po-export", Path("filer.csv"), "--lang", std::to_string(p), "--ini", Path("QVRLANG.INI"),
                        "-o", out});
        ASSERT_EQ(e.status, 0) << e.err;
        // And back, by number: the source as it was.
        Result back = Run({"po-import", out, "--into", Path("filer.csv"), "--ini", Path("QVRLANG.INI"), "-o",
                           Path("back.csv")});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(ReadFile(Path("back.csv")), ReadFile(Path("filer.csv"))) << out;
    }
    // One shell script per side, each line a lookup, so that the processes
    // are not started one by one from here.
    auto quote = [](const std::string &s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    const std::vector<std::string> counts = {"0",  "1",   "2",   "3",   "4",   "5",       "6",       "7",
                                             "10", "11",  "12",  "14",  "19",  "20",      "21",      "22",
                                             "25", "100", "101", "102", "103", "111",     "112",     "1000",
                                             "1000000", "1000001", "2000000", "18446744073709551615"};
    for (size_t p = 1; p <= langs.size(); ++p) {
        const std::string &l = langs[p - 1];
        for (const std::string &domain : {std::string("filer"), std::string("export")}) {
            const std::string dir = Path("locale/" + l + "/LC_MESSAGES");
            std::filesystem::create_directories(dir);
            const std::string po = domain == "filer" ? Path(l + ".po") : Path("export-" + l + ".po");
            Result f = Gettext("msgfmt", {"-c", "-o", dir + "/" + domain + ".mo", po});
            ASSERT_EQ(f.status, 0) << po << ": " << f.err;
        }
        std::string gettext, mlgtool;
        for (const Entry &e : entries) {
            const std::string ctx = e.context.empty() ? "" : " -c " + quote(e.context);
            const std::string get = quote(tool_) + " get " + quote(Path("filer.mlg")) + " " +
                                    std::to_string(e.number) + " --lang " + std::to_string(p) + " --ini " +
                                    quote(Path("QVRLANG.INI"));
            if (e.plural.empty()) {
                gettext += "gettext -d \"$D\"" + ctx + " " + quote(e.id) + "; echo\n";
                mlgtool += get + " 2>/dev/null\n";
                continue;
            }
            for (const std::string &n : counts) {
                gettext += "ngettext -d \"$D\"" + ctx + " " + quote(e.id) + " " + quote(e.plural) + " " + n + "; echo\n";
                mlgtool += get + " --count " + n + " 2>/dev/null\n";
            }
        }
        auto run = [&](const std::string &script, const std::string &domain) {
            WriteFile(Path("lookups.sh"), script);
            return qvrtest::RunProgram("env", {"-i", "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "LANGUAGE=" + l,
                                               "TEXTDOMAINDIR=" + Path("locale"), "D=" + domain, "/bin/sh",
                                               Path("lookups.sh")},
                                       capture_);
        };
        const Result byGettext = run(gettext, "filer"), byExport = run(gettext, "export"), byTool = run(mlgtool, "");
        ASSERT_EQ(byGettext.status, 0) << byGettext.err;
        EXPECT_EQ(byTool.out, byGettext.out) << l;
        EXPECT_EQ(byExport.out, byGettext.out) << l << ": the export";
        EXPECT_NE(byGettext.out.find(l == "de" ? "Noch %d Tage" : l == "ar" ? "بقي يومان" : "%"), std::string::npos)
            << "gettext found no translation: " << byGettext.out;
    }
}

// What a migration refuses, naming the file and line, with nothing written:
// a template that is not well formed, a PO file whose plural expression does
// not parse, a source that exists already.
TEST_F(MigrationTest, ABrokenTemplateOrPluralExpressionIsRefusedWithItsLine) {
    WriteFile(Path("bad.pot"), std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                           "msgid \"Open\"\nmsgstr \"\"\n\nmsgid \"Save\nmsgstr \"\"\n"));
    Result r = Run({"init", Path("app.csv"), "--from", Path("bad.pot"), "--ini", Path("app.ini")});
    EXPECT_EQ(r.status, 2);
    // The place msgfmt names.
    const Result judge = Gettext("msgfmt", {"-o", "/dev/null", Path("bad.pot")});
    std::smatch place;
    ASSERT_TRUE(std::regex_search(judge.err, place, std::regex(":([0-9]+): "))) << judge.err;
    EXPECT_NE(r.err.find(Path("bad.pot") + ":" + place[1].str() + ": error: end-of-line within string"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Files(), (std::set<std::string>{"app.ini", "bad.pot"}));

    WriteFile(Path("app.pot"), std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                           "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                           "msgstr[0] \"\"\nmsgstr[1] \"\"\n"));
    ASSERT_EQ(Run({"init", Path("app.csv"), "--from", Path("app.pot"), "--ini", Path("app.ini"), "--first", "40"}).status,
              0);
    const std::string source = ReadFile(Path("app.csv"));
    // French has "many": its row comes with the others.
    EXPECT_EQ(source, Crlf("id,aux,format,plural,English,Deutsch,Français\n"
                           "40,0,printf,one,%d file,,\n"
                           "41,0,printf,other,%d files,,\n"
                           "45,0,printf,many,,,\n"));
    r = Run({"init", Path("app.csv"), "--from", Path("app.pot"), "--ini", Path("app.ini")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;

    // (The header's fields start on line 5.)
    WriteFile(Path("de.po"), Po("\"Language: de\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1;\\n\"\n",
                                "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n"));
    r = Run({"po-import", Path("de.po"), "--into", Path("app.csv"), "--ini", Path("app.ini")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(Path("de.po") + ":6: error: Plural-Forms \"nplurals=2; plural=(n != 1;\": the plural "
                                         "expression does not parse: a ')' is missing at column 8"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(Path("app.csv")), source);
}

namespace {

// PO files with gettext's own Plural-Forms (msginit's table), which differs
// from CLDR's rules by design for some languages: French, Portuguese,
// Spanish and Italian put whole millions (CLDR's "many") in their plural
// form, Irish has three forms where CLDR has five, Hebrew two where CLDR has
// four, Latvian gives 0 a form of its own, Romanian takes 101, 201, ... for
// "few". Such a file comes in all the same, its forms mapped by CLDR's
// samples, with a warning that names counts where the two differ; the built
// file gives what ngettext gives from the PO file for 1 and 2, and differs
// only in a file so reported.
TEST_F(MigrationTest, GettextsOwnPluralRulesImportByTheSamples) {
    struct Language {
        const char *locale;
        int id;
        bool differs;  // gettext's rule and CLDR's tell some whole numbers apart otherwise
    };
    const Language languages[] = {{"fr", 1036, true}, {"pt", 1046, true},  {"pt_PT", 2070, true},
                                  {"es", 3082, true}, {"it", 1040, true},  {"ga", 2108, true},
                                  {"he", 1037, true}, {"lv", 1062, true},  {"ro", 1048, true},
                                  {"ru", 1049, false}, {"pl", 1045, false}, {"cs", 1029, false}};
    WriteFile(Path("t.pot"), std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                         "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n\n"
                                         "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                         "msgstr[0] \"\"\nmsgstr[1] \"\"\n"));
    const std::vector<uint64_t> counts = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 19, 20, 21, 22, 100, 101, 102, 111,
                                          1000, 1000000, 2000000, 1000001};
    for (const Language &l : languages) {
        SCOPED_TRACE(l.locale);
        const std::string ini = Path(std::string(l.locale) + ".ini"), po = Path(std::string(l.locale) + ".po"),
                          csv = Path(std::string(l.locale) + ".csv"), mlg = Path(std::string(l.locale) + ".mlg");
        WriteFile(ini, "[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                       "[Lang001]\nNAME=L\nID=" + std::to_string(l.id) + "\nACP=1252\n");
        Result m = Gettext("msginit", {"--no-translator", "-l", l.locale, "-i", Path("t.pot"), "-o", po});
        ASSERT_EQ(m.status, 0) << m.err;
        // A translation of every form: "%d form i".
        std::string text = ReadFile(po);
        for (int i = 0; i < 6; ++i) {
            const std::string empty = "msgstr[" + std::to_string(i) + "] \"\"";
            const size_t at = text.find(empty);
            if (at != std::string::npos)
                text.replace(at, empty.size(), "msgstr[" + std::to_string(i) + "] \"%d form " + std::to_string(i) + "\"");
        }
        WriteFile(po, text);
        ASSERT_EQ(Gettext("msgfmt", {"-c", "-o", Path("t.mo"), po}).status, 0);
        ASSERT_EQ(Run({"init", csv, "--from", Path("t.pot"), "--ini", ini}).status, 0);
        Result i = Run({"po-import", po, "--into", csv, "--ini", ini});
        ASSERT_EQ(i.status, 0) << i.err;
        const size_t warned = i.err.find("differs from CLDR's rule");
        if (l.differs) {
            EXPECT_NE(warned, std::string::npos) << i.err;
        }
        if (std::string(l.locale) == "ru" || std::string(l.locale) == "pl" || std::string(l.locale) == "cs") {
            EXPECT_EQ(warned, std::string::npos) << i.err;
        }
        ASSERT_EQ(Run({"build", csv, "--ini", ini, "-o", mlg}).status, 0);
        const std::string dir = Path(std::string("locale/") + l.locale + "/LC_MESSAGES");
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(Path("t.mo"), dir + "/t.mo", std::filesystem::copy_options::overwrite_existing);
        for (uint64_t n : counts) {
            const std::string count = std::to_string(n);
            const Result g = qvrtest::RunProgram("env", {"-i", "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
                                                         std::string("LANGUAGE=") + l.locale,
                                                         "TEXTDOMAINDIR=" + Path("locale"), "ngettext", "-d", "t",
                                                         "%d file", "%d files", count},
                                                 capture_);
            const Result t = Run({"get", mlg, "0", "--lang", "1", "--count", count, "--ini", ini});
            ASSERT_EQ(t.status, 0) << t.err;
            ASSERT_NE(g.out.find("form"), std::string::npos) << "ngettext found no translation: " << g.out;
            if (n == 1 || n == 2 || !l.differs) {
                EXPECT_EQ(t.out, g.out + "\n") << count;
            } else if (t.out != g.out + "\n" && n <= 1000) {
                EXPECT_NE(i.err.find(" " + count + " (msgstr["), std::string::npos)
                    << count << ": ngettext " << g.out << ", the MLG file " << t.out << "; " << i.err;
            }
        }
    }
}

}  // namespace
