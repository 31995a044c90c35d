// XLIFF for translation agencies: xliff-export and xliff-import as a user
// runs them, the files validated against the OASIS schemas by xmllint, and
// a CAT tool's work imitated by editing the files with libxml2.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mlg_reader.h"
#include "mlg_writer.h"
#include "mlgtool_run.h"
#include "test_support.h"
#include "xml_query.h"

namespace {

using mlgtest::Crlf;
using mlgtest::MlgtoolTest;
using mlgtest::Prop;
using mlgtest::Result;
using mlgtest::U;
using mlgw::MlgBlock;
using qvrtest::ReadFile;
using qvrtest::WriteFile;

const char kNs20[] = "urn:oasis:names:tc:xliff:document:2.0";
const char kNs12[] = "urn:oasis:names:tc:xliff:document:1.2";

struct Version {
    const char *name;  // as --version takes it
    const char *ns;
};
const Version kVersions[] = {{"2.0", kNs20}, {"1.2", kNs12}};

const char kIni[] = "[main]\nNumberLangs=3\nDefaultLanguage=0\n"
                    "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                    "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n"
                    "[Lang002]\nNAME=Polski\nID=1045\nACP=1250\n";

// A CSV source in the canonical form the tool writes: keys, notes, a
// declared format, placeholders of each format, a stale German translation
// (text 5: the English text changed after it) and one whose earlier
// reference text is not known (text 6), a text without translation (7).
std::string TrackedSource() {
    return Crlf("id,aux,key,note,format,English,Deutsch,Deutsch:from,Polski\n"
                "1,0,menu.open,Menu item: opens a file,,&Open %s...,&Öffnen %s...,&Open %s...,&Otwórz %s...\n"
                "2,3,,,,%(count)d files in %(folder)s,%(count)d Dateien in %(folder)s,%(count)d files in %(folder)s,\n"
                "3,0,,,brace,Page {0} of {1} ({{draft}}),Seite {0} von {1} ({{Entwurf}}),"
                "Page {0} of {1} ({{draft}}),\n"
                "4,0,,\"Two lines, a tab and blanks\",,\" Name:\tvalue\r\nnext \",\" Name:\tWert\r\nweiter \","
                "\" Name:\tvalue\r\nnext \",\n"
                "5,0,,,,Delete the selected files?,Ausgewählte Datei löschen?,Delete the selected file?,\n"
                "6,0,,,,Reconnect,Neu verbinden,\"\",\n"
                "7,0,,,,\"Say \"\"<b>&amp;</b>\"\" ]]>\",,,\n");
}

// An MLG file with what XML needs care for: markup characters, CR LF and
// lone CR, blanks at both ends, characters outside the BMP, 50% without a
// placeholder, %% and positional arguments; texts only in the reference,
// and one only in the translation.
std::vector<MlgBlock> EdgeBlocks() {
    return {
        {{{0, 1, u"<a href=\"x\">&amp;</a> ]]> 'q'"},
          {7, 2, u"a\r\nb\rc\n"},
          {0, 3, u"  both ends  "},
          {0, 4, u"\U0001F600 %d of %d \U0001D11E"},
          {0, 5, u"50% off, 100%% sure, %1$s and %2$s"},
          {0, 6, u""},
          {0, 8, u"only in the reference"}}},
        {{{0, 1, u"<b>&lt;</b>"},
          {7, 2, u"x\r\ny\rz\n"},
          {0, 3, u"  beide  "},
          {0, 4, u"\U0001F600 %d von %d"},
          {0, 5, u"50% Rabatt, 100%% sicher, %2$s und %1$s"},
          {0, 6, u""},
          {0, 9, u"only in the translation"}}},
    };
}

// libxml2 in the test, as a CAT tool would use it.
struct Doc : mlgtest::XmlQuery {
    Doc(const std::string &bytes, const char *ns) : XmlQuery(bytes, Kind::Xml, ns) {}
};

class XliffTest : public MlgtoolTest {
  protected:
    // xmllint against the schema of `version`, offline.
    void ExpectValid(const std::string &file, const Version &version) {
        const std::string dir = qvrtest::SourceDir() + "/tests/tools/data/xliff/";
        const std::string schema = dir + (version.ns == kNs20 ? "xliff_core_2.0.xsd" : "xliff-core-1.2-strict.xsd");
        Result r = qvrtest::RunProgram(
            "env", {"XML_CATALOG_FILES=" + dir + "catalog.xml", "xmllint", "--noout", "--nonet", "--schema", schema, file},
            capture_);
        EXPECT_TRUE(r.started && r.status != 127) << "xmllint is missing (Debian package libxml2-utils)";
        EXPECT_EQ(r.status, 0) << r.err << ReadFile(file);
        EXPECT_NE(r.err.find(" validates"), std::string::npos) << r.err;
    }

