// Translation exchange: how the units of a file that comes back are matched
// and taken (exchange.h), and PO files through libgettextpo.
#include <gtest/gtest.h>

#include "exchange.h"
#include "plural_texts.h"
#include "mlg_text.h"
#include "mlgtool_parts.h"
#include "po_io.h"
#include "xliff_io.h"
#include "test_support.h"
#include "text_table.h"

using namespace mlgtool;
using namespace mlgparts;

namespace {

// A unit for the table of import cases: "ctxt|source|target" with flags.
IncomingUnit Unit(size_t line, const std::string &source, const std::string &target,
                  std::optional<std::string> context = std::nullopt) {
    // Number, fuzzy, plural and previousSource keep their defaults, and the tests set them through
    // small lambdas. A context of nullopt means that the entry has none, which is not the same as
    // an empty context.
    IncomingUnit u;
    u.line = line;
    u.context = std::move(context);
    u.source = source;
    u.target = target;
    return u;
}

TEST(Exchange, ImportMatchesByNumberKeyAndText) {
    // Texts 1 and 2 share the English "May" and differ by the key of 2, while 3 and 4 share "Open"
    // with nothing to tell them apart. Text 6 is the only one translated beforehand, and it has no
    // record of the English it was made from.
    const std::string source = "id,aux,key,0,1\n1,0,,May,\n2,0,month.short,May,\n3,0,,Open,\n4,0,,Open,\n"
                               "5,0,,Quit,\n6,0,,Save,Sichern\n";
    auto fuzzy = [](IncomingUnit u, std::optional<std::string> previous) {
        u.fuzzy = true;
        u.previousSource = std::move(previous);
        return u;
    };
    auto numbered = [](IncomingUnit u, uint16_t n) {
        u.number = n;
        return u;
    };
    auto plural = [](IncomingUnit u) {
        u.plural = true;
        return u;
    };
    struct Row {
        const char *name;
        std::vector<IncomingUnit> units;
        // keepStates records in madeFrom which English a translation was made from. useFuzzy takes
        // a fuzzy entry as if it were finished.
        bool keepStates, useFuzzy;
        std::string result;  // rows 1..6 of the source afterwards: "number:text:madeFrom" ('-' for none)
        std::string report;  // DescribeImport
    };
    // A key serves as the entry's context: the "month.short" entry takes text 2, and the entry
    // without a context takes text 1. For a stale entry, madeFrom holds the earlier English, such
    // as Exit for text 5. Where the fuzzy entry gives Save as its earlier text and Save is also
    // the current one, an empty text is recorded instead, because recording Save would make the
    // translation look up to date.
    const Row rows[] = {
        {"a key, then the text left", {Unit(10, "May", "Mai.", "month.short"), Unit(11, "May", "Mai")}, true, false,
         "1:Mai:May 2:Mai.:May 3:- 4:- 5:- 6:Sichern:-",
         "2 of 2 entries taken (2 texts); 3 texts have no translation"},
        {"one entry, two texts of its English", {Unit(10, "Open", "Offen")}, true, false,
         "1:- 2:- 3:Offen:Open 4:Offen:Open 5:- 6:Sichern:-",
         "1 of 1 entry taken (2 texts); 3 texts have no translation"},
        {"two entries that differ for two texts", {Unit(10, "Open", "Offen"), Unit(11, "Open", "\xC3\x96" "ffnen")},
         true, false, "1:- 2:- 3:- 4:- 5:- 6:Sichern:-",
         "0 of 2 entries taken (0 texts), 2 ambiguous; 5 texts have no translation"},
        {"two entries that agree", {Unit(10, "Open", "Offen"), Unit(11, "Open", "Offen")}, true, false,
         "1:- 2:- 3:Offen:Open 4:Offen:Open 5:- 6:Sichern:-",
         "2 of 2 entries taken (2 texts); 3 texts have no translation"},
        // A context the source does not give its texts is another context.
        {"entries of other contexts fill nothing", {Unit(10, "Open", "Offen", "state"), Unit(11, "Quit", "Ende")},
         true, false, "1:- 2:- 3:- 4:- 5:Ende:Quit 6:Sichern:-",
         "1 of 2 entries taken (1 text), 1 matching texts only in other contexts; 4 texts have no translation"},
        {"a finished entry before a fuzzy one", {fuzzy(Unit(10, "Quit", "Ende?"), std::nullopt), Unit(11, "Quit", "Beenden")},
         true, false, "1:- 2:- 3:- 4:- 5:Beenden:Quit 6:Sichern:-",
         "1 of 2 entries taken (1 text); 4 texts have no translation"},
        {"fuzzy kept stale, with and without its earlier text",
         {fuzzy(Unit(10, "Quit", "Beenden"), std::string("Exit")), fuzzy(Unit(11, "Save", "Speichern"), std::string("Save"))},
         true, false, "1:- 2:- 3:- 4:- 5:Beenden:Exit 6:Speichern:",
         "2 of 2 entries taken (2 texts, 2 of them stale); 4 texts have no translation"},
        {"fuzzy taken as finished", {fuzzy(Unit(10, "Quit", "Beenden"), std::string("Exit"))}, true, true,
         "1:- 2:- 3:- 4:- 5:Beenden:Quit 6:Sichern:-", "1 of 1 entry taken (1 text); 4 texts have no translation"},
        {"no states: fuzzy left out, records dropped", {fuzzy(Unit(10, "Quit", "Beenden"), std::nullopt), Unit(11, "Save", "Speichern")},
         false, false, "1:- 2:- 3:- 4:- 5:- 6:Speichern:-",
         "1 of 2 entries taken (1 text), 1 fuzzy left out; 5 texts have no translation"},
        {"a number before its text", {numbered(Unit(10, "Quit", "Beenden"), 5), numbered(Unit(11, "May", "Mai"), 1)}, true,
         false, "1:Mai:May 2:- 3:- 4:- 5:Beenden:Quit 6:Sichern:-",
         "2 of 2 entries taken (2 texts); 3 texts have no translation"},
        {"made from an older English text", {numbered(Unit(10, "Exit", "Beenden"), 5), numbered(Unit(11, "May", "Mai"), 1)},
         true, false, "1:Mai:May 2:- 3:- 4:- 5:Beenden:Exit 6:Sichern:-",
         "2 of 2 entries taken (2 texts, 1 of them stale); 3 texts have no translation"},
        {"untranslated, unmatched and plural",
         {Unit(10, "Quit", ""), Unit(11, "Help", "Hilfe"), plural(Unit(12, "%d file", "")), Unit(13, "Save", "Speichern")}, true,
         false, "1:- 2:- 3:- 4:- 5:- 6:Speichern:Save",
         "1 of 4 entries taken (1 text), 1 untranslated, 1 matching no text, 1 with plural forms; 5 texts have no "
         "translation"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // ImportUnits changes the table, so every row starts from a freshly read one.
        TextTable t = ReadCsvSource(source, "s.csv", nullptr);
        ImportSettings settings;
        // Position 0 holds the reference texts, and 1 is the language being filled.
        settings.position = 1;
        settings.keepStates = r.keepStates;
        settings.useFuzzy = r.useFuzzy;
        Collected c;
        const ImportReport report = ImportUnits(t, r.units, settings, "in.po", c.diagnostics);
        std::string result;
        // Goes by number and not over the stored texts, so that untranslated ones appear in the
        // result too.
        for (uint16_t n = 1; n <= 6; ++n) {
            auto text = t.languages[1].texts.find(n);
            auto from = t.languages[1].madeFrom.find(n);
            // Three outcomes have to stay distinct: "3:-" is no translation, "6:Sichern:-" a
            // translation without a record, and "6:Speichern:" one whose record is the empty text.
            // The missing text is tested first, since the record is shown only beside a
            // translation.
            result += (n > 1 ? " " : "") + std::to_string(n) + ":" +
                      (text == t.languages[1].texts.end() ? "-" : mlgw::Utf16ToUtf8(text->second.text)) +
                      (text == t.languages[1].texts.end() ? ""
                       : from == t.languages[1].madeFrom.end() ? ":-"
                                                               : ":" + mlgw::Utf16ToUtf8(from->second));
        }
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(DescribeImport(report), r.report);
    }
}

// Contexts many texts share: an entry fills the texts of its context and
// English, never those of the same English in another context.
TEST(Exchange, ContextAndEnglishMatchTogether) {
    // Here the context column may repeat a value, as "abbrev. month" does for texts 8 and 9, so a
    // context alone doesn't identify a text. Texts 10 and 11 differ only in that 10 has no context
    // and 11 has a quoted empty one.
    const std::string source = "id,aux,context,0,1\n3,0,menu,Open,\n4,0,state,Open,\n7,0,,Open,\n"
                               "8,0,abbrev. month,May,\n9,0,abbrev. month,Jun,\n10,0,,May,\n11,0,\"\",May,\n";
    TextTable t = ReadCsvSource(source, "s.csv", nullptr);
    ImportSettings settings;
    settings.position = 1;
    Collected c;
    // "Auf" has no context and so goes to text 7 alone, not to the "Open" of menu or state. "Mai."
    // has the empty context and goes to 11, which leaves 10 as the one text without a translation.
    // The "full month" entry finds its English only under "abbrev. month" and is the one not
    // taken.
    const std::vector<IncomingUnit> units = {
        Unit(2, "Open", "Offen", "state"),   Unit(5, "Open", "\xC3\x96" "ffnen", "menu"),
        Unit(8, "Open", "Auf"),              Unit(11, "May", "Mai", "abbrev. month"),
        Unit(14, "Jun", "Jun.", "abbrev. month"), Unit(17, "Jun", "Juni", "full month"),
        Unit(20, "May", "Mai.", ""),
    };
    const ImportReport report = ImportUnits(t, units, settings, "in.po", c.diagnostics);
    std::string result;
    for (const auto &x : t.languages[1].texts)
        result += std::to_string(x.first) + ":" + mlgw::Utf16ToUtf8(x.second.text) + " ";
    // Text 10 is absent here because only texts that have a translation are stored for the
    // language.
    EXPECT_EQ(result, "3:\xC3\x96" "ffnen 4:Offen 7:Auf 8:Mai 9:Jun. 11:Mai. ");
    EXPECT_EQ(DescribeImport(report), "6 of 7 entries taken (6 texts), 1 matching texts only in other contexts; 1 "
                                      "text has no translation");
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(c.lines.empty()) << c.lines.front();
}

// A context-less entry fits both "Open" texts; whether it may fill both
// depends on what the language holds already.
TEST(Exchange, OneEntryFillsSeveralTextsOnlyWhereTheyAreNotKeptApart) {
    struct Row {
        const char *name;
        std::string translations;  // of texts 3 and 4 before
        std::string after;
        size_t ambiguous;
    };
    // Equal or missing translations show no wish to keep the two texts apart, so the entry fills
    // both, replacing "Auf" where it stands. Two different translations do show it: both then stay
    // as they were, and the entry counts as ambiguous.
    const Row rows[] = {
        {"both empty", ",", "Offen Offen", 0},
        {"one translated", "Auf,", "Offen Offen", 0},
        {"both alike", "Auf,Auf", "Offen Offen", 0},
        {"kept apart", "\xC3\x96" "ffnen,Offen", "\xC3\x96" "ffnen Offen", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The part before the comma is the translation of text 3 and the part after it that of
        // text 4, so "," leaves both empty.
        const size_t comma = r.translations.find(',');
        TextTable t = ReadCsvSource("id,aux,0,1\n3,0,Open," + r.translations.substr(0, comma) + "\n4,0,Open," +
                                        r.translations.substr(comma + 1) + "\n",
                                    "s.csv", nullptr);
        ImportSettings settings;
        settings.position = 1;
        Collected c;
        const ImportReport report = ImportUnits(t, {Unit(7, "Open", "Offen")}, settings, "in.po", c.diagnostics);
        EXPECT_EQ(mlgw::Utf16ToUtf8(t.languages[1].texts.at(3).text) + " " +
                      mlgw::Utf16ToUtf8(t.languages[1].texts.at(4).text),
                  r.after);
        EXPECT_EQ(report.ambiguous, r.ambiguous);
        // Each ambiguous entry gives one warning, and filling both texts gives none.
        EXPECT_EQ(c.lines.size(), r.ambiguous);
    }
}

TEST(Exchange, ImportRefusesWhatIsNoTranslationOfTheTable) {
    const std::string source = "id,aux,0,1\n1,0,One,\n2,0,Two,\n3,0,Three,\n";
    // Every entry gets the translation "x", as these cases depend only on numbers, English texts
    // and lines.
    auto numbered = [](uint16_t n, const std::string &sourceText, size_t line) {
        IncomingUnit u = Unit(line, sourceText, "x");
        u.number = n;
        return u;
    };
    auto plural = [](IncomingUnit u) {
        u.plural = true;
        return u;
    };
    struct Row {
        const char *name;
        std::vector<IncomingUnit> units;
        size_t line;
        const char *phrase;  // nullptr: taken
    };
    const Row rows[] = {
        {"a number twice", {numbered(1, "One", 5), numbered(1, "Two", 9)}, 9, "text 1 appears twice: on line 5 and on line 9"},
        {"most numbers carry other texts",
         {numbered(1, "Eins", 5), numbered(2, "Two", 9), numbered(3, "Drei", 13), plural(Unit(17, "%d", "x"))}, 0,
         "only 1 of 3 entries carry the reference text"},
        {"numbers the table lacks", {numbered(7, "One", 5), numbered(8, "Two", 9)}, 0, "only 0 of 2 entries"},
        {"half of them is enough", {numbered(1, "One", 5), numbered(2, "Zwei", 9)}, 0, nullptr},
        {"nothing matches", {Unit(5, "Uno", "Eins"), Unit(9, "Dos", "Zwei")}, 0, "no entry matches a text"},
        {"an empty file", {}, 0, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TextTable t = ReadCsvSource(source, "s.csv", nullptr);
        const TextTable before = t;
        ImportSettings settings;
        settings.position = 1;
        Collected c;
        auto import = [&] { ImportUnits(t, r.units, settings, "in.po", c.diagnostics); };
        if (!r.phrase) {
            EXPECT_NO_THROW(import()) << "refused";
            continue;
        }
        // The checks below make sense only once the expected error has come, so they depend on the
        // helper's result.
        if (ExpectToolError(import, "in.po", r.line, r.phrase)) {
            // The language was empty before the import, so any text found here would have been
            // written before the refusal. An import has to be taken whole or not at all.
            EXPECT_TRUE(t.languages[1].texts.empty());  // nothing changed
            EXPECT_TRUE(c.lines.empty()) << c.lines.front();  // the error alone: no warning before it
        }
    }
}

TEST(Po, EntryLinesFollowTheFile) {
    const std::string po = "# comment\n"
                           "msgid \"\"\n"                 // 2: the header
                           "msgstr \"x\"\n"
                           "\n"
                           "#. note\n"
                           "#| msgctxt \"old\"\n"
                           "#| msgid \"old\"\n"
                           "msgctxt \"c\"\n"              // 8
                           "msgid \"a\"\n"
                           "msgstr \"b\"\n"
                           "\n"
                           "msgid\t\"p\"\r\n"             // 12, after a tab, CRLF
                           "msgid_plural \"ps\"\r\n"
                           "msgstr[0] \"\"\r\n"
                           "\n"
                           "#~ msgctxt \"o\"\n"           // 16: obsolete
                           "#~ msgid \"o\"\n"
                           "#~ msgstr \"o\"\n"
                           "#~| msgid \"older\"\n"
                           "#~ msgid \"q\"\n"             // 20
                           "\"msgid inside a string\"\n";
    EXPECT_EQ(PoEntryLines(po), (std::vector<size_t>{2, 8, 12, 16, 20}));
}

// libgettextpo's fatal reports must not return; they end its call, not the
// program, and come back as a ToolError.
TEST(Po, AFatalReportBecomesAToolErrorAndTheNextCallWorks) {
    qvrtest::TempDir dir;
    // The PoFile takes over the handle that po_file_create returns. The same object is used for
    // both writes, so the second also shows that the failed one left it usable.
    PoFile file(po_file_create());
    Collected c;
    try {
        // The directory "missing/dir" does not exist, so libgettextpo can't create the file and
        // reports a fatal error.
        WritePoFile(file, dir.Path("missing/dir/x.po"), c.diagnostics);
        // Reached only if the call returns normally, which would mean that the failure went
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const ToolError &e) {
        EXPECT_NE(std::string(e.what()).find("missing/dir/x.po"), std::string::npos) << e.what();
    }
    WritePoFile(file, dir.Path("x.po"), c.diagnostics);
    EXPECT_TRUE(qvrtest::FileExists(dir.Path("x.po")));
    PoFile back = ReadPoFile(dir.Path("x.po"), c.diagnostics);
    EXPECT_NE(back.get(), nullptr);
    EXPECT_TRUE(c.lines.empty());
}

// gettext's plural expressions as gettext reads them (its grammar and
// precedence), and the map of a file's forms to CLDR's categories by the
// samples: gettext's own table agrees with CLDR for Russian and Arabic, and
// differs by design for French (whole millions) and Latvian; a differing
// file maps all the same and says where.
TEST(PoPlurals, ExpressionsEvaluateAsGettextsAndMapByTheSamples) {
    struct Eval {
        const char *expression;
        uint64_t n, form;
    };
    // "1 + 2 * 3 % 4" gives 3 because * and % have equal rank and group from the left: 6 % 4 is 2,
    // plus 1. In the row with || the && binds tighter, so 0 satisfies the right side. Arithmetic
    // is unsigned with 64 bits, so "n - 1" for 0 wraps round to the largest value. 111 ends in 1
    // but also in 11 and gets form 1, while 101 gets form 0.
    const Eval evals[] = {
        {"n != 1", 0, 1},       {"n != 1", 1, 0},           {"(n > 1)", 1, 0},
        {"n==1 ? 0 : n==2 ? 1 : 2", 2, 1},                  {"n==1 ? 0 : n==2 ? 1 : 2", 7, 2},
        {"1 + 2 * 3 % 4", 0, 3}, {"!n", 0, 1},               {"n%10==1 && n%100!=11 ? 0 : 1", 111, 1},
        {"n%10==1 && n%100!=11 ? 0 : 1", 101, 0},           {"n - 1", 0, UINT64_MAX},
        {"n>=2 && n<=4 || n == 0", 0, 1},                   {"((n))", 18446744073709551615ull, 18446744073709551615ull},
    };
    for (const Eval &e : evals) {
        std::string error;
        const std::unique_ptr<PluralExpression> x = PluralExpression::Parse(e.expression, error);
        ASSERT_TRUE(x) << e.expression << ": " << error;
        uint64_t form = 0;
        // Evaluate hands back the form through its second argument and uses its result to say
        // whether there is one, so success is asserted before the form is compared.
        ASSERT_TRUE(x->Evaluate(e.n, form));
        EXPECT_EQ(form, e.form) << e.expression << " for " << e.n;
    }
    // Among these are an operator C doesn't have, a variable other than n, an empty expression,
    // and a number too large for 64 bits. Each message must name a column, so that a translator
    // can find the place.
    for (const char *bad : {"n !=", "(n", "n ? 1", "n === 1", "m", "n 1", "", "99999999999999999999999"}) {
        std::string error;
        EXPECT_FALSE(PluralExpression::Parse(bad, error)) << bad;
        EXPECT_NE(error.find("column"), std::string::npos) << bad << ": " << error;
    }
    // Nesting and length within bounds, however a file tries.
    std::string error;
    // 601 characters are well within the length limit, so it is the depth that gets this refused.
    // A parser that calls itself for each parenthesis needs such a bound to keep its stack from
    // running out.
    EXPECT_FALSE(PluralExpression::Parse(std::string(300, '(') + "n" + std::string(300, ')'), error));
    EXPECT_NE(error.find("nests too deeply"), std::string::npos) << error;
    // A chain of additions has no parentheses, so this one, which grows to 5001 characters, tests
    // the limit on length.
    std::string chain = "n";
    while (chain.size() < 5000) chain += "+n";
    EXPECT_FALSE(PluralExpression::Parse(chain, error));
    EXPECT_NE(error.find("longer than 4096"), std::string::npos) << error;
    std::string choices;
    // Each choice sits in the else branch of the one before it, so 90 of them nest 90 deep, which
    // must still work. The 110 added below bring the depth to 200 at roughly 1200 characters, so
    // the refusal again comes from the depth and not from the length.
    for (int i = 0; i < 90; ++i) choices += "n==" + std::to_string(i) + "?" + std::to_string(i) + ":";
    EXPECT_TRUE(PluralExpression::Parse(choices + "90", error)) << error;
    for (int i = 90; i < 200; ++i) choices += "n?0:";
    EXPECT_FALSE(PluralExpression::Parse(choices + "1", error));
    EXPECT_NE(error.find("nests too deeply"), std::string::npos) << error;
    // Columns count from 1 within the expression, not within the whole header: in "n %% 2" the
    // first % is column 3 and can be an operator, and the second, at 4, can't begin an operand.
    ExpectToolError([] { ParsePoPluralForms("nplurals=2; plural=n %% 2;", "x.po", 7); }, "x.po", 7,
                    "the plural expression does not parse: unexpected '%' at column 4");
    ExpectToolError([] { ParsePoPluralForms("nplurals=0; plural=0;", "x.po", 7); }, "x.po", 7, "nplurals is not");
    ExpectToolError([] { ParsePoPluralForms("nplurals=2;", "x.po", 7); }, "x.po", 7, "no plural=");

    struct Map {
        const char *forms;
        uint32_t id;
        const char *taken;      // "one=0 few=1 ..." by slot order
        const char *differs;    // "" when the file agrees with CLDR
    };
    // French gives the same form to 2 and to 1000000, which CLDR calls other and many, so both
    // categories take msgstr[1]. In Latvian, CLDR's zero also covers counts such as 10 and 20,
    // which the file gives form 1. The category therefore takes form 1, and the count 0 with its
    // form 2 is named as the difference. Russian whole numbers never reach CLDR's other, so no
    // form is listed for it.
    const Map maps[] = {
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         1049, "one=0 few=1 many=2", ""},
        {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;", 1025,
         "one=1 other=5 zero=0 two=2 few=3 many=4", ""},
        {"nplurals=2; plural=(n > 1);", 1036, "one=0 other=1 many=1",
         "msgstr[1] stands for \"other\" (such as 2) and \"many\" (such as 1000000)"},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);", 1062, "one=0 other=1 zero=1",
         "count 0 (msgstr[2] here, CLDR's \"zero\")"},
        {"nplurals=1; plural=0;", 1041, "other=0", ""},
    };
    for (const Map &m : maps) {
        SCOPED_TRACE(m.forms);
        const PoPluralForms forms = ParsePoPluralForms(m.forms, "x.po", 3);
        // Works in two steps: the header is parsed first, and then its expression is evaluated for
        // sample counts of the language given by the ID.
        const PluralFormMap map = MapPluralForms(forms, m.id, "x.po", 3);
        std::string taken;
        // formOf lists the categories in slot order, one, other, zero, two, few, many, and leaves
        // out those without a form. That is why Arabic begins with "one=1 other=5 zero=0".
        for (const auto &f : map.formOf)
            taken += std::string(taken.empty() ? "" : " ") + qvr::PluralCategoryName(f.first) + "=" + std::to_string(f.second);
        EXPECT_EQ(taken, m.taken);
        if (!*m.differs) EXPECT_EQ(map.disagreement, "");
        else EXPECT_NE(map.disagreement.find(m.differs), std::string::npos) << map.disagreement;
    }
    // With plural=n the counts 0 and 1 give the valid forms 0 and 1, so 2 is the first count whose
    // form lies outside the range.
    ExpectToolError([] { MapPluralForms(ParsePoPluralForms("nplurals=2; plural=n;", "x.po", 3), 1031, "x.po", 3); },
                    "x.po", 3, "gives the count 2 form 2, but nplurals is 2");
    // The expression parses without error and fails only when evaluated for 0, so the mapping has
    // to check for it as well.
    ExpectToolError([] { MapPluralForms(ParsePoPluralForms("nplurals=2; plural=1/n;", "x.po", 3), 1031, "x.po", 3); },
                    "x.po", 3, "divides by zero for the count 0");
}

}  // namespace

