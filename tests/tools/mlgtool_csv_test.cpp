// The CSV reader's quoting rules and the CSV source: columns, the optional
// columns, the errors of a source and of spreadsheet saves.
#include <gtest/gtest.h>

#include <map>

#include "csv_io.h"
#include "text_column.h"
#include "diag.h"
#include "mlgtool_parts.h"
#include "placeholders.h"
#include "text_table.h"

using namespace mlgtool;
using namespace mlgparts;

namespace {

// Puts a whole parse into one string, so that a single comparison checks the records, their line
// numbers and their fields. An unquoted empty cell arrives as an empty optional and prints as '-',
// while a quoted empty cell is a string of length 0 and prints as []. Tests below depend on that
// difference staying visible.
std::string Show(const std::vector<CsvRecord> &records) {
    std::string s;
    for (const CsvRecord &r : records) {
        s += std::to_string(r.line) + ":";
        for (const CsvField &f : r.fields) s += f ? "[" + *f + "]" : "-";
        s += "\n";
    }
    return s;
}

TEST(Csv, QuotingRules) {
    struct Row {
        const char *name;
        std::string input;
        std::string parsed;  // line:[field]... with '-' for an empty unquoted field
    };
    const Row rows[] = {
        {"plain, LF", "a,b\nc,d\n", "1:[a][b]\n2:[c][d]\n"},
        {"CRLF and no final line end", "a,b\r\nc,d", "1:[a][b]\n2:[c][d]\n"},
        {"empty and quoted empty", ",\"\",x\n", "1:-[][x]\n"},
        {"blanks are kept", " a , b \n", "1:[ a ][ b ]\n"},
        {"comma and doubled quote", "\"a,b\",\"say \"\"hi\"\"\"\n", "1:[a,b][say \"hi\"]\n"},
        {"line breaks inside quotes", "\"x\r\ny\nz\",w\nnext\n", "1:[x\r\ny\nz][w]\n4:[next]\n"},
        {"blank lines skipped", "a\n\n\r\nb\n", "1:[a]\n4:[b]\n"},
        {"byte order mark", "\xEF\xBB\xBFid\n", "1:[id]\n"},
        {"NUL byte in a field", std::string("a\0b,c\n", 6), std::string("1:[a\0b][c]\n", 11)},
        {"record after a multi-line first field", "\"1\n2\",x\n", "1:[1\n2][x]\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Show(ReadCsv(r.input, "t.csv")), r.parsed);
    }
}

TEST(Csv, MalformedQuotingNamesTheLine) {
    struct Row {
        const char *name;
        std::string input;
        size_t line;
        const char *phrase;
    };
    const Row rows[] = {
        {"quote inside an unquoted field", "a,b\nc,d\"e\n", 2, "double quote inside an unquoted field"},
        {"text after the closing quote", "a\n\"b\"c,d\n", 2, "after the closing quote"},
        {"blank after the closing quote", "a\nb\n\"c\" ,d\n", 3, "after the closing quote"},
        {"quoted field never closed", "a,b\nc,\"d\ne\n", 2, "not closed"},
        {"quoted first field never closed", "a\n\"x,y\n", 2, "not closed"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ExpectToolError([&] { ReadCsv(r.input, "t.csv"); }, "t.csv", r.line, r.phrase);
    }
}

// Fed in pieces cut anywhere, even inside a field or a CR LF, the stream
// gives what the whole text gives, lines included.
TEST(Csv, PiecesCutAnywhereParseAsTheWhole) {
    // One text with everything a cut could split: the three bytes of the mark, CR LF pairs, a CR
    // LF inside quotes, blank lines and doubled quotes. It also ends without a line end.
    const std::string text = "\xEF\xBB\xBFid,aux,0\r\n1,0,\"a,\r\nb\"\r\n\n2,,\"say \"\"hi\"\"\"\r\n3,0,last";
    const std::string whole = Show(ReadCsv(text, "t.csv"));
    // Size 1 hands over every byte alone. Since a piece size of N puts its first boundary after
    // byte N, the loop as a whole places a boundary at every position inside the text.
    for (size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<CsvRecord> records;
        auto take = [&](CsvRecord &&r) { records.push_back(std::move(r)); };
        CsvStream stream("t.csv");
        // substr shortens the last piece to what is left, so the pieces cover the text exactly
        // once.
        for (size_t at = 0; at < text.size(); at += cut) stream.Feed(std::string_view(text).substr(at, cut), take);
        // The last record has no line end, so the stream can't know that it is complete until
        // Finish says that no more input follows. Leaving this call out would lose the record
        // "3,0,last".
        stream.Finish(take);
        EXPECT_EQ(Show(records), whole);
    }
    // A fault is named at its line however the text was cut.
    CsvStream stream("t.csv");
    auto ignore = [](CsvRecord &&) {};
    // The first piece ends inside a quoted field. The quote that opens the next piece could close
    // the field or be half of a doubled quote, and only the x after it decides, so the stream has
    // to carry this state, and the line number 2, from one call to the next.
    stream.Feed("a,b\nc,\"d", ignore);
    ExpectToolError([&] { stream.Feed("\"x\n", ignore); }, "t.csv", 2, "after the closing quote");
}

TEST(Csv, CanonicalWriterQuotesOnlyWhereNeeded) {
    std::string out;
    // The fields cover each case of the writer: no value, an empty value, a comma, a quote, a line
    // break, and blanks at the ends, which need no quotes because the reader keeps them.
    AppendCsvRecord(out, {std::string("plain"), std::nullopt, std::string(""), std::string("a,b"),
                          std::string("q\"q"), std::string("l1\nl2"), std::string(" sp ")});
    // A missing value becomes nothing between its commas and an empty string becomes a pair of
    // quotes. If both were written alike, reading the record back could not tell them apart. The
    // record ends in CR LF, while the break inside the quoted field stays the LF it was.
    EXPECT_EQ(out, "plain,,\"\",\"a,b\",\"q\"\"q\",\"l1\nl2\", sp \r\n");
    std::vector<CsvRecord> back = ReadCsv(out, "t.csv");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(Show(back), "1:[plain]-[][a,b][q\"q][l1\nl2][ sp ]\n");
}

TEST(SourceTable, ColumnsMapToPositions) {
    // The INI file fixes the positions, English at 0 and Deutsch at 1, which the CSV header then
    // refers to.
    IniConfig ini = ParseIni("[main]\nNumberLangs=2\nDefaultLanguage=0\n[Lang000]\nNAME=English\nID=1033\n"
                             "ACP=1252\n[Lang001]\nNAME=Deutsch\nID=1031\nACP=1252\n");
    // Columns in any order, by name or by position.
    TextTable t = ReadCsvSource("id,aux,1,English\n5,2,Ja,Yes\n", "s.csv", &ini);
    // The header gives "1" before "English", so Ja goes to position 1 and Yes to position 0: the
    // order of the columns has no influence on the order of the languages.
    ASSERT_EQ(t.languages.size(), 2u);
    EXPECT_EQ(t.languages[0].name, "English");
    EXPECT_EQ(t.languages[1].name, "Deutsch");
    EXPECT_EQ(t.languages[0].texts.at(5).text, u"Yes");
    EXPECT_EQ(t.languages[1].texts.at(5).text, u"Ja");
    // The aux cell stands once per row but is stored with the text of each language, here also
    // with that of position 1.
    EXPECT_EQ(t.languages[1].texts.at(5).aux, 2);
    // Without an INI file: numbers are positions, names take their column's.
    TextTable u = ReadCsvSource("id,aux,1,0\n5,,b,a\n", "s.csv", nullptr);
    // The row "5,,b,a" is read against the header "id,aux,1,0", so a belongs to position 0
    // although it comes last.
    EXPECT_EQ(u.languages[0].texts.at(5).text, u"a");
    // An empty aux cell counts as 0.
    EXPECT_EQ(u.languages[0].texts.at(5).aux, 0);
    EXPECT_THROW(ReadCsvSource("id,aux,2\n", "s.csv", nullptr), ToolError);  // no position 0 or 1
}

// A column of texts holds what a map of them holds, through any sequence of
// additions, replacements and erasures, in number order: texts with
// unpaired surrogates (kept as UTF-16), empty ones, the extreme numbers.
TEST(SourceTable, TextColumnsHoldWhatAMapHolds) {
    // The same operations run on both containers, and std::map serves as the definition of the
    // right answer.
    TextColumn column;
    std::map<uint16_t, TableText> model;
    // A fixed seed makes every run perform the same steps, so a failure can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator. The comma expression first advances the seed and then
    // returns its bits 8 to 23, as the lowest bits of such a generator repeat after short periods.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    // The sample with a zero byte needs its length of 3, or it would end after the a. The lone
    // 0xD800 has no valid UTF-8 form, and the last sample is long enough, at 3000 units, to differ
    // greatly in size from the text it replaces.
    const std::u16string samples[] = {u"", u"Open", u"Gr\u00F6\u00DFe", u"\U0001F600 x", std::u16string(1, 0xD800),
                                      std::u16string(u"a\0b", 3), std::u16string(3000, u'\u65E5')};
    for (int step = 0; step < 20000; ++step) {
        // Numbers fall in 0 to 699, and on every fifth step in 64830 to 65529. The narrow ranges
        // make numbers recur, so that additions meet existing entries and erasures find something
        // to erase.
        const uint16_t n = static_cast<uint16_t>(next() % 700 + (step % 5 == 0 ? 64830 : 0));
        const int op = static_cast<int>(next() % 10);
        // Braced initializers are evaluated from left to right, so the calls of next() have a
        // fixed order and the sequence is the same with every compiler.
        TableText t{static_cast<uint16_t>(next()), samples[next() % 7], next() % 100, 0};
        // Of ten values, five add, two replace, two erase and one looks up, so the column fills
        // faster than it empties.
        if (op < 5) {
            // On a number that is present, emplace must leave the old text in place and return
            // false, whereas Set below overwrites it.
            const bool added = column.emplace(n, t).second;
            EXPECT_EQ(added, model.emplace(n, t).second) << n;
        } else if (op < 7) {
            column.Set(n, t);
            model[n] = t;
        } else if (op < 9) {
            EXPECT_EQ(column.erase(n), model.erase(n)) << n;
        } else {
            auto found = column.find(n);
            auto expected = model.find(n);
            // This has to be an ASSERT: if only one side found the number, the code below would
            // dereference an end iterator.
            ASSERT_EQ(found == column.end(), expected == model.end()) << n;
            if (expected != model.end()) {
                EXPECT_EQ(found->second.text, expected->second.text) << n;
                EXPECT_EQ(found->second.aux, expected->second.aux) << n;
                EXPECT_EQ(found->second.line, expected->second.line) << n;
            }
        }
        ASSERT_EQ(column.size(), model.size());
        // A full walk on every step would be slow, so it runs at steps 0, 997, 1994 and so on, 21
        // times in all. The size is compared on every step.
        if (step % 997 == 0) {
            auto m = model.begin();
            for (const auto &t : column) {
                // Stops before the model's iterator is read past its end, in case the column
                // yields more entries than the map. The check after the loop catches the opposite
                // case, too few entries.
                ASSERT_NE(m, model.end());
                EXPECT_EQ(t.first, m->first);
                EXPECT_EQ(t.second.text, m->second.text) << t.first;
                ++m;
            }
            EXPECT_EQ(m, model.end());
        }
    }
}

TEST(SourceTable, OptionalColumnsRoundTripByteForByte) {
    // The text is already in the writer's own form, with CR LF and quotes only where needed, since
    // the output is compared with it byte for byte. The literal is split after \xA7 because a hex
    // escape takes in every hex digit that follows, and the a of "ais" is one.
    const std::string csv = "id,aux,key,note,format,English,Deutsch,Deutsch:from,Fran\xC3\xA7" "ais\r\n"
                            "1,0,menu.file,\"Menu, top level\",,&File,&Datei,&File,&Fichier\r\n"
                            "2,0,,,printf,%d files,%d Dateien,%d file,\r\n"
                            "3,0,,,,Reconnect,Neu verbinden,\"\",Reconnecter\r\n"
                            "4,0,,only a note,,,,,\r\n"
                            "5,0,,,,Quit,,Quit,\r\n";
    const TextTable t = ReadCsvSource(csv, "s.csv", nullptr);
    // Four columns follow "format", but "Deutsch:from" belongs to Deutsch and adds no language.
    // Its presence is what makes that language tracked.
    ASSERT_EQ(t.languages.size(), 3u);
    EXPECT_TRUE(t.hasKeys && t.hasNotes && t.hasFormats);
    EXPECT_TRUE(t.languages[1].tracked);
    EXPECT_FALSE(t.languages[2].tracked);
    ASSERT_NE(InfoOf(t, 1), nullptr);
    EXPECT_EQ(InfoOf(t, 1)->key, std::optional<std::string>("menu.file"));
    EXPECT_EQ(InfoOf(t, 1)->note, std::optional<std::string>("Menu, top level"));
    EXPECT_EQ(InfoOf(t, 2)->format, std::optional<TextFormat>(TextFormat::Printf));
    EXPECT_EQ(InfoOf(t, 4)->note, std::optional<std::string>("only a note"));
    // Text 5 has no key, note or format, so there is no info entry for it, and callers of InfoOf
    // have to expect null.
    EXPECT_EQ(InfoOf(t, 5), nullptr);
    // The current English is "%d files", so this record shows a translation made from an earlier
    // wording.
    EXPECT_EQ(t.languages[1].madeFrom.at(2), u"%d file");
    EXPECT_EQ(t.languages[1].madeFrom.at(3), u"");  // an earlier text that is not known
    EXPECT_EQ(t.languages[1].madeFrom.at(5), u"Quit");  // a record without a translation is kept
    Collected c;
    // The bytes match only if the table keeps empty and absent apart: text 3 has a quoted empty
    // "from" cell and must get its quotes back, while text 4 has none and must stay bare.
    EXPECT_EQ(WriteCsvSource(t, c.diagnostics), csv);
    EXPECT_TRUE(c.lines.empty());
}

TEST(SourceTable, OptionalColumnErrorsNameTheLine) {
    struct Row {
        const char *name;
        std::string csv;
        size_t line;
        const char *phrase;
    };
    const std::string h = "id,aux,key,note,format,0,1,1:from\n";
    // Column names are compared without regard to case, so note and Note clash, but the values of
    // format are not: Printf is refused. In the row with the note given twice, the two records for
    // text 1 fill different languages, which leaves the note as the only thing given twice. A key
    // that holds a line break is reported at the line where its record begins.
    const Row rows[] = {
        {"key twice", h + "1,0,k,,,a,,\n2,0,x,,,b,,\n3,0,k,,,c,,\n", 4, "key \"k\" of text 3 is also that of text 1 (line 2)"},
        {"key a bare number", h + "1,0,42,,,a,,\n", 2, "a bare number"},
        {"key empty", h + "1,0,\"\",,,a,,\n", 2, "key \"\" is empty"},
        {"key on two lines", h + "1,0,\"a\nb\",,,a,,\n", 2, "not on one line"},
        {"unknown format", h + "1,0,,,c-format,a,,\n", 2, "format \"c-format\" is none of"},
        {"format in capitals", h + "1,0,,,Printf,a,,\n", 2, "format \"Printf\""},
        {"two note columns", "id,aux,note,Note,0\n", 1, "two \"note\" columns"},
        {"from of no language", "id,aux,0,1,2:from\n", 1, "column \"2:from\" names no language column \"2\""},
        {"from of the reference", "id,aux,0,1,0:from\n", 1, "position 0 is the reference"},
        {"two from columns", "id,aux,0,1,1:from,1:from\n", 1, "two columns \"1:from\""},
        {"note given twice for a number", h + "1,0,,a,,x,,\n1,0,,b,,,y,\n", 3, "text 1 has a note on line 2 already"},
        {"a from text not UTF-8", h + "1,0,,,,a,b,\xC3(\n", 2, "text 1 in column \"1:from\": invalid UTF-8"},
        {"a zero byte in a note", h + std::string("1,0,,a\0b,,a,,\n", 14), 2, "the note holds a zero byte"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ExpectToolError([&] { ReadCsvSource(r.csv, "s.csv", nullptr); }, "s.csv", r.line, r.phrase);
    }
}

// The plural column: a plural text's rows at their slots after its "one"
// row, and nothing else among its six numbers; every fault names its line.
TEST(SourceTable, PluralRowsKeepToTheirSlots) {
    const std::string h = "id,aux,key,plural,0,1\n";
    // The slots follow from the number of the "one" row: other is 1 after it, few 4 and many 5.
    // For text 40 the forms thus take 40 to 45, and 46 is the first number free for an ordinary
    // text. Forms may be missing, as 42, 43 and 45 are here, and text 50 has its "one" row alone.
    const TextTable t = ReadCsvSource(h + "9,0,,,x,y\n40,0,files,one,a,b\n41,0,,other,c,d\n44,0,,few,,e\n"
                                          "46,0,,,next,\n50,0,,one,f,\n60,0,,\"\",g,\n",
                                      "s.csv", nullptr);
    ASSERT_TRUE(t.hasPlurals);
    EXPECT_EQ(t.info.at(44).plural, qvr::PluralCategory::few);
    EXPECT_FALSE(t.info.count(60) && t.info.at(60).plural) << "a quoted empty cell is an ordinary text's";
    struct Row {
        const char *name;
        std::string csv;
        size_t line;
        const char *phrase;
    };
    const Row rows[] = {
        {"an unknown category", h + "40,0,,one,a,\n41,0,,plural,b,\n", 3,
         "text 41: plural category \"plural\" is none of one, other, zero, two, few, many"},
        {"a category in capitals", h + "40,0,,One,a,\n", 2, "plural category \"One\""},
        {"a row without its one row", h + "40,0,,other,a,\n", 2,
         "text 40: the \"other\" form of a plural text whose \"one\" row (text 39, 1 before it) is missing"},
        {"a row before any number", h + "2,0,,many,a,\n", 2, "the \"many\" form of a plural text whose \"one\" row (5 "
                                                          "before it) is missing"},
        {"a row at the wrong offset", h + "40,0,,one,a,\n41,0,,other,b,\n43,0,,few,c,\n", 4,
         "text 43 is the \"few\" form, but the \"few\" form of plural text 40 (line 2) is text 44"},
        {"another text inside", h + "40,0,,one,a,\n45,0,,,b,\n", 3,
         "text 45 lies inside plural text 40 (line 2), whose numbers 40 to 45 are its forms"},
        {"another plural text inside", h + "40,0,,one,a,\n41,0,,other,b,\n43,0,,one,c,\n", 4,
         "plural text 43 begins inside plural text 40 (line 2)"},
        {"a key on another form", h + "40,0,,one,a,\n41,0,k,other,b,\n", 3,
         "text 41: the key of a plural text belongs on its \"one\" row (text 40)"},
        {"rows out of order", h + "45,0,,many,a,\n40,0,,one,b,\n30,0,,,c,\n42,0,,,d,\n", 5, "text 42 lies inside"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ExpectToolError([&] { ReadCsvSource(r.csv, "s.csv", nullptr); }, "s.csv", r.line, r.phrase);
    }
}

TEST(SourceTable, SpreadsheetSavesAreNamedByTheirCause) {
    // Widens ASCII text to UTF-16 by putting a zero byte before or after each character. The byte
    // order mark is passed as finished bytes and is not widened.
    auto wide = [](const std::string &bom, const std::string &text, bool bigEndian) {
        std::string out = bom;
        for (char c : text) out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        return out;
    };
    struct Row {
        const char *name;
        std::string bytes;
        size_t line;
        const char *phrase;
    };
    // The UTF-32LE bytes also begin with FF FE, so the two zero bytes after the mark must be
    // looked at before the file is called UTF-16LE. Byte positions in the UTF-8 messages count
    // from 0 within the cell: in "Fran\xE7ais" the bad byte has four before it and is byte 4, and
    // in "Gr\xF6\xDFe" it is byte 2.
    const Row rows[] = {
        {"semicolons", "id;aux;0\n1;0;\"a;b\"\n", 1, "separated by semicolons, not commas"},
        {"semicolons after a BOM", "\xEF\xBB\xBFid;aux;0\r\n", 1, "separated by semicolons"},
        {"tabs", "id\taux\t0\n", 1, "separated by tabs"},
        {"UTF-16LE with BOM", wide("\xFF\xFE", "id,aux,0\n", false), 0, "UTF-16LE (it starts with the byte order mark FF FE)"},
        {"UTF-16BE with BOM", wide("\xFE\xFF", "id,aux,0\n", true), 0, "UTF-16BE (it starts with the byte order mark FE FF)"},
        {"UTF-16LE without BOM", wide("", "id,aux,0\n", false), 0, "UTF-16LE (every other byte is zero)"},
        {"UTF-32LE", std::string("\xFF\xFE\0\0i\0\0\0", 8), 0, "UTF-32LE"},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBFid,aux,0\n", 1, "two byte order marks"},
        {"Windows-1252 header", "id,aux,Fran\xE7" "ais\n", 1, "the header row: invalid UTF-8 at byte 4 (the file seems to "
                                                             "be in a Windows code page"},
        {"Windows-1252 text", "id,aux,0\n1,0,Gr\xF6\xDF" "e\n", 2, "invalid UTF-8 at byte 2 (the file seems"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ExpectToolError([&] { ReadCsvSource(r.bytes, "s.csv", nullptr); }, nullptr, r.line, r.phrase);
    }
    // What check takes for a source, and what for an MLG file however broken.
    EXPECT_TRUE(LooksLikeCsvSource("id,aux,0\r\n"));
    // The test is lenient about a mark, quotes, capitals and the separator, so that a
    // spreadsheet's save still counts as a source and gets the specific errors above. "identity"
    // fails because its first cell is not just id.
    EXPECT_TRUE(LooksLikeCsvSource("\xEF\xBB\xBF\"ID\";aux"));
    EXPECT_TRUE(LooksLikeCsvSource(wide("\xFF\xFE", "id", false)));
    EXPECT_FALSE(LooksLikeCsvSource("QV\0\0"));
    EXPECT_FALSE(LooksLikeCsvSource("qv"));
    EXPECT_FALSE(LooksLikeCsvSource("identity"));
    EXPECT_FALSE(LooksLikeCsvSource(""));
}

}  // namespace