    std::string Export(const std::string &input, const Version &v, const std::string &name,
                       const std::vector<std::string> &extra = {}) {
        std::vector<std::string> args = {"xliff-export", input, "--lang", "1", "--version", v.name, "-o", Path(name)};
        args.insert(args.end(), extra.begin(), extra.end());
        Result r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFile(Path(name));
    }
};

// MLG -> XLIFF -> MLG and CSV -> XLIFF -> CSV leave the file byte for byte
// as it was, in both versions; the files are valid against the schemas, and
// exporting again gives the same bytes.
TEST_F(XliffTest, BothVersionsRoundTripByteExactAndValidate) {
    const std::string mlg = WriteMlgFile("edge.mlg", mlgw::WriteMlg(EdgeBlocks()));
    WriteFile(Path("src.csv"), TrackedSource());
    WriteFile(Path("l.ini"), std::string(kIni));
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        Result e = Run({"xliff-export", mlg, "--lang", "1", "--version", v.name, "-o", Path("edge.xlf")});
        ASSERT_EQ(e.status, 0) << e.err;
        EXPECT_NE(e.err.find("text 9 of position 1 has no reference text"), std::string::npos) << e.err;
        ExpectValid(Path("edge.xlf"), v);
        const std::string xliff = ReadFile(Path("edge.xlf"));
        qvrtest::TempDir other;  // the same file name elsewhere, for the same file element
        const std::string back = other.Path("edge.mlg");
        Result i = Run({"xliff-import", Path("edge.xlf"), "--into", mlg, "-o", back});
        ASSERT_EQ(i.status, 0) << i.err;
        EXPECT_TRUE(ReadFile(back) == ReadFile(mlg));
        EXPECT_TRUE(Export(back, v, "again.xlf") == xliff);

        const std::string fromCsv = Export(Path("src.csv"), v, "src.xlf", {"--ini", Path("l.ini")});
        ExpectValid(Path("src.xlf"), v);
        ASSERT_EQ(Run({"xliff-import", Path("src.xlf"), "--into", Path("src.csv"), "-o", Path("back.csv"), "--ini",
                       Path("l.ini")})
                      .status,
                  0);
        EXPECT_EQ(ReadFile(Path("back.csv")), TrackedSource());
        Doc d(fromCsv, v.ns);
        const std::string root = v.ns == kNs20 ? "/x:xliff/@" : "/x:xliff/x:file/@";
        EXPECT_EQ(d.Text(root + (v.ns == kNs20 ? "srcLang" : "source-language")), "en-US");
        EXPECT_EQ(d.Text(root + (v.ns == kNs20 ? "trgLang" : "target-language")), "de-DE");
    }
}