namespace {

// The names files carry for a language come from the ID mapping of
// QVRlangW_plural.h (the one the plural rules are found by): PO's Language
// in gettext's spelling, XLIFF's in BCP 47.
TEST(LanguageNames, FromTheIdMappingInEachFilesSpelling) {
    struct Case {
        // PO joins the parts with an underscore and puts the script of a language with a region
        // behind an @, while XLIFF puts the script between language and region. An ID that names
        // no language gives an empty string for PO and "und", the BCP 47 tag for an undetermined
        // language, for XLIFF.
        int32_t id;
        const char *po, *xliff;
    } cases[] = {
        {1031, "de_DE", "de-DE"},        {7, "de", "de"},          {2070, "pt_PT", "pt-PT"},
        {0x241A, "sr_RS@latin", "sr-Latn-RS"}, {0x281A, "sr_RS@cyrillic", "sr-Cyrl-RS"}, {0x7C04, "zh_Hant", "zh-Hant"},
        {1106, "cy_GB", "cy-GB"},        {2108, "ga_IE", "ga-IE"}, {0x10407, "de_DE", "de-DE"},
        {0, "", "und"},                  {0x0400, "", "und"},      {-1, "", "und"},
    };
    // 0x10407 has the low 16 bits 0x0407, which is 1031, and must give the same names as that ID,
    // so the higher bits don't count. The ID 7 has no region, and neither do its names.
    for (const Case &c : cases) {
        EXPECT_EQ(LocaleForLanguageId(c.id), c.po) << c.id;
        EXPECT_EQ(LanguageTagForId(c.id), c.xliff) << c.id;
    }
}

}  // namespace
