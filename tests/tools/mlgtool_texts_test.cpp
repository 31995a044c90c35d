// What check and pseudo read in a text: code pages, placeholders by format,
// accelerators and blanks, pseudo texts; where a translation stands.
#include <gtest/gtest.h>

#include <algorithm>

#include "codepage.h"
#include "mlg_text.h"
#include "mlgtool_parts.h"
#include "placeholders.h"
#include "pseudo_text.h"
#include "test_support.h"
#include "text_marks.h"
#include "text_table.h"
#include "translation_state.h"

using namespace mlgtool;
using namespace mlgparts;

namespace {

// The code pages check knows are those the library converts: the reference
// system's table pages (OEM, Mac, KOI8, EUC, Johab and EBCDIC ones too), the
// pages made by code, GB18030 and the pseudo numbers; nothing else.
TEST(CodePages, KnownAreThoseTheLibraryConverts) {
    // 54936 has to stay in this list: the erase further down hands the result of std::find
    // straight to erase, which must not be given end().
    std::vector<int32_t> known = {0,   1,   2,   3,   37,  42,  437, 500, 850, 852, 855,   857,   860,   861,  862,
                                  863, 864, 865, 866, 869, 874, 932, 936, 949, 950, 1026,  1361,  10000, 10001,
                                  20127, 20866, 20932, 20949, 21866, 28591, 28599, 28603, 28605, 54936, 65000, 65001};
    // Both ends count, so this adds nine pages, 1250 through 1258.
    for (int32_t cp = 1250; cp <= 1258; ++cp) known.push_back(cp);
    // mlgtool.exe asks the system, as the DLL converts there: Wine converts
    // nothing in GB18030, which Windows and the tables have.
    if (qvrtest::kWindowsProgram) known.erase(std::find(known.begin(), known.end(), 54936));
    for (int32_t cp : known) EXPECT_TRUE(IsKnownCodePage(cp)) << cp;
    // Several of these sit right beside a known page (4 after 3, 28602 and 28604 around 28603,
    // 65002 after 65001), so a lookup that accepted ranges instead of exact numbers would fail
    // here.
    for (int32_t cp : {-1, 4, 1200, 1201, 12345, 28600, 28602, 28604, 28606, 50220, 51949, 65002})
        EXPECT_FALSE(IsKnownCodePage(cp)) << cp;
}

TEST(CodePages, RepresentabilityAndTheFirstLostCharacter) {
    struct Row {
        int32_t cp;
        std::u16string text;
        CodePageResult result;
        size_t bad;
    };
    // The text with a NUL inside is built with an explicit length of 3; from the bare literal the
    // string would end after "a" and the NUL would go untested. The plain "?" guards the opposite
    // mistake: a lost character turns into '?' in a narrow conversion, so a check that just looked
    // for '?' in the output would reject a text that really contains one. In 932 the emoji is lost
    // at position 0, so 0 is also a real answer and the result must be read first.
    const Row rows[] = {
        {1252, u"Gr\u00F6\u00DFe \u20AC", CodePageResult::Ok, 0},
        {1252, u"ab\u65E5", CodePageResult::Unrepresentable, 2},
        {932, u"\u65E5\u672C\u8A9E\uFF08&F\uFF09", CodePageResult::Ok, 0},
        {932, u"x\u00E4", CodePageResult::Unrepresentable, 1},
        {1251, u"\u0420\u0443\u0441\u00AB\u00BB", CodePageResult::Ok, 0},
        {20127, u"abc\u00E9", CodePageResult::Unrepresentable, 3},
        {65001, u"\U0001F600", CodePageResult::Ok, 0},
        {1252, std::u16string(u"a\0b", 3), CodePageResult::Ok, 0},
        {1252, u"", CodePageResult::Ok, 0},
        {4242, u"a", CodePageResult::Unknown, 0},
        // A best-fit substitute is a loss too: the narrow lookup gives "A".
        {1252, u"x\u0100", CodePageResult::Unrepresentable, 1},
        // 1258 has no precomposed "\u1EC7"; the lookup gives '?'.
        {1258, u"Vi\u1EC7t", CodePageResult::Unrepresentable, 2},
        {1258, u"Vi\u00EA\u0323t", CodePageResult::Ok, 0},
        {437, u"Gr\u00F6\u00DFe", CodePageResult::Ok, 0},
        {0, u"Gr\u00F6\u00DFe", CodePageResult::Ok, 0},
        {20866, u"\u041F\u0440\u0438", CodePageResult::Ok, 0},
        {1252, u"?", CodePageResult::Ok, 0},
        {1252, u"a\U0001F600", CodePageResult::Unrepresentable, 1},
        {932, u"\U0001F600", CodePageResult::Unrepresentable, 0},
        {65000, u"\u00E9+-\U0001F600", CodePageResult::Ok, 0},
        {42, u"\uF041\u0009", CodePageResult::Ok, 0},
        {42, u"\uF041A", CodePageResult::Unrepresentable, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.cp) + " " + mlgw::Utf16ToUtf8(r.text));
        // Reset for every row, so a position left by an earlier row cannot make a later one pass.
        size_t bad = 0;
        EXPECT_EQ(CheckCodePage(r.cp, r.text, &bad), r.result);
        // The position has a meaning just for Unrepresentable; what it holds after Ok or Unknown
        // is left open, and the zeros in those rows are fillers.
        if (r.result == CodePageResult::Unrepresentable) {
            EXPECT_EQ(bad, r.bad);
        }
    }
}