// What the files say of each text: the unit id, key and note as notes, the
// state (stale ones need review and say what they were made from), no target
// for a text without translation.
TEST_F(XliffTest, UnitsCarryNumbersNotesKeysAndStates) {
    WriteFile(Path("src.csv"), TrackedSource());
    struct Expect {
        const char *name;
        const char *version;
        std::string path;  // XPath, the XLIFF namespace as "x"
        std::string value;
    };
    const Expect rows[] = {
        {"2.0 key as name", "2.0", "//x:unit[@id='1']/@name", "menu.open"},
        {"2.0 note", "2.0", "//x:unit[@id='1']/x:notes/x:note[@category='description']", "Menu item: opens a file"},
        {"2.0 key as note", "2.0", "//x:unit[@id='1']/x:notes/x:note[@category='key']", "menu.open"},
        {"2.0 current", "2.0", "//x:unit[@id='1']/x:segment/@state", "translated"},
        {"2.0 stale", "2.0", "//x:unit[@id='5']/x:segment/@state", "initial"},
        {"2.0 stale keeps its target", "2.0", "//x:unit[@id='5']/x:segment/x:target", "Ausgewählte Datei löschen?"},
        {"2.0 previous source", "2.0", "//x:unit[@id='5']/x:notes/x:note[@category='previous-source']",
         "Delete the selected file?"},
        {"2.0 stale, earlier text unknown", "2.0", "//x:unit[@id='6']/x:segment/@state", "initial"},
        {"2.0 untranslated", "2.0", "//x:unit[@id='7']/x:segment/@state", "initial"},
        {"2.0 no target when untranslated", "2.0", "count(//x:unit[@id='7']//x:target)", "0"},
        {"2.0 whitespace kept", "2.0", "/x:xliff/x:file/@xml:space", "preserve"},
        {"2.0 position", "2.0", "/x:xliff/x:file/x:notes/x:note[@category='X-MLG-Position']", "1"},
        {"1.2 key as resname", "1.2", "//x:trans-unit[@id='1']/@resname", "menu.open"},
        {"1.2 note", "1.2", "//x:trans-unit[@id='1']/x:note[@from='description']", "Menu item: opens a file"},
        {"1.2 key as note", "1.2", "//x:trans-unit[@id='1']/x:note[@from='key']", "menu.open"},
        {"1.2 current", "1.2", "//x:trans-unit[@id='1']/x:target/@state", "translated"},
        {"1.2 stale", "1.2", "//x:trans-unit[@id='5']/x:target/@state", "needs-review-translation"},
        {"1.2 previous source", "1.2", "//x:trans-unit[@id='5']/x:note[@from='previous-source']",
         "Delete the selected file?"},
        {"1.2 no target when untranslated", "1.2", "count(//x:trans-unit[@id='7']/x:target)", "0"},
        {"1.2 markup kept as text", "1.2", "//x:trans-unit[@id='7']/x:source", "Say \"<b>&amp;</b>\" ]]>"},
        {"1.2 position", "1.2", "/x:xliff/x:file/x:header/x:note[@from='X-MLG-Position']", "1"},
    };
    std::map<std::string, std::string> files;
    for (const Version &v : kVersions) files[v.name] = Export(Path("src.csv"), v, std::string(v.name) + ".xlf");
    for (const Expect &r : rows) {
        SCOPED_TRACE(r.name);
        const char *ns = std::string(r.version) == "2.0" ? kNs20 : kNs12;
        Doc d(files[r.version], ns);
        if (r.path.rfind("count(", 0) == 0)
            EXPECT_EQ(std::to_string(static_cast<int>(d.Number(r.path))), r.value);
        else
            EXPECT_EQ(d.Text(r.path), r.value);
    }
}

