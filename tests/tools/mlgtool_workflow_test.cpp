// The translators' workflow on a real-looking catalog: texts with contexts
// and notes, one English text under several numbers, placeholders of each
// format, plural forms carried as one number per form, a reference text
// changed since its translation; exports judged by gettext's own msgfmt and
// msgmerge; a migration from an existing gettext project; spreadsheet saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "mlgtool_run.h"
#include "test_support.h"

namespace {

using mlgtest::MlgtoolTest;
using mlgtest::Result;
using qvrtest::ReadFile;
using qvrtest::WriteFile;

std::string Crlf(const std::string &lf) {
    std::string out;
    for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string Replace(std::string s, const std::string &from, const std::string &to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

const char kIni[] = "[main]\nNumberLangs=5\nDefaultLanguage=0\n"
                    "[Lang000]\nNAME=English\nID=1033\nACP=1252\n"
                    "[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n"
                    "[Lang002]\nNAME=Français\nID=1036\nACP=1252\n"
                    "[Lang003]\nNAME=日本語\nID=1041\nACP=932\n"
                    "[Lang004]\nNAME=Русский\nID=1049\nACP=1251\n";

// The catalog, in the canonical form the tool writes. Deutsch and Français
// record what each translation was made from; 日本語 and Русский do not.
// Text 50 changed in English after its German translation ("file" became
// "files"); the French text 52 was kept as needing review.
std::string Catalog() {
    return Crlf(
        "id,aux,key,note,format,English,Deutsch,Deutsch:from,Français,Français:from,日本語,Русский\n"
        "1,0,,Menu: File,,&File,&Datei,&File,&Fichier,&File,ファイル(&F),&Файл\n"
        "10,0,,\"Full month name, in the date picker\",,May,Mai,May,mai,May,5月,май\n"
        "11,0,month.short.may,\"Abbreviated month name, at most three letters\",,May,Mai,May,mai,May,5月,мая\n"
        "20,0,,Menu item: opens a file,,Open,Öffnen,Open,Ouvrir,Open,開く,Открыть\n"
        "21,0,,State of a ticket: not closed yet,,Open,Offen,Open,Ouvert,Open,未解決,Открыт\n"
        "30,0,,,,File %s is %d bytes long,Datei %s ist %d Bytes lang,File %s is %d bytes long,"
        "Le fichier %s fait %d octets,File %s is %d bytes long,%2$d バイトのファイル %1$s,Файл %s: %d байт\n"
        "31,0,,,,%(count)d files in %(folder)s,%(count)d Dateien in %(folder)s,%(count)d files in %(folder)s,"
        "%(count)d fichiers dans %(folder)s,%(count)d files in %(folder)s,%(folder)s 内の %(count)d 個のファイル,"
        "%(count)d файлов в %(folder)s\n"
        "32,0,,,,Page {0} of {1},Seite {0} von {1},Page {0} of {1},Page {0} sur {1},Page {0} of {1},"
        "{1} ページ中 {0} ページ,Страница {0} из {1}\n"
        "33,0,,Date in the status bar,strftime,\"%b %d, %Y\",%d. %b %Y,\"%b %d, %Y\",%d %b %Y,\"%b %d, %Y\","
        "%Y年%m月%d日,%d.%m.%Y\n"
        "34,0,,,,Invalid %-encoding in the address,Ungültige %-Kodierung in der Adresse,"
        "Invalid %-encoding in the address,Encodage %- invalide dans l'adresse,Invalid %-encoding in the address,"
        "アドレスの %- エンコードが無効です,Неверная %-кодировка в адресе\n"
        "35,0,,,,Save &amp; close,Speichern &amp; schließen,Save &amp; close,Enregistrer &amp; fermer,"
        "Save &amp; close,保存して閉じる,Сохранить и закрыть\n"
        "40,0,,\"Number of files, singular form (n = 1)\",printf,%d file,%d Datei,%d file,%d fichier,%d file,"
        "%d 個のファイル,%d файл\n"
        "41,0,,\"Number of files, plural form (n ≠ 1)\",printf,%d files,%d Dateien,%d files,%d fichiers,%d files,"
        "%d 個のファイル,%d файлов\n"
        "50,0,,,,Delete the selected files?,Ausgewählte Datei löschen?,Delete the selected file?,"
        "Supprimer les fichiers sélectionnés ?,Delete the selected files?,選択したファイルを削除しますか?,"
        "Удалить выбранные файлы?\n"
        "51,0,,,,Check for updates,Nach Updates suchen,Check for updates,,,,\n"
        "52,0,,,,Reconnect,Neu verbinden,Reconnect,Reconnecter,\"\",再接続,Переподключить\n");
}

struct Counts {
    int translated = 0, fuzzy = 0, untranslated = 0;
    bool operator==(const Counts &o) const {
        return translated == o.translated && fuzzy == o.fuzzy && untranslated == o.untranslated;
    }
};

std::ostream &operator<<(std::ostream &os, const Counts &c) {
    return os << c.translated << " translated, " << c.fuzzy << " fuzzy, " << c.untranslated << " untranslated";
}

// What `msgfmt --statistics` says ("15 translated messages, 1 fuzzy
// translation, 1 untranslated message.").
Counts GettextCounts(const std::string &text) {
    Counts c;
    std::smatch m;
    auto number = [&](const char *what) {
        return std::regex_search(text, m, std::regex(std::string("([0-9]+) ") + what)) ? std::stoi(m[1]) : 0;
    };
    c.translated = number("translated message");
    c.fuzzy = number("fuzzy translation");
    c.untranslated = number("untranslated message");
    return c;
}

class WorkflowTest : public MlgtoolTest {
  protected:
    void SetUp() override {
        MlgtoolTest::SetUp();
        WriteFile(Path("app.ini"), std::string(kIni));
        WriteFile(Path("app.csv"), Catalog());
    }

    // Exports `position` of `source`, with the catalog's INI file unless
    // `withIni` is false.
    std::string Export(const std::string &source, int position, const std::string &po, bool withIni = true) {
        std::vector<std::string> args = {"po-export", source, "--lang", std::to_string(position), "-o", po};
        if (withIni) args.insert(args.end(), {"--ini", Path("app.ini")});
        Result r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFile(po);
    }
};

TEST_F(WorkflowTest, CheckAndStatsReportStaleAndMissingTextsAndNothingFalse) {
    Result c = Run({"check", Path("app.csv"), "--ini", Path("app.ini")});
    EXPECT_EQ(c.status, 1);
    // Every translation but two is right: no placeholder, accelerator or
    // blank finding for the positional, named, brace, strftime and '%-'
    // texts, nor for "&amp;".
    const std::string csv = Path("app.csv");
    const std::vector<std::string> lines = {
        csv + ":16: warning: text 51 is missing in position 2 (Français) (present in positions 0, 1) [missing-text]",
        csv + ":16: warning: text 51 is missing in position 3 (日本語) (present in positions 0, 1) [missing-text]",
        csv + ":16: warning: text 51 is missing in position 4 (Русский) (present in positions 0, 1) [missing-text]",
        csv + ":15: warning: text 50 of position 1 (Deutsch) was made from \"Delete the selected file?\"; the "
              "reference is now \"Delete the selected files?\" [stale-translation]",
        csv + ":17: warning: text 52 of position 2 (Français) was made from an earlier reference text; the "
              "reference is now \"Reconnect\" [stale-translation]",
        csv + ": by code: missing-text 3, stale-translation 2",
        csv + ": 0 errors, 5 warnings",
    };
    std::string expected;
    for (const std::string &l : lines) expected += l + "\n";
    EXPECT_EQ(c.out, expected);

    Result s = Run({"stats", Path("app.csv"), "--ini", Path("app.ini")});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.out, "position 0 (English): 16 texts, reference\n"
                     "position 1 (Deutsch): 16 texts, 0 missing, 1 stale, 93.8% translated\n"
                     "position 2 (Français): 15 texts, 1 missing, 1 stale, 87.5% translated\n"
                     "position 3 (日本語): 15 texts, 1 missing, 93.8% translated\n"
                     "position 4 (Русский): 15 texts, 1 missing, 93.8% translated\n");
}

TEST_F(WorkflowTest, ExportsCarryContextAndPassGettextsChecks) {
    const std::string po = Export(Path("app.csv"), 1, Path("de.po"));
    const char *fragments[] = {
        // The note as an extracted comment, the number as a reference; no
        // msgctxt where the English text needs none, the key where there is one.
        "#. Full month name, in the date picker\n#: id:10\nmsgid \"May\"\nmsgstr \"Mai\"\n",
        "#. Abbreviated month name, at most three letters\n#: id:11\nmsgctxt \"month.short.may\"\nmsgid \"May\"\n",
        // One English text under two numbers without keys: the number tells them apart.
        "#. Menu item: opens a file\n#: id:20\nmsgctxt \"20\"\nmsgid \"Open\"\nmsgstr \"Öffnen\"\n",
        "#: id:21\nmsgctxt \"21\"\nmsgid \"Open\"\nmsgstr \"Offen\"\n",
        // Format flags by the format of the text.
        "#: id:30\n#, c-format\nmsgid \"File %s is %d bytes long\"\n",
        "#: id:31\n#, python-format\nmsgid \"%(count)d files in %(folder)s\"\n",
        "#: id:32\n#, python-brace-format\nmsgid \"Page {0} of {1}\"\n",
        "#: id:33\n#, no-c-format\nmsgid \"%b %d, %Y\"\n",
        "#: id:34\n#, no-c-format\nmsgid \"Invalid %-encoding in the address\"\n",
        "#: id:35\nmsgid \"Save &amp; close\"\n",
        "#: id:40\n#, c-format\nmsgid \"%d file\"\nmsgstr \"%d Datei\"\n",
        // The stale translation: fuzzy, with the English it was made from.
        "#: id:50\n#, fuzzy\n#| msgid \"Delete the selected file?\"\nmsgid \"Delete the selected files?\"\n",
        "\"Language: de_DE\\n\"\n",
    };
    for (const char *f : fragments) EXPECT_NE(po.find(f), std::string::npos) << f << "\n" << po;
    EXPECT_EQ(po.find("#, c-format\nmsgid \"Save"), std::string::npos);

    // gettext's own judges: msgfmt -c accepts every export (the positional
    // Japanese and the '%-' texts included), and counts what stats counts.
    const std::vector<std::pair<int, Counts>> languages = {
        {1, {15, 1, 0}}, {2, {14, 1, 1}}, {3, {15, 0, 1}}, {4, {15, 0, 1}}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.first);
        const std::string file = Path("l" + std::to_string(l.first) + ".po");
        Export(Path("app.csv"), l.first, file);
        Result fmt = Gettext("msgfmt", {"-c", "--statistics", "-o", "/dev/null", file});
        EXPECT_EQ(fmt.status, 0) << fmt.err;
        EXPECT_EQ(GettextCounts(fmt.err), l.second) << fmt.err;
    }
    // Texts 52 (French) is stale without a known earlier text: fuzzy alone.
    EXPECT_NE(ReadFile(Path("l2.po")).find("#: id:52\n#, fuzzy\nmsgid \"Reconnect\"\nmsgstr \"Reconnecter\"\n"),
              std::string::npos);
}

TEST_F(WorkflowTest, RoundTripsThroughPoAndMsgmergeAreByteExact) {
    const std::string source = ReadFile(Path("app.csv"));
    for (int position : {1, 2}) {
        SCOPED_TRACE(position);
        const std::string po = Path("t.po"), merged = Path("merged.po");
        Export(Path("app.csv"), position, po);
        Result i = Run({"po-import", po, "--into", Path("app.csv"), "--ini", Path("app.ini"), "-o", Path("back.csv")});
        ASSERT_EQ(i.status, 0) << i.err;
        EXPECT_TRUE(ReadFile(Path("back.csv")) == source);
        // Through gettext's msgmerge (the PO file updated against itself,
        // as a translator's tool chain does): the same again.
        Result m = Gettext("msgmerge", {"--previous", "-q", "-o", merged, po, po});
        ASSERT_EQ(m.status, 0) << m.err;
        i = Run({"po-import", merged, "--into", Path("app.csv"), "--ini", Path("app.ini"), "-o", Path("back.csv")});
        ASSERT_EQ(i.status, 0) << i.err;
        EXPECT_TRUE(ReadFile(Path("back.csv")) == source);
        // Saved by an editor with Windows line ends: the same again.
        WriteFile(Path("crlf.po"), Crlf(ReadFile(po)));
        i = Run({"po-import", Path("crlf.po"), "--into", Path("app.csv"), "--ini", Path("app.ini"), "-o",
                 Path("back.csv")});
        ASSERT_EQ(i.status, 0) << i.err;
        EXPECT_EQ(i.err.find("matching no text"), std::string::npos) << i.err;
        EXPECT_TRUE(ReadFile(Path("back.csv")) == source);
    }
    // A language that did not record what its translations were made from
    // starts to: the import adds its column, with today's English.
    Export(Path("app.csv"), 3, Path("ja.po"));
    ASSERT_EQ(Run({"po-import", Path("ja.po"), "--into", Path("app.csv"), "-o", Path("ja.csv")}).status, 0);
    const std::string ja = ReadFile(Path("ja.csv"));
    EXPECT_EQ(ja.substr(0, ja.find('\r')),
              "id,aux,key,note,format,English,Deutsch,Deutsch:from,Français,Français:from,日本語,日本語:from,Русский");
    EXPECT_NE(ja.find("%2$d バイトのファイル %1$s,File %s is %d bytes long,Файл"), std::string::npos) << ja;
    EXPECT_NE(ja.find(",,,,\r\n52,"), std::string::npos) << ja;  // text 51: nothing in Japanese
    Export(Path("ja.csv"), 3, Path("ja2.po"));
    ASSERT_EQ(Run({"po-import", Path("ja2.po"), "--into", Path("ja.csv"), "-o", Path("ja2.csv")}).status, 0);
    EXPECT_TRUE(ReadFile(Path("ja2.csv")) == ja);
}

TEST_F(WorkflowTest, StaleTranslationsComeAndGoWithTheReferenceText) {
    // The translator fixes text 50 and clears the fuzzy mark.
    std::string po = Export(Path("app.csv"), 1, Path("de.po"));
    po = Replace(po, "#, fuzzy\n#| msgid \"Delete the selected file?\"\nmsgid \"Delete the selected files?\"\n"
                     "msgstr \"Ausgewählte Datei löschen?\"",
                 "msgid \"Delete the selected files?\"\nmsgstr \"Ausgewählte Dateien löschen?\"");
    WriteFile(Path("de.po"), po);
    Result i = Run({"po-import", Path("de.po"), "--into", Path("app.csv")});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_NE(i.err.find("de.po: position 1 (Deutsch): 16 of 16 entries taken (16 texts); 0 texts have no translation"),
              std::string::npos)
        << i.err;
    EXPECT_NE(ReadFile(Path("app.csv"))
                  .find("50,0,,,,Delete the selected files?,Ausgewählte Dateien löschen?,Delete the selected files?,"),
              std::string::npos);
    EXPECT_NE(Run({"stats", Path("app.csv"), "--ini", Path("app.ini")})
                  .out.find("position 1 (Deutsch): 16 texts, 0 missing, 0 stale, 100.0% translated\n"),
              std::string::npos);

    // The developer changes an English text: its translations turn stale.
    WriteFile(Path("app.csv"), Replace(ReadFile(Path("app.csv")), "in the date picker\",,May,", "in the date picker\",,May (month),"));
    Result c = Run({"check", Path("app.csv"), "--ini", Path("app.ini"), "--code", "stale-translation"});
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.out.find("text 10 of position 1 (Deutsch) was made from \"May\"; the reference is now \"May (month)\""),
              std::string::npos)
        << c.out;
    EXPECT_NE(c.out.find("text 10 of position 2 (Français) was made from \"May\""), std::string::npos) << c.out;
    EXPECT_NE(c.out.find(": 0 errors, 3 warnings (3 more not shown)"), std::string::npos) << c.out;
    po = Export(Path("app.csv"), 1, Path("de.po"));
    EXPECT_NE(po.find("#: id:10\n#, fuzzy\n#| msgid \"May\"\nmsgid \"May (month)\"\nmsgstr \"Mai\"\n"), std::string::npos)
        << po;
    // An older PO file that never saw the change is taken, but as stale.
    WriteFile(Path("old.po"), Replace(po, "#, fuzzy\n#| msgid \"May\"\nmsgid \"May (month)\"", "msgid \"May\""));
    ASSERT_EQ(Run({"po-import", Path("old.po"), "--into", Path("app.csv"), "-o", Path("old.csv")}).status, 0);
    EXPECT_NE(Run({"stats", Path("old.csv"), "--ini", Path("app.ini")}).out.find("(Deutsch): 16 texts, 0 missing, 1 stale"),
              std::string::npos);
}