// "argument:type" of each placeholder in text order ("*" after a weak one),
// then "!" and the problem when there is one.
std::string ShowScan(const std::u16string &text, TextFormat format) {
    // Flattening the scan to one string lets a table row state the whole expected result, and lets
    // two texts be compared by their arguments whatever stands between them. "%s of %d" as Printf
    // becomes "1:s 2:d".
    const PlaceholderScan scan = FindPlaceholders(text, format);
    std::string s;
    // A placeholder whose type is empty still gets its colon, which is why brace and strftime rows
    // read "0:" or "Y:". Repeated arguments are kept, not merged.
    for (const Placeholder &p : scan.items)
        s += (s.empty() ? "" : " ") + p.argument + ":" + p.type + (p.weak ? "*" : "");
    // The problem is added to the items, not put in their place: "%s %1$s" still lists both
    // arguments before the "!".
    if (!scan.problem.empty()) s += " ! " + scan.problem;
    return s;
}

TEST(Placeholders, EachFormatFindsItsArguments) {
    struct Row {
        std::u16string text;
        TextFormat format;
        std::string found;
    };
    using F = TextFormat;
    // Types are reduced to kinds: i counts as d, x and o as u, e and G as f, while a length such
    // as ld or I64u stays part of the type. In the long printf row the four plain directives take
    // arguments 1 to 4, then "%*d" takes 5 for the width and 6 for the value, and "%.*s" takes 7
    // and 8. "%1$*2$d" lists its width, argument 2, first. Brace fields keep the name before any
    // '.', '!' or ':', so "{user.name!r:>10}" is "user", and "{}" counts from 0, where printf
    // counts from 1.
    const Row rows[] = {
        {u"%s of %d", F::Printf, "1:s 2:d"},
        // '*' takes an int argument before the value.
        {u"%-10.3f|%5ld|%lld|%I64u|%*d|%.*s", F::Printf, "1:f 2:ld 3:lld 4:I64u 5:d 6:d 7:d 8:s"},
        {u"%2$s %1$d", F::Printf, "2:s 1:d"},
        {u"%1$*2$d", F::Printf, "2:d 1:d"},
        {u"100%% sure, 50% off, 5%", F::Printf, ""},
        {u"%10d", F::Printf, "1:d"},
        {u"%i %u %x %o %e %G", F::Printf, "1:d 2:u 3:u 4:u 5:f 6:f"},
        {u"Invalid %-encoding", F::Printf, "1:f*"},
        {u"%s %1$s", F::Printf, "1:s 1:s ! mixes numbered and unnumbered arguments (%1$s, %s)"},
        {u"%1 and %2, %1!d!", F::Numbered, "1:s 2:s 1:d"},
        // Qt's %L1: argument 1 in the locale's digits; "%L" alone is none.
        {u"%L1 of %L2, %L", F::Numbered, "1:s 2:s"},
        {u"%100 %1$s %0", F::Numbered, ""},
        {u"%(count)d files in %(dir)s, 100%%", F::Python, "count:d dir:s"},
        {u"%s and %r, % d", F::Python, "1:s 2:s 3:d"},
        {u"%(a)s %s", F::Python, "a:s 1:s ! mixes named and unnamed arguments (%(a)s, %s)"},
        {u"{0} of {name}, {{literal}}, {1:N2} {0,-8} {user.name!r:>10}", F::Brace, "0: name: 1: 0: user:"},
        {u"{} and {}", F::Brace, "0: 1:"},
        {u"{} {0}", F::Brace, "0: 0: ! mixes automatic ({}) and numbered or named fields ({0}, {})"},
        {u"Press {Enter} or {x y}", F::Brace, "Enter:*"},
        {u"%Y-%m-%d %H:%M, %-e %B %%", F::Strftime, "Y: m: d: H: M: e: B:"},
        {u"%s of %d", F::None, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(mlgw::Utf16ToUtf8(r.text) + " as " + FormatName(r.format));
        EXPECT_EQ(ShowScan(r.text, r.format), r.found);
    }
}

TEST(Placeholders, PlaceholderSpansCoverTheWholeDirective) {
    const std::u16string text = u"A %-5.2lf and {name:>8} then %(x)s";
    std::vector<std::u16string> spans;
    // The formats are tried in the order their placeholders stand in the text, so the spans come
    // out in the order expected below. The Python pass keeps just directives that open with "%(",
    // so that an unnamed one such as "%-5.2lf" is not collected a second time.
    for (TextFormat f : {TextFormat::Printf, TextFormat::Brace, TextFormat::Python})
        for (const Placeholder &p : FindPlaceholders(text, f).items)
            if (f != TextFormat::Python || text[p.begin + 1] == '(') spans.push_back(text.substr(p.begin, p.length));
    EXPECT_EQ(spans, (std::vector<std::u16string>{u"%-5.2lf", u"{name:>8}", u"%(x)s"}));
}

TEST(Placeholders, DetectionIsConservativeAndSaysWhy) {
    struct Row {
        std::u16string text;
        TextFormat format;
        std::string evidence;
    };
    using F = TextFormat;
    // The evidence is quoted as it stands in the text and is the directive that settles the
    // format, not simply the first one: "%d.%m.%Y %H:%M" gives "%m", because "%d" would fit printf
    // as well, and "%s: %(name)s" gives "%(name)s". With no format chosen the evidence is empty.
    const Row rows[] = {
        {u"File %s not found.", F::Printf, "%s"},
        {u"%d of %d files copied", F::Printf, "%d"},
        {u"%2$s is in %1$s", F::Printf, "%2$s"},
        {u"%dx%d pixels", F::Printf, "%d"},
        // Weak directives alone decide nothing.
        {u"Invalid %-encoding", F::None, ""},
        {u"Width: 12%dpx", F::None, ""},
        {u"100% sure, 50% off", F::None, ""},
        // Dates: strftime before printf, though %d is both.
        {u"%Y-%m-%d", F::Strftime, "%Y"},
        {u"%d.%m.%Y %H:%M", F::Strftime, "%m"},
        {u"%-e %B", F::Strftime, "%B"},
        {u"%(count)d files", F::Python, "%(count)d"},
        {u"%s: %(name)s", F::Python, "%(name)s"},
        {u"Page %1 of %2", F::Numbered, "%1"},
        {u"{0} of {1}", F::Brace, "{0}"},
        {u"Hello {name}", F::Brace, "{name}"},
        {u"Press {Enter}", F::None, ""},
        {u"Tom && Jerry {{x}}", F::None, ""},
        {u"", F::None, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(mlgw::Utf16ToUtf8(r.text));
        FormatGuess g = DetectFormat(r.text);
        // Names are compared instead of enum values so that a failure prints the formats in words.
        EXPECT_EQ(FormatName(g.format), std::string(FormatName(r.format)));
        EXPECT_EQ(g.evidence, r.evidence);
    }
}

TEST(Placeholders, ComparisonByArgumentNotByOrder) {
    struct Row {
        const char *name;
        std::u16string reference, translation;
        TextFormat format;
        std::string differs;  // "" when the translation is right
    };
    using F = TextFormat;
    // Arguments are paired by number or name, then their types are compared. For "%s of %d" the
    // translation "%2$d von %1$s" still has 1 as s and 2 as d, so nothing differs; "%d von %s" has
    // 1 as d and 2 as s, which gives two findings joined by "; ". %i passes for %d because both
    // are one kind, but %ld does not, as the length belongs to the type. A brace field's
    // specification is no part of the comparison, so N2 may become N3. A translation that mixes
    // numbering styles gets that one finding alone.
    const Row rows[] = {
        {"same order", u"%s of %d", u"%s von %d", F::Printf, ""},
        {"reordered by position", u"%s of %d", u"%2$d von %1$s", F::Printf, ""},
        {"positional both sides", u"%2$s %1$s", u"%1$s %2$s", F::Printf, ""},
        {"i and d are one kind", u"%d files", u"%i Dateien", F::Printf, ""},
        {"swapped without positions", u"%s of %d", u"%d von %s", F::Printf,
         "argument 1 (%s) is taken as %d here; argument 2 (%d) is taken as %s here"},
        {"dropped", u"%s: %d", u"%s", F::Printf, "argument 2 (%d) is missing"},
        {"added", u"%s", u"%s %s", F::Printf, "argument 2 (%s) is not in the reference"},
        {"length modifier differs", u"%ld", u"%d", F::Printf, "argument 1 (%ld) is taken as %d here"},
        {"translation mixes", u"%s %d", u"%2$d %s", F::Printf,
         "the translation mixes numbered and unnumbered arguments (%2$d, %s)"},
        {"python names in any order", u"%(n)d in %(dir)s", u"%(dir)s: %(n)d", F::Python, ""},
        {"python name renamed", u"%(n)d in %(dir)s", u"%(n)d in %(ordner)s", F::Python,
         "%(dir)s is missing; %(ordner)s is not in the reference"},
        {"brace reordered", u"{0} of {1}", u"{1} von {0}", F::Brace, ""},
        {"brace dropped", u"{0} of {1}", u"{0}", F::Brace, "argument 1 ({1}) is missing"},
        {"brace renamed", u"Hi {name}", u"Hallo {nom}", F::Brace, "{name} is missing; {nom} is not in the reference"},
        {"brace spec may change", u"{0:N2}", u"{0:N3}", F::Brace, ""},
        {"numbered reordered", u"%1 of %2", u"%2 / %1", F::Numbered, ""},
        {"numbered dropped", u"%1 of %2", u"%1", F::Numbered, "%2 is missing"},
        {"Qt's %L1 is %1", u"%1 files", u"%L1 Dateien", F::Numbered, ""},
        {"Qt's %L1 dropped", u"%L1 of %2", u"von %2", F::Numbered, "%L1 is missing"},
        {"strftime not compared", u"%I:%M %p", u"%H:%M", F::Strftime, ""},
        {"none not compared", u"Invalid %-encoding", u"Ung\u00FCltige %-Kodierung", F::None, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ComparePlaceholders(r.reference, r.translation, r.format), r.differs);
    }
}

// What a text with plural forms will need: a form that may leave out its
// count (Russian "one": "Один файл") is no finding; the other arguments
// still are.
TEST(Placeholders, ALeewayLetsAFormLeaveOutAnArgument) {
    PlaceholderLeeway count;
    // Arguments are named as the scan names them, so the first printf argument is the string "1".
    count.mayOmit = {"1"};
    EXPECT_EQ(ComparePlaceholders(u"%d file", u"\u041E\u0434\u0438\u043D \u0444\u0430\u0439\u043B",
                                  TextFormat::Printf, count),
              "");
    // Without the leeway a left-out count is a finding.
    EXPECT_EQ(ComparePlaceholders(u"%d file", u"\u0444\u0430\u0439\u043B", TextFormat::Printf),
              "argument 1 (%d) is missing");
    EXPECT_EQ(ComparePlaceholders(u"%d file in %s", u"\u0444\u0430\u0439\u043B", TextFormat::Printf, count),
              "argument 2 (%s) is missing");
    // The leeway excuses absence, not a change of type: argument 1 is present here, but as a
    // string.
    EXPECT_EQ(ComparePlaceholders(u"%d file", u"%s \u0444\u0430\u0439\u043B", TextFormat::Printf, count),
              "argument 1 (%d) is taken as %s here");
}

// A reference without placeholders: what a translation adds is judged in
// the format the translation shows, evidence only.
TEST(Placeholders, AddedPlaceholdersOfATextWithoutAny) {
    struct Row {
        std::u16string translation;
        std::string found;
    };
    // A placeholder that is added twice is reported once, as the row with two "%d" shows. "none: "
    // with nothing after it means that no format was recognized and nothing was added.
    const Row rows[] = {
        {u"Datei %s l\u00F6schen?", "printf: %s is not in the reference"},
        {u"%d Dateien, %d Ordner", "printf: %d is not in the reference"},
        {u"{0} l\u00F6schen?", "brace: {0} is not in the reference"},
        {u"100 % fertig, 12%dpx", "none: "},
        {u"Ung\u00FCltige %-Kodierung", "none: "},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(mlgw::Utf16ToUtf8(r.translation));
        // Left at its defaults this is an undeclared "none", the one case here in which the
        // translation's own look may decide the format.
        FormatChoice none;
        const FormatChoice c = FormatForComparison(none, r.translation);
        EXPECT_EQ(std::string(FormatName(c.format)) + ": " + AddedPlaceholders(r.translation, c.format), r.found);
        EXPECT_EQ(c.inTranslation, c.format != TextFormat::None);
    }
    // A declared format stays what it is: "none" says there are none.
    FormatChoice declared;
    // Just the flag is set; the format stays at its default, None, and "%s" in the translation
    // must not override it.
    declared.declared = true;
    EXPECT_EQ(FormatForComparison(declared, u"%s").format, TextFormat::None);
}

TEST(Placeholders, FormatNamesAndFlags) {
    for (TextFormat f : {TextFormat::None, TextFormat::Printf, TextFormat::Python, TextFormat::Brace,
                         TextFormat::Strftime, TextFormat::Numbered}) {
        // ASSERT, not EXPECT: the next line dereferences the optional, so the test has to stop if
        // it is empty.
        ASSERT_TRUE(ParseFormatName(FormatName(f)).has_value()) << FormatName(f);
        EXPECT_EQ(*ParseFormatName(FormatName(f)), f);
    }
    // Names match by exact case, and gettext's "c" is not accepted as another word for printf.
    EXPECT_FALSE(ParseFormatName("Printf").has_value());
    EXPECT_FALSE(ParseFormatName("c").has_value());
    EXPECT_STREQ(PoFormatFlag(TextFormat::Printf), "c-format");
    EXPECT_STREQ(PoFormatFlag(TextFormat::Python), "python-format");
    EXPECT_STREQ(PoFormatFlag(TextFormat::Brace), "python-brace-format");
    // Callers must expect a null pointer: these two formats have no flag to write into a PO file.
    EXPECT_EQ(PoFormatFlag(TextFormat::Strftime), nullptr);
    EXPECT_EQ(PoFormatFlag(TextFormat::Numbered), nullptr);
}

TEST(TextMarks, AcceleratorsAndBlanks) {
    struct Row {
        std::u16string text;
        size_t accelerators;
    };
    const Row rows[] = {
        {u"&File", 1},
        {u"Tom && Jerry", 0},
        {u"Tom & Jerry", 0},
        {u"\u30D5\u30A1\u30A4\u30EB(&F)", 1},
        {u"end&", 0},
        // Character references are no accelerators, an '&' before them or
        // after is.
        {u"Save &amp; close", 0},
        {u"&lt;b&gt; &#39; &#x2026; &nbsp;", 0},
        {u"&Save &amp; close", 1},
        {u"&amp;&Close", 1},
        {u"&amp without semicolon", 1},
        {u"&#; &#x; &;", 3},  // no references: each '&' marks the character after it
    };
    // Called without a marker, MarksOf looks for '&'.
    for (const Row &r : rows) EXPECT_EQ(MarksOf(r.text).accelerators, r.accelerators) << mlgw::Utf16ToUtf8(r.text);
    // Other toolkits' markers: a doubled one is the character, one before a
    // blank or at the end marks nothing, and only '&' knows references.
    struct Marked {
        std::u16string text;
        char16_t marker;
        size_t accelerators;
    };
    // With '_' as the marker an '&' is an ordinary character, so "_Save &File" has one
    // accelerator, and in "_&amp;" the '_' marks the '&' itself. kNoAccelerator turns the search
    // off, so "&Open" has none.
    const Marked marked[] = {
        {u"_Open", u'_', 1},          {u"file__name", u'_', 0},   {u"_Save &File", u'_', 1},
        {u"a _ b_", u'_', 0},         {u"_&amp;", u'_', 1},       {u"~Open ~~ ~", u'~', 1},
        {u"&Open", kNoAccelerator, 0}, {u"_Open", u'&', 0},
    };
    for (const Marked &m : marked)
        EXPECT_EQ(MarksOf(m.text, m.marker).accelerators, m.accelerators) << mlgw::Utf16ToUtf8(m.text);
    for (const char *name : {"&", "_", "~", "none"}) EXPECT_EQ(AcceleratorName(*ParseAcceleratorName(name)), name);
    EXPECT_FALSE(ParseAcceleratorName("&&").has_value());
    // The chosen marker stays in front of its letter and the '&', no marker here, passes through
    // unchanged while the letters around it are replaced.
    EXPECT_EQ(PseudoText(u"_Save &now", u'_'), u"[_S\u00E1\u1E7D\u00E9 &\u00F1\u00F3\u0175~~~]");
    // The second argument is where the '&' stands, and the length runs from it through the
    // semicolon: "&amp;" is 5. Zero means that no character reference starts there.
    EXPECT_EQ(EntityLength(u"a &amp; b", 2), 5u);
    EXPECT_EQ(EntityLength(u"&#x1F600;", 0), 9u);
    EXPECT_EQ(EntityLength(u"&File", 0), 0u);
    TextMarks m = MarksOf(u" \tName:\r\n\n");
    EXPECT_EQ(m.leading, u" \t");
    // The carriage return is dropped, so "\r\n\n" and "\n\n" are the same blanks and a difference
    // in line ends alone is no mismatch.
    EXPECT_EQ(m.trailing, u"\n\n");
    EXPECT_EQ(DescribeBlanks(m.trailing), "\"\\n\\n\"");
    // A text of nothing but blanks counts them as leading.
    EXPECT_EQ(MarksOf(u"   ").leading, u"   ");
}

TEST(Pseudo, KeepsMarksAndLengthens) {
    EXPECT_EQ(PseudoText(u"Open"), u"[\u00D3\u01A5\u00E9\u00F1~~]");
    EXPECT_EQ(PseudoText(u""), u"[]");
    // Blanks at either end stay outside the brackets, and the accelerator and the placeholder stay
    // whole inside them.
    EXPECT_EQ(PseudoText(u"  &Save %s\n"), u"  [&S\u00E1\u1E7D\u00E9 %s~~]\n");
    EXPECT_EQ(PseudoText(u"100%% %1 &&x"), u"[100%% %1 &&\u1E8B~~~]");
    const std::u16string text = u"File %s not found. %d of %2$s & &Retry";
    const std::u16string pseudo = PseudoText(text);
    // This text mixes "%s" with "%2$s" on purpose: ShowScan includes the problem, so the pseudo
    // text has to keep even that.
    EXPECT_EQ(ShowScan(text, TextFormat::Printf), ShowScan(pseudo, TextFormat::Printf));
    EXPECT_EQ(MarksOf(text).accelerators, MarksOf(pseudo).accelerators);
    // At least a third longer, written without fractions: the text has 38 characters, so the
    // pseudo text needs 51 or more.
    EXPECT_GE(pseudo.size() * 3, text.size() * 4);
    // Placeholders of the other formats and character references stay whole.
    EXPECT_EQ(PseudoText(u"{name} %(n)d %Y &amp;"), u"[{name} %(n)d %Y &amp;~~~]");
}

TEST(TranslationState, StaleMissingAndTheShareTranslated) {
    // Position 0 is the reference, and "1:from" records the reference text that position 1 was
    // translated from; position 2 has no such column. In that column an empty cell means no
    // record, while a quoted empty one, as for text 3, means stale with the earlier text unknown.
    const TextTable t = ReadCsvSource("id,aux,format,0,1,1:from,2\n"
                                      "1,0,,One,Eins,One,Un\n"        // current
                                      "2,0,,Two,Zwei,Tow,\n"          // stale: the English was mended
                                      "3,0,,Three,Drei,\"\",Trois\n"  // stale, earlier text unknown
                                      "4,0,,Four,Vier,,Quatre\n"      // no record: current
                                      "5,0,none,%d%%,%d%%,,\n"        // missing in 2
                                      "9,0,,,Neun,Nine,\n",           // not in the reference
                                      "s.csv", nullptr);
    struct Row {
        size_t position;
        uint16_t number;
        TranslationState state;
        const char16_t *previous;
    };
    using S = TranslationState;
    // Text 9 has no reference to compare with, so it is Current despite its record "Nine". The
    // reference position itself is Current, and text 7, which stands in no row, is Missing.
    const Row rows[] = {
        {1, 1, S::Current, nullptr}, {1, 2, S::Stale, u"Tow"}, {1, 3, S::Stale, nullptr}, {1, 4, S::Current, nullptr},
        {2, 5, S::Missing, nullptr}, {1, 9, S::Current, nullptr}, {0, 2, S::Current, nullptr}, {1, 7, S::Missing, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.position) + " " + std::to_string(r.number));
        const TranslationStatus s = StatusOf(t, r.position, r.number);
        EXPECT_EQ(s.state, r.state);
        // "-" stands for a null pointer on both sides, so one comparison covers null and text
        // alike; it works as long as no earlier text in the table is itself "-".
        EXPECT_EQ(s.previous ? std::u16string(*s.previous) : std::u16string(u"-"),
                  r.previous ? std::u16string(r.previous) : std::u16string(u"-"));
    }
    // Position 1 has six texts: five with a reference and text 9 as an extra. Texts 2 and 3 are
    // stale, so its share is (5 - 0 - 2) / 5. Extras stay out of the share, or it could exceed 1.
    const LanguageStats de = StatsOf(t, 1), fr = StatsOf(t, 2);
    EXPECT_EQ(de.texts, 6u);
    EXPECT_EQ(de.reference, 5u);
    EXPECT_EQ(de.missing, 0u);
    EXPECT_EQ(de.stale, 2u);
    EXPECT_EQ(de.extra, 1u);
    EXPECT_TRUE(de.tracked);
    EXPECT_DOUBLE_EQ(de.TranslatedShare(), 3.0 / 5.0);
    // Texts 2 and 5 are missing, so the share is again 3 of 5, this time through gaps and not
    // through stale texts.
    EXPECT_EQ(fr.missing, 2u);
    EXPECT_FALSE(fr.tracked);
    EXPECT_DOUBLE_EQ(fr.TranslatedShare(), 3.0 / 5.0);
    // The declared format wins over what the text looks like.
    EXPECT_EQ(FormatOfText(t, 5).format, TextFormat::None);
    // The format alone cannot show this, since text 1 also has None; the flag tells a declared
    // "none" from one merely assumed.
    EXPECT_TRUE(FormatOfText(t, 5).declared);
    EXPECT_EQ(DescribeFormat(FormatOfText(t, 1)), "none, assumed");
}

}  // namespace