// Placeholders of printf, Python and brace texts are inline codes that
// stand for the placeholder; literal "%%", "{{" and a '%' that is no
// placeholder stay text.
TEST_F(XliffTest, PlaceholdersAreInlineCodes) {
    WriteFile(Path("src.csv"), TrackedSource());
    const std::string mlg = WriteMlgFile("edge.mlg", mlgw::WriteMlg(EdgeBlocks()));
    struct Row {
        const char *name;
        bool csv;
        const char *unit;
        std::vector<std::string> codes;  // the placeholders of the source, in order
        std::string text;                // the source's text without them
    };
    const Row rows[] = {
        {"printf", true, "1", {"%s"}, "&Open ..."},
        {"python", true, "2", {"%(count)d", "%(folder)s"}, " files in "},
        {"brace", true, "3", {"{0}", "{1}"}, "Page  of  ({{draft}})"},
        {"positional printf, %% and a bare %", false, "5", {"%1$s", "%2$s"}, "50% off, 100%% sure,  and "},
        {"none", true, "5", {}, "Delete the selected files?"},
    };
    for (const Version &v : kVersions) {
        const std::string fromCsv = Export(Path("src.csv"), v, "p.xlf"), fromMlg = Export(mlg, v, "m.xlf");
        const bool v2 = v.ns == kNs20;
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(v.name) + " " + r.name);
            Doc d(r.csv ? fromCsv : fromMlg, v.ns);
            const std::string unit = v2 ? "//x:unit[@id='" + std::string(r.unit) + "']"
                                        : "//x:trans-unit[@id='" + std::string(r.unit) + "']";
            const std::string source = unit + (v2 ? "/x:segment/x:source" : "/x:source");
            std::vector<xmlNodePtr> codes = d.Find(source + (v2 ? "/x:ph" : "/x:x"));
            ASSERT_EQ(codes.size(), r.codes.size());
            for (size_t i = 0; i < codes.size(); ++i) {
                if (v2) {
                    const std::string ref = Prop(codes[i], "dataRef");
                    EXPECT_EQ(d.Text(unit + "/x:originalData/x:data[@id='" + ref + "']"), r.codes[i]);
                    EXPECT_EQ(Prop(codes[i], "equiv"), r.codes[i]);
                } else {
                    EXPECT_EQ(Prop(codes[i], "equiv-text"), r.codes[i]);
                }
            }
            EXPECT_EQ(d.Text(source), r.text);
        }
        // A translation that reorders positional arguments: each code of the
        // target is the source's code of the same placeholder.
        Doc d(fromMlg, v.ns);
        const std::string target = v2 ? "//x:unit[@id='5']/x:segment/x:target/x:ph"
                                      : "//x:trans-unit[@id='5']/x:target/x:x";
        const std::string source = v2 ? "//x:unit[@id='5']/x:segment/x:source/x:ph"
                                      : "//x:trans-unit[@id='5']/x:source/x:x";
        std::vector<xmlNodePtr> s = d.Find(source), t = d.Find(target);
        ASSERT_EQ(s.size(), 2u);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(Prop(t[0], "id"), Prop(s[1], "id"));
        EXPECT_EQ(Prop(t[1], "id"), Prop(s[0], "id"));
    }
}