// The PO file of an existing gettext project, as a translator made it:
// contexts, a fuzzy entry with the text it was made from, a plural entry,
// an obsolete one, and "utf8" as its charset.
std::string UpstreamPo(const std::string &charset) {
    return "# German translation of the Frobnicator.\n"
           "msgid \"\"\n"
           "msgstr \"\"\n"
           "\"Project-Id-Version: frobnicator 3.2\\n\"\n"
           "\"POT-Creation-Date: 2024-03-01 12:00+0100\\n\"\n"
           "\"PO-Revision-Date: 2024-03-05 09:30+0100\\n\"\n"
           "\"Last-Translator: A Translator <a@example.org>\\n\"\n"
           "\"Language-Team: German <de@example.org>\\n\"\n"
           "\"Language: de\\n\"\n"
           "\"MIME-Version: 1.0\\n\"\n"
           "\"Content-Type: text/plain; charset=" + charset + "\\n\"\n"
           "\"Content-Transfer-Encoding: 8bit\\n\"\n"
           "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
           "\n"
           "#: src/menu.c:12\n"              // line 15
           "msgid \"&File\"\n"
           "msgstr \"&Datei\"\n"
           "\n"
           "#. TRANSLATORS: the month, written out\n"
           "#: src/date.c:40\n"
           "msgctxt \"full month name\"\n"   // line 21
           "msgid \"May\"\n"
           "msgstr \"Mai\"\n"
           "\n"
           "#: src/date.c:52\n"
           "msgctxt \"abbreviated month name\"\n"
           "msgid \"May\"\n"
           "msgstr \"Mai\"\n"
           "\n"
           "#: src/menu.c:20\n"
           "msgctxt \"menu item\"\n"         // line 31
           "msgid \"Open\"\n"
           "msgstr \"Öffnen\"\n"
           "\n"
           "#: src/ticket.c:8\n"
           "msgctxt \"ticket state\"\n"      // line 36
           "msgid \"Open\"\n"
           "msgstr \"Offen\"\n"
           "\n"
           "#: src/file.c:77\n"
           "#, c-format\n"
           "msgid \"File %s is %d bytes long\"\n"
           "msgstr \"Datei %s ist %d Bytes lang\"\n"
           "\n"
           "#: src/file.c:90\n"
           "#, c-format\n"
           "msgid \"%d file\"\n"             // line 47
           "msgid_plural \"%d files\"\n"
           "msgstr[0] \"%d Datei\"\n"
           "msgstr[1] \"%d Dateien\"\n"
           "\n"
           "#: src/file.c:95\n"
           "#, fuzzy\n"
           "#| msgid \"Delete the selected file?\"\n"
           "msgid \"Delete the selected files?\"\n"
           "msgstr \"Ausgewählte Datei löschen?\"\n"
           "\n"
           "#: src/net.c:10\n"
           "msgid \"Reconnect\"\n"
           "msgstr \"\"\n"
           "\n"
           "#: src/about.c:3\n"
           "msgid \"About the Frobnicator\"\n" // line 63
           "msgstr \"Über den Frobnicator\"\n"
           "\n"
           "#~ msgid \"Old text\"\n"
           "#~ msgstr \"Alter Text\"\n";
}