// What a CAT tool does: the translator changes targets (moving the
// placeholder codes), confirms a stale translation, leaves a new one for
// review, and fills an empty one; the edits come back into the source.
TEST_F(XliffTest, CatEditsComeBackIntoTheSource) {
    WriteFile(Path("src.csv"), TrackedSource());
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        const bool v2 = v.ns == kNs20;
        Doc d(Export(Path("src.csv"), v, "cat.xlf"), v.ns);
        auto unit = [&](const char *id) {
            return (v2 ? "//x:unit[@id='" : "//x:trans-unit[@id='") + std::string(id) + "']";
        };
        auto targetOf = [&](const char *id) { return unit(id) + (v2 ? "/x:segment/x:target" : "/x:target"); };
        auto setState = [&](const char *id, const char *state) {
            xmlNodePtr n = d.One(v2 ? unit(id) + "/x:segment" : targetOf(id));
            ASSERT_NE(n, nullptr);
            xmlSetProp(n, BAD_CAST "state", BAD_CAST state);
        };
        // Text 1: a new wording around the code, reviewed.
        xmlNodePtr t1 = d.One(targetOf("1"));
        ASSERT_NE(t1, nullptr);
        xmlNodePtr code = d.One(targetOf("1") + (v2 ? "/x:ph" : "/x:x"));
        ASSERT_NE(code, nullptr);
        xmlUnlinkNode(code);
        for (xmlNodePtr c = t1->children; c;) {
            xmlNodePtr next = c->next;
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            c = next;
        }
        xmlAddChild(t1, xmlNewText(BAD_CAST "Datei "));
        xmlAddChild(t1, code);
        xmlAddChild(t1, xmlNewText(BAD_CAST " &\xC3\xB6" "ffnen..."));
        setState("1", v2 ? "reviewed" : "signed-off");
        // Text 5 (stale): corrected and confirmed.
        xmlNodeSetContent(d.One(targetOf("5")), BAD_CAST "Ausgew\xC3\xA4hlte Dateien l\xC3\xB6schen?");
        setState("5", v2 ? "final" : "translated");
        // Text 7: translated, but left for review.
        xmlNodePtr t7;
        if (v2) {
            t7 = xmlNewChild(d.One(unit("7") + "/x:segment"), nullptr, BAD_CAST "target", nullptr);
        } else {
            xmlNodePtr source = d.One(unit("7") + "/x:source");
            t7 = xmlAddNextSibling(source, xmlNewDocNode(d.doc, source->ns, BAD_CAST "target", nullptr));
        }
        xmlNodeSetContent(t7, BAD_CAST "Sag &quot;&lt;b&gt;&amp;amp;&lt;/b&gt;&quot; ]]&gt;");
        setState("7", v2 ? "initial" : "needs-review-translation");
        WriteFile(Path("edited.xlf"), d.Bytes());
        ExpectValid(Path("edited.xlf"), v);

        Result r = Run({"xliff-import", Path("edited.xlf"), "--into", Path("src.csv"), "-o", Path("out.csv")});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string expected = TrackedSource();
        auto replace = [&](const std::string &from, const std::string &to) {
            const size_t at = expected.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            expected.replace(at, from.size(), to);
        };
        replace("&Öffnen %s...,&Open %s...", "Datei %s &öffnen...,&Open %s...");
        replace("Ausgewählte Datei löschen?,Delete the selected file?",
                "Ausgewählte Dateien löschen?,Delete the selected files?");
        // Needing review: stale, made from no known text.
        replace("\"Say \"\"<b>&amp;</b>\"\" ]]>\",,,", "\"Say \"\"<b>&amp;</b>\"\" ]]>\",\"Sag \"\"<b>&amp;</b>\"\" ]]>\",\"\",");
        EXPECT_EQ(ReadFile(Path("out.csv")), expected);
        // --use-fuzzy takes the one for review as finished.
        ASSERT_EQ(Run({"xliff-import", Path("edited.xlf"), "--into", Path("src.csv"), "-o", Path("fz.csv"),
                       "--use-fuzzy"})
                      .status,
                  0);
        EXPECT_NE(ReadFile(Path("fz.csv")).find("]]>\",\"Sag \"\"<b>&amp;</b>\"\" ]]>\",\"Say"), std::string::npos)
            << ReadFile(Path("fz.csv"));
    }
}

// Files the import refuses, with the place of the fault; nothing is written.
TEST_F(XliffTest, ImportRefusesBadFilesWithTheirPlace) {
    WriteFile(Path("src.csv"), TrackedSource());
    WriteFile(Path("secret.txt"), std::string("TOP-SECRET"));
    const std::string good = Export(Path("src.csv"), kVersions[0], "good.xlf");
    auto edit = [&](const std::string &from, const std::string &to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    // The export of another catalog, by the same tool.
    WriteFile(Path("other.csv"), Crlf("id,aux,English,Deutsch\n1,0,Cancel,Abbrechen\n5,0,Retry,Wiederholen\n"
                                      "6,0,Ignore,Ignorieren\n"));
    const std::string other = Export(Path("other.csv"), kVersions[0], "other.xlf");
    // The line of the first `needle` in the good file.
    auto lineOf = [&](const std::string &needle) {
        const size_t at = good.find(needle);
        EXPECT_NE(at, std::string::npos) << needle;
        return static_cast<size_t>(std::count(good.begin(), good.begin() + static_cast<long>(at), '\n')) + 1;
    };
    const size_t unit5Line = lineOf("<unit id=\"5\""), unit6Line = lineOf("<unit id=\"6\"");
    const std::string head = good.substr(0, good.find("<xliff"));
    std::string withEntity = good.substr(good.find("<xliff"));
    withEntity.replace(withEntity.find("Reconnect</source>"), 9, "&s;");
    withEntity = head + "<!DOCTYPE xliff [<!ENTITY s SYSTEM \"file://" + Path("secret.txt") + "\">]>\n" + withEntity;
    struct Row {
        const char *name;
        std::string xliff;
        size_t line;  // 0: the file as a whole
        std::string phrase;
    };
    const Row rows[] = {
        {"mismatched end tag, line and column", "<?xml version=\"1.0\"?>\n<xliff>\n  <file>\n  </fil>\n</xliff>\n", 4,
         "not well-formed XML at column 9"},
        {"attribute twice", "<?xml version=\"1.0\"?>\n<xliff a=\"1\" a=\"2\"/>\n", 2, "not well-formed XML at column"},
        {"undeclared entity", edit("Menu item", "&nbsp;Menu item"), lineOf("Menu item"),
         "not well-formed XML at column"},
        {"control character", edit("Menu item", "&#1;Menu item"), lineOf("Menu item"), "not well-formed XML at column"},
        {"no XLIFF", "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"/>\n", 2,
         "not an XLIFF 2.0 or 1.2 file: the root element is <html> in http://www.w3.org/1999/xhtml"},
        {"two language pairs", edit("</file>", "</file><file id=\"f2\"><unit id=\"1\"><segment><source>x</source>"
                                               "</segment></unit></file>"),
         2, "holds 2 <file> elements"},
        {"another catalog", other, 0, "not a translation of " + Path("src.csv")},
        {"a text twice", edit("<unit id=\"6\"", "<unit id=\"5\""), unit6Line,
         "text 5 appears twice: on line " + std::to_string(unit5Line) + " and on line " + std::to_string(unit6Line)},
        {"code without data", edit("dataRef=\"d1\" equiv=\"%(count)d\"", "dataRef=\"d9\" equiv=\"%(count)d\""), 0,
         "refers to data \"d9\""},
        {"unknown inline element", edit("Reconnect</source>", "Re<bold>connect</bold></source>"), 0,
         "element <bold> inside <source>"},
        {"element of another namespace", edit("Reconnect</source>", "Re<b xmlns=\"urn:x\">connect</b></source>"),
         0, "element <b> of another namespace"},
        {"external entity", withEntity, 0, "entity reference &s;"},
        {"code point of a surrogate", edit("Reconnect</source>", "Reconnect<cp hex=\"D800\"/></source>"), 0,
         "<cp hex=\"D800\"> is no Unicode character"},
        {"code point not in hexadecimal", edit("Reconnect</source>", "Reconnect<cp hex=\"+41\"/></source>"), 0,
         "<cp hex=\"+41\"> is no Unicode character"},
        {"no position", edit("<note category=\"X-MLG-Position\">1</note>", ""), 0, "no X-MLG-Position note"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        WriteFile(Path("bad.xlf"), r.xliff);
        Result res = Run({"xliff-import", Path("bad.xlf"), "--into", Path("src.csv"), "-o", Path("o.csv")});
        EXPECT_EQ(res.status, 2);
        const std::string where = Path("bad.xlf") + (r.line ? ":" + std::to_string(r.line) : std::string()) + ": error: ";
        if (r.line || r.phrase.find("not a translation") != std::string::npos)
            EXPECT_EQ(res.err.rfind(where, 0), 0u) << res.err;
        else
            EXPECT_EQ(res.err.rfind(Path("bad.xlf") + ":", 0), 0u) << res.err;
        EXPECT_NE(res.err.find(r.phrase), std::string::npos) << res.err;
        EXPECT_EQ(res.err.find("TOP-SECRET"), std::string::npos);
        EXPECT_FALSE(qvrtest::FileExists(Path("o.csv")));
    }
}

// Texts XML cannot hold: 2.0 carries control characters as <cp/>; 1.2
// leaves such texts out with a warning, and both leave out unpaired
// surrogates. What is left out stays as it was in the file imported into.
TEST_F(XliffTest, CharactersXmlCannotHold) {
    const std::vector<MlgBlock> blocks = {
        {{{0, 1, std::u16string(u"nul\0bell\a esc\x1B end\uFFFF", 19)}, {0, 2, u"lone \xD800 surrogate"},
          {0, 3, u"plain"}}},
        {{{0, 1, std::u16string(u"NUL\0", 4)}, {0, 2, u"x"}, {0, 3, u"schlicht"}}},
    };
    const std::string mlg = WriteMlgFile("c.mlg", mlgw::WriteMlg(blocks));
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        Result e = Run({"xliff-export", mlg, "--lang", "1", "--version", v.name, "-o", Path("c.xlf")});
        ASSERT_EQ(e.status, 0) << e.err;
        ExpectValid(Path("c.xlf"), v);
        EXPECT_NE(e.err.find("text 2 holds an unpaired surrogate"), std::string::npos) << e.err;
        const bool v2 = v.ns == kNs20;
        EXPECT_EQ(e.err.find("text 1 holds") == std::string::npos, v2) << e.err;
        Doc d(ReadFile(Path("c.xlf")), v.ns);
        if (v2) {
            std::vector<xmlNodePtr> cps = d.Find("//x:unit[@id='1']/x:segment/x:source/x:cp");
            ASSERT_EQ(cps.size(), 4u);
            EXPECT_EQ(Prop(cps[0], "hex"), "0000");
            EXPECT_EQ(Prop(cps[3], "hex"), "FFFF");
        }
        // Into a copy whose German texts were changed: what the file
        // carries comes back, the rest stays.
        std::vector<MlgBlock> changed = blocks;
        for (mlgw::MlgRecord &r : changed[1].records) r.text = u"changed";
        const std::string target = WriteMlgFile("t.mlg", mlgw::WriteMlg(changed));
        ASSERT_EQ(Run({"xliff-import", Path("c.xlf"), "--into", target}).status, 0);
        std::vector<MlgBlock> back = mlgw::ReadMlg(Bytes(ReadFile(target)));
        ASSERT_EQ(back[1].records.size(), 3u);
        EXPECT_EQ(back[1].records[0].text, v2 ? std::u16string(u"NUL\0", 4) : std::u16string(u"changed"));
        EXPECT_EQ(back[1].records[1].text, u"changed");
        EXPECT_EQ(back[1].records[2].text, u"schlicht");
    }
}

TEST_F(XliffTest, CommandsHaveHelpAndRefuseBadArguments) {
    for (const char *cmd : {"xliff-export", "xliff-import", "report"}) {
        SCOPED_TRACE(cmd);
        Result h = Run({cmd, "--help"});
        EXPECT_EQ(h.status, 0);
        EXPECT_NE(h.out.find("Usage:"), std::string::npos) << h.out;
        EXPECT_NE(Run({"--help"}).out.find(cmd), std::string::npos);
        Result bare = Run({cmd});
        EXPECT_EQ(bare.status, 2);
        EXPECT_EQ(bare.err.rfind("mlgtool: error: ", 0), 0u) << bare.err;
    }
    const std::string mlg = WriteMlgFile("e.mlg", mlgw::WriteMlg(EdgeBlocks()));
    EXPECT_EQ(Run({"xliff-export", mlg, "--lang", "1", "--version", "1.1"}).status, 2);
    Result far = Run({"xliff-export", mlg, "--lang", "5", "-o", Path("x.xlf")});
    EXPECT_EQ(far.status, 2);
    EXPECT_NE(far.err.find("no language position 5"), std::string::npos) << far.err;
    EXPECT_FALSE(qvrtest::FileExists(Path("x.xlf")));
}

}  // namespace