// Our project's source, before any German: the English texts that the
// gettext project shares with it, and some it has not; the gettext contexts
// as keys, or in the context column, or not at all.
enum class Marks { None, Keys, Contexts };

std::string MigrationSource(Marks marks) {
    const bool any = marks != Marks::None;
    const std::string k10 = any ? "full month name" : "", k11 = any ? "abbreviated month name" : "",
                      k20 = any ? "menu item" : "", k21 = any ? "ticket state" : "";
    return Crlf(std::string(marks == Marks::Contexts ? "id,aux,context" : "id,aux,key") + ",English,Deutsch\n"
                "1,0,,&File,\n"
                "10,0," + k10 + ",May,\n"
                "11,0," + k11 + ",May,\n"
                "20,0," + k20 + ",Open,\n"
                "21,0," + k21 + ",Open,\n"
                "30,0,,File %s is %d bytes long,\n"
                "40,0,,%d file,\n"
                "41,0,,%d files,\n"
                "50,0,,Delete the selected files?,\n"
                "52,0,,Reconnect,\n"
                "60,0,,Quit,\n");
}

TEST_F(WorkflowTest, MigrationFromAGettextProjectMatchesByContextAndText) {
    WriteFile(Path("upstream.po"), UpstreamPo("utf8"));
    WriteFile(Path("src.csv"), MigrationSource(Marks::None));
    Result r = Run({"po-import", Path("upstream.po"), "--into", Path("src.csv"), "--lang", "1", "-o", Path("de.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string po = Path("upstream.po");
    // In file order; charset=utf8 is UTF-8: no word about it.
    const std::vector<std::string> lines = {
        // The entries of a context fill no text of another: the source's
        // texts have none, and nothing is guessed; nor does an entry with
        // plural forms fill a text that has none.
        po + ":47: warning: entry \"%d file\" has plural forms, but text 40 has none; left out (the source's plural "
             "column says which texts have plural forms)",
        po + ": position 1 (Deutsch): 3 of 10 entries taken (3 texts, 1 of them stale), 1 untranslated, 1 matching "
             "no text, 4 matching texts only in other contexts, 1 with plural forms; 8 texts have no translation; "
             "the format of 1 text declared from the file's flags",
    };
    std::string expected;
    for (const std::string &l : lines) expected += l + "\n";
    EXPECT_EQ(r.err, expected);
    // The fuzzy entry is kept as stale, with the English it was made from;
    // the c-format flag becomes the text's declared format.
    EXPECT_EQ(ReadFile(Path("de.csv")), Crlf("id,aux,key,format,English,Deutsch,Deutsch:from\n"
                                             "1,0,,,&File,&Datei,&File\n"
                                             "10,0,,,May,,\n"
                                             "11,0,,,May,,\n"
                                             "20,0,,,Open,,\n"
                                             "21,0,,,Open,,\n"
                                             "30,0,,printf,File %s is %d bytes long,Datei %s ist %d Bytes lang,"
                                             "File %s is %d bytes long\n"
                                             "40,0,,,%d file,,\n"
                                             "41,0,,,%d files,,\n"
                                             "50,0,,,Delete the selected files?,Ausgewählte Datei löschen?,"
                                             "Delete the selected file?\n"
                                             "52,0,,,Reconnect,,\n"
                                             "60,0,,,Quit,,\n"));
    // --verbose names what matched nothing.
    r = Run({"po-import", Path("upstream.po"), "--into", Path("src.csv"), "--lang", "1", "-o", Path("de.csv"),
             "--verbose"});
    EXPECT_NE(r.err.find(po + ":63: entry \"About the Frobnicator\" matches no text of " + Path("src.csv") + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(po + ":21: entry \"May\" (context \"full month name\") matches texts of " + Path("src.csv") +
                         " only in another context\n"),
              std::string::npos)
        << r.err;

    // With the contexts in the context column every English text finds its
    // entry, as with them as keys.
    WriteFile(Path("ctx.csv"), MigrationSource(Marks::Contexts));
    r = Run({"po-import", Path("upstream.po"), "--into", Path("ctx.csv"), "--lang", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(": position 1 (Deutsch): 7 of 10 entries taken (7 texts, 1 of them stale), 1 untranslated, "
                         "1 matching no text, 1 with plural forms; 4 texts have no translation; the format of 1 text declared "
                         "from the file's flags\n"),
              std::string::npos)
        << r.err;
    const std::string contexts = ReadFile(Path("ctx.csv"));
    EXPECT_NE(contexts.find("10,0,full month name,,May,Mai,May\r\n11,0,abbreviated month name,,May,Mai,May\r\n"
                            "20,0,menu item,,Open,\xC3\x96" "ffnen,Open\r\n21,0,ticket state,,Open,Offen,Open\r\n"),
              std::string::npos)
        << contexts;

    // With the contexts as keys every English text finds its entry.
    WriteFile(Path("keyed.csv"), MigrationSource(Marks::Keys));
    r = Run({"po-import", Path("upstream.po"), "--into", Path("keyed.csv"), "--lang", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(": position 1 (Deutsch): 7 of 10 entries taken (7 texts, 1 of them stale), 1 untranslated, "
                         "1 matching no text, 1 with plural forms; 4 texts have no translation; the format of 1 text declared "
                         "from the file's flags\n"),
              std::string::npos)
        << r.err;
    const std::string keyed = ReadFile(Path("keyed.csv"));
    EXPECT_NE(keyed.find("20,0,menu item,,Open,Öffnen,Open\r\n21,0,ticket state,,Open,Offen,Open\r\n"), std::string::npos)
        << keyed;
    // The stale one goes out again as fuzzy, with its earlier English.
    const std::string out = Export(Path("keyed.csv"), 1, Path("de.po"), false);
    EXPECT_NE(out.find("#, fuzzy\n#| msgid \"Delete the selected file?\"\nmsgid \"Delete the selected files?\"\n"),
              std::string::npos)
        << out;
}

TEST_F(WorkflowTest, MsgmergeCompendiumFillsAnExport) {
    // The reuse path: a new, empty German column filled by gettext from the
    // other project's translations, then taken back in.
    WriteFile(Path("compendium.po"), UpstreamPo("UTF-8"));
    WriteFile(Path("src.csv"), MigrationSource(Marks::Keys));
    Export(Path("src.csv"), 1, Path("empty.po"), false);
    Result m = Gettext("msgmerge", {"-q", "--compendium", Path("compendium.po"), "-o", Path("filled.po"),
                                    Path("empty.po"), Path("empty.po")});
    ASSERT_EQ(m.status, 0) << m.err;
    Result before = Gettext("msgfmt", {"--statistics", "-o", "/dev/null", Path("empty.po")});
    Result after = Gettext("msgfmt", {"-c", "--statistics", "-o", "/dev/null", Path("filled.po")});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(GettextCounts(before.err).translated, 0) << before.err;
    // &File, both "May", both "Open" (by their keys) and the text with
    // placeholders match exactly.
    EXPECT_GE(GettextCounts(after.err).translated, 6) << after.err;
    Result i = Run({"po-import", Path("filled.po"), "--into", Path("src.csv")});
    ASSERT_EQ(i.status, 0) << i.err;
    const std::string csv = ReadFile(Path("src.csv"));
    for (const char *row : {"1,0,,&File,&Datei,&File\r\n", "10,0,full month name,May,Mai,May\r\n",
                            "21,0,ticket state,Open,Offen,Open\r\n",
                            "30,0,,File %s is %d bytes long,Datei %s ist %d Bytes lang,File %s is %d bytes long\r\n"})
        EXPECT_NE(csv.find(row), std::string::npos) << row << csv;
}

TEST_F(WorkflowTest, AnMlgFileTakesNoFuzzyEntryAndSaysSo) {
    ASSERT_EQ(Run({"build", Path("app.csv"), "--ini", Path("app.ini"), "-o", Path("app.mlg")}).status, 0);
    // The translator changes the fuzzy entry but leaves it fuzzy.
    WriteFile(Path("de.po"), Replace(Export(Path("app.csv"), 1, Path("de.po")), "msgstr \"Ausgewählte Datei löschen?\"",
                                     "msgstr \"Ausgewählte Dateien löschen (ungeprüft)?\""));
    Result i = Run({"po-import", Path("de.po"), "--into", Path("app.mlg"), "-o", Path("back.mlg")});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_NE(i.err.find("15 of 16 entries taken (15 texts), 1 fuzzy left out;"), std::string::npos) << i.err;
    // The file has no way to mark it: it keeps what it had.
    EXPECT_TRUE(ReadFile(Path("back.mlg")) == ReadFile(Path("app.mlg")));
    i = Run({"po-import", Path("de.po"), "--into", Path("app.mlg"), "-o", Path("back.mlg"), "--use-fuzzy"});
    EXPECT_NE(i.err.find("16 of 16 entries taken (16 texts);"), std::string::npos) << i.err;
    EXPECT_EQ(Run({"get", Path("back.mlg"), "50", "--lang", "1"}).out, "Ausgewählte Dateien löschen (ungeprüft)?\n");
    // An entry made from an older English text (no msgmerge since) is
    // taken with a warning: the file cannot mark it stale.
    WriteFile(Path("old.po"), Replace(ReadFile(Path("de.po")), "msgid \"Reconnect\"\nmsgstr \"Neu verbinden\"",
                                      "msgid \"Connect again\"\nmsgstr \"Wieder verbinden\""));
    i = Run({"po-import", Path("old.po"), "--into", Path("app.mlg"), "-o", Path("back.mlg")});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_NE(i.err.find("old.po:" ), std::string::npos);
    EXPECT_NE(i.err.find(": warning: text 52: the reference text has changed since the export; taken as it is"),
              std::string::npos)
        << i.err;
}

TEST_F(WorkflowTest, SpreadsheetSavesAreNamedByTheirCause) {
    struct Row {
        const char *name;
        std::string bytes;
        const char *phrase;
    };
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("id\taux\tEnglish\r\n1\t0\tSize\r\n")) utf16 += std::string(1, c) + '\0';
    const Row rows[] = {
        {"semicolons (a spreadsheet in a locale with decimal commas)",
         "\xEF\xBB\xBFid;aux;English;Deutsch\r\n1;0;\"Open; close\";\"\xC3\x96" "ffnen; schlie\xC3\x9F" "en\"\r\n",
         ":1: error: the header row is separated by semicolons, not commas"},
        {"tabs", "id\taux\tEnglish\r\n1\t0\tSize\r\n", ":1: error: the header row is separated by tabs"},
        {"UTF-16 \"Unicode text\"", utf16, ": error: the file is UTF-16LE (it starts with the byte order mark FF FE)"},
        {"a Windows code page", "id,aux,English,Deutsch\r\n1,0,Size,Gr\xF6\xDF" "e\r\n",
         ":2: error: text 1 in column \"Deutsch\": invalid UTF-8 at byte 2 (the file seems to be in a Windows code "
         "page"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        WriteFile(Path("sheet.csv"), r.bytes);
        Result b = Run({"build", Path("sheet.csv"), "-o", Path("sheet.mlg")});
        EXPECT_EQ(b.status, 2);
        EXPECT_EQ(b.err.rfind(Path("sheet.csv") + r.phrase, 0), 0u) << b.err;
        EXPECT_FALSE(qvrtest::FileExists(Path("sheet.mlg")));
    }
    // Saved as "CSV UTF-8" (a byte order mark, CRLF) with the columns in
    // another order: with the INI file they go by name.
    WriteFile(Path("sheet.csv"), "\xEF\xBB\xBFid,aux,Deutsch,English\r\n1,0,Gr\xC3\xB6\xC3\x9F" "e,Size\r\n");
    WriteFile(Path("two.ini"), std::string("[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\n"
                                           "ID=1033\nACP=1252\n[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n"));
    Result b = Run({"build", Path("sheet.csv"), "--ini", Path("two.ini"), "-o", Path("sheet.mlg")});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(Run({"get", Path("sheet.mlg"), "1", "--lang", "1"}).out, "Gr\xC3\xB6\xC3\x9F" "e\n");
    // Without one they go by place, and the tool says which became which.
    b = Run({"build", Path("sheet.csv"), "-o", Path("sheet.mlg")});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.err, Path("sheet.csv") + ": without --ini the language columns go by their place: \"Deutsch\" is "
                                         "position 0, \"English\" is position 1\n");
}

TEST_F(WorkflowTest, CheckFiltersByCodeAndLanguageAndCountsEachCode) {
    // Many missing texts and a few findings that matter.
    std::string csv = "id,aux,English,Deutsch,Français\r\n1,0,%s of %d,%d von %s,%s sur %d\r\n"
                      "2,0,&Open,Öffnen,&Ouvrir\r\n";
    for (int n = 100; n < 140; ++n) csv += std::to_string(n) + ",0,Text " + std::to_string(n) + ",,\r\n";
    WriteFile(Path("many.csv"), csv);
    ASSERT_EQ(Run({"build", Path("many.csv"), "-o", Path("many.mlg")}).status, 0);
    struct Row {
        const char *name;
        std::vector<std::string> filter;
        int status;
        size_t shown;
        const char *summary;
    };
    const Row rows[] = {
        {"everything", {}, 1, 82, "by code: missing-text 80, accelerator-mismatch 1, placeholder-mismatch 1\n"},
        {"without missing texts", {"--skip", "missing-text"}, 1, 2,
         "by code: missing-text 80 (0 shown), accelerator-mismatch 1, placeholder-mismatch 1\n"},
        {"one code", {"--code", "placeholder-mismatch"}, 1, 1,
         "by code: missing-text 80 (0 shown), accelerator-mismatch 1 (0 shown), placeholder-mismatch 1\n"},
        {"two codes in one option", {"--code", "placeholder-mismatch,accelerator-mismatch"}, 1, 2,
         "by code: missing-text 80 (0 shown), accelerator-mismatch 1, placeholder-mismatch 1\n"},
        {"one language", {"--lang", "2", "--skip", "missing-text"}, 0, 0,
         "by code: missing-text 80 (0 shown), accelerator-mismatch 1 (0 shown), placeholder-mismatch 1 (0 shown)\n"},
    };
    for (const std::string &file : {Path("many.mlg"), Path("many.csv")}) {
        for (const Row &r : rows) {
            SCOPED_TRACE(file + ": " + r.name);
            std::vector<std::string> args = {"check", file};
            args.insert(args.end(), r.filter.begin(), r.filter.end());
            Result text = Run(args);
            EXPECT_EQ(text.status, r.status);
            EXPECT_NE(text.out.find(file + ": " + r.summary), std::string::npos) << text.out;
            args.insert(args.end(), {"--format", "json"});
            Result json = Run(args);
            EXPECT_EQ(json.status, r.status);
            ASSERT_TRUE(nlohmann::json::accept(json.out)) << json.out;
            const nlohmann::ordered_json j = nlohmann::ordered_json::parse(json.out);
            // The same shape as ever: five members, the findings shown.
            std::vector<std::string> keys;
            for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
            EXPECT_EQ(keys, (std::vector<std::string>{"file", "size", "errors", "warnings", "diagnostics"}));
            EXPECT_EQ(j["diagnostics"].size(), r.shown);
            EXPECT_EQ(j["warnings"], r.shown);
        }
    }
    // Errors are shown whatever the filter: a broken file never passes.
    std::string cut = ReadFile(Path("many.mlg"));
    cut.resize(cut.size() - 3);
    WriteFile(Path("cut.mlg"), cut);
    Result c = Run({"check", Path("cut.mlg"), "--code", "placeholder-mismatch", "--lang", "1"});
    EXPECT_EQ(c.status, 2);
    EXPECT_NE(c.out.find("[text-past-end]"), std::string::npos) << c.out;
}

TEST_F(WorkflowTest, TrackStartsRecordsAndAcceptsAReferenceChange) {
    // The Japanese and Russian translations were made before anything was
    // recorded: track records today's English for them, and nothing else.
    Result t = Run({"track", Path("app.csv"), "--ini", Path("app.ini"), "-o", Path("t.csv")});
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.err, Path("app.csv") + ": 30 translations recorded as made from today's reference, 0 stale ones "
                                       "accepted as current\n");
    const std::string tracked = ReadFile(Path("t.csv"));
    EXPECT_EQ(tracked.substr(0, tracked.find('\r')),
              "id,aux,key,note,format,English,Deutsch,Deutsch:from,Français,Français:from,日本語,日本語:from,Русский,"
              "Русский:from");
    EXPECT_NE(tracked.find("Supprimer les fichiers sélectionnés ?,Delete the selected files?,選択したファイルを削除しますか?,"
                           "Delete the selected files?,Удалить выбранные файлы?,Delete the selected files?\r\n"),
              std::string::npos)
        << tracked;
    // A typo fixed in English makes every translation of it stale ...
    WriteFile(Path("t.csv"), Replace(tracked, "35,0,,,,Save &amp; close,", "35,0,,,,Save &amp; Close,"));
    Result c = Run({"check", Path("t.csv"), "--ini", Path("app.ini"), "--code", "stale-translation"});
    EXPECT_NE(c.out.find("by code: stale-translation 6, missing-text 3 (0 shown)\n"), std::string::npos) << c.out;
    // ... until it is accepted as needing no new translation.
    t = Run({"track", Path("t.csv"), "--ini", Path("app.ini"), "--accept", "35"});
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.err.find(": 0 translations recorded as made from today's reference, 4 stale ones accepted"),
              std::string::npos)
        << t.err;
    c = Run({"check", Path("t.csv"), "--ini", Path("app.ini"), "--code", "stale-translation"});
    EXPECT_NE(c.out.find("by code: missing-text 3 (0 shown), stale-translation 2\n"), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("text 35"), std::string::npos) << c.out;
    // Position 0 is the reference: it tracks nothing.
    EXPECT_EQ(Run({"track", Path("t.csv"), "--lang", "0"}).status, 2);
    Result far = Run({"track", Path("t.csv"), "--lang", "9"});
    EXPECT_EQ(far.status, 2);
    EXPECT_NE(far.err.find("position 9 is no translated language"), std::string::npos) << far.err;
}

TEST_F(WorkflowTest, ThePoFileOfAnotherCatalogIsRefusedWhole) {
    // Another product of the same house: its numbers are the catalog's, its
    // texts mostly not.
    WriteFile(Path("other.csv"), Crlf("id,aux,English,Deutsch\n1,0,&Edit,&Bearbeiten\n10,0,Cut,Ausschneiden\n"
                                      "11,0,Copy,Kopieren\n20,0,Open,\xC3\x96" "ffnen\n30,0,Paste,Einf\xC3\xBCgen\n"
                                      "50,0,Undo,R\xC3\xBC" "ckg\xC3\xA4ngig\n"));
    Export(Path("other.csv"), 1, Path("other.po"), false);
    const std::string before = ReadFile(Path("app.csv"));
    Result r = Run({"po-import", Path("other.po"), "--into", Path("app.csv"), "--ini", Path("app.ini")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, Path("other.po") + ": error: not a translation of " + Path("app.csv") + ": only 1 of 6 entries "
                     "carry the reference text of the text they name (is it the file of another catalog?); nothing "
                     "was changed\n");
    EXPECT_TRUE(ReadFile(Path("app.csv")) == before);
    // Matched by its English instead, it fits one text in six, and it is the
    // file of another project: refused too, unless forced.
    r = Run({"po-import", Path("other.po"), "--into", Path("app.csv"), "--ini", Path("app.ini"), "--match", "source",
             "-o", Path("fit.csv")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, Path("other.po") + ": error: only 1 of 6 entries match a text of " + Path("app.csv") + ", and "
                     "the file is of project \"other\": is it the file of another catalog? (--force takes it all the "
                     "same); nothing was changed\n");
    EXPECT_FALSE(qvrtest::FileExists(Path("fit.csv")));
    // Forced, it brings what fits and says so.
    r = Run({"po-import", Path("other.po"), "--into", Path("app.csv"), "--ini", Path("app.ini"), "--match", "source",
             "-o", Path("fit.csv"), "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    // "Open" fits texts 20 and 21, which the catalog translates apart: that
    // is no choice to make by the English alone.
    EXPECT_NE(r.err.find(Path("other.po") + ":27: warning: entry \"Open\" fits texts 20 and 21, which are "
                         "translated differently already; left out"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("0 of 6 entries taken (0 texts), 1 ambiguous, 5 matching no text;"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadFile(Path("fit.csv")) == before);
}

}  // namespace