namespace {

// A plural text in both versions: 1.2 as gettext's plural group, which
// translate-toolkit's own reader (poxliff) takes as one unit with the
// language's forms in gettext's order; 2.0 as a group of a unit per form.
// Both validate, an edit in a CAT tool comes back into the form it was
// made in, and the source comes back byte for byte otherwise.
TEST_F(XliffTest, PluralTextsAreGroupsOfTheirForms) {
    WriteFile(Path("p.ini"), std::string("[main]\nNumberLangs=2\nDefaultLanguage=0\n"
                                         "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                                         "[Lang001]\nNAME=Arabic\nID=1025\nACP=1256\n"));
    const std::string source = Crlf("id,aux,key,plural,English,Arabic\n"
                                    "1,0,,,Files,ملفات\n"
                                    "40,0,files,one,%d file,ملف واحد\n"
                                    "41,0,,other,%d files,%d ملف\n"
                                    "42,0,,zero,,لا ملفات\n"
                                    "43,0,,two,,ملفان\n"
                                    "44,0,,few,,%d ملفات\n"
                                    "45,0,,many,,%d ملفًا\n");
    WriteFile(Path("p.csv"), source);
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        const std::string xliff = Export(Path("p.csv"), v, "p.xlf", {"--ini", Path("p.ini")});
        ExpectValid(Path("p.xlf"), v);
        if (v.ns != kNs20) {
            // translate-toolkit reads the group as one plural unit.
            const Result tt = qvrtest::RunProgram(
                "/usr/bin/python3",
                {"-c", "import sys\nfrom translate.storage import poxliff\n"
                       "f = poxliff.PoXliffFile.parsefile(open(sys.argv[1], 'rb'))\n"
                       "for u in f.units:\n"
                       "    if u.hasplural(): print('|'.join(str(s) for s in u.target.strings))\n",
                 Path("p.xlf")},
                capture_);
            EXPECT_EQ(tt.status, 0) << tt.err;
            // (Its reader drops the placeholders, which are inline codes.)
            EXPECT_EQ(tt.out, "لا ملفات|ملف واحد|ملفان| ملفات| ملفًا| ملف\n") << tt.out;
        }
        // A CAT tool's edit of the "two" form.
        std::string edited = xliff;
        const size_t at = edited.find("ملفان</target>");
        ASSERT_NE(at, std::string::npos) << xliff;
        edited.replace(at, std::string("ملفان").size(), "ملفّان");
        WriteFile(Path("edited.xlf"), edited);
        Result i = Run({"xliff-import", Path("edited.xlf"), "--into", Path("p.csv"), "--ini", Path("p.ini"), "-o",
                        Path("back.csv")});
        ASSERT_EQ(i.status, 0) << i.err;
        const std::string back = ReadFile(Path("back.csv"));
        EXPECT_NE(back.find("43,0,,two,,ملفّان,%d files\r\n"), std::string::npos) << back;
        if (v.ns != kNs20) {
            // A group of another tool's making, its ids no text numbers: its
            // forms go where its key says.
            std::string foreign = edited;
            for (const std::string &from : {std::string("id=\"40\""), std::string("id=\"40[")}) {
                const std::string to = from == "id=\"40\"" ? "id=\"po__4\"" : "id=\"po__4[";
                for (size_t at; (at = foreign.find(from)) != std::string::npos;) foreign.replace(at, from.size(), to);
            }
            WriteFile(Path("foreign.xlf"), foreign);
            Result f = Run({"xliff-import", Path("foreign.xlf"), "--into", Path("p.csv"), "--ini", Path("p.ini"), "-o",
                            Path("foreign.csv")});
            ASSERT_EQ(f.status, 0) << f.err;
            EXPECT_EQ(ReadFile(Path("foreign.csv")), back);
        }
        Result same = Run({"xliff-import", Path("p.xlf"), "--into", Path("p.csv"), "--ini", Path("p.ini"), "-o",
                           Path("same.csv")});
        ASSERT_EQ(same.status, 0) << same.err;
        Result track = Run({"track", Path("p.csv"), "--ini", Path("p.ini"), "-o", Path("tracked.csv")});
        ASSERT_EQ(track.status, 0) << track.err;
        EXPECT_EQ(ReadFile(Path("same.csv")), ReadFile(Path("tracked.csv")));
    }
}

}  // namespace
