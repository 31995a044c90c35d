// Writes the seed files of corpus/mlg_exports and corpus/value_parse, the MLG
// files by mlgwriter, the one writer of the format; and those of mlgtool's
// importers (corpus/po_import, corpus/xliff_import, corpus/csv_build): PO,
// XLIFF and CSV files for the catalog of tool_fixture.h, the exports as
// mlgtool writes them and the variants its readers tell apart. The ini_layer
// target's seeds are the INI probe files, used where the probe keeps them;
// check_mlg starts from the MLG target's.
//
//   fuzz_make_seeds DIR            writes the seeds under DIR
//   fuzz_make_seeds --check DIR    compares them with the files there: exit 1
//                                  when a file differs, is missing, or is not
//                                  one of the seeds (the suite runs this);
//                                  files named found_* are inputs that
//                                  fuzzing found, kept as regressions
//
// The seeds are checked in; run it (build/native/bin/fuzz_make_seeds
// fuzz/corpus) only to change them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "mlg_writer.h"
#include "tool_fixture.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using mlgw::MlgBlock;
using mlgw::MlgRecord;

// The first byte of an mlg_exports input (see mlg_exports_fuzz.cpp): the
// default position's index into 0, 1, 2, 3, 4, 9, 65535, -1; the action (0-3
// choose that position's language, 4 an unknown ID, 5-7 keep the default);
// the fault (1 an allocation, 2 a short read).
Bytes Selector(int defaultIndex, int action = 5, int fault = 0) {
    // Packs three fields into one byte: bits 0-2 hold the index, bits 3-5 the action, bits 6-7 the
    // fault. Selector(1, 5, 1) gives 1 + 40 + 64 = 105. An index above 7 would spill into the
    // action's bits, so each argument has to stay within its width.
    return {static_cast<uint8_t>(defaultIndex | action << 3 | fault << 6)};
}

// Joins two byte strings; the left one is taken by value and extended, so the shared file on the
// right of Selector(...) + example stays usable for the next seed.
Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes the number first, while MlgRecord takes aux first: Rec(3, u"Yes", 258) builds
// MlgRecord(258, 3, ...). Keep that swap in mind when a record is built directly, as text_past_end
// does.
MlgRecord Rec(uint16_t number, std::u16string text, uint16_t aux = 0) { return MlgRecord(aux, number, std::move(text)); }

Bytes Mlg(const std::vector<MlgBlock> &blocks, const mlgw::MlgWriteOptions &options = {}) {
    return mlgw::WriteMlg(blocks, options);
}

// Builds a few whole files once, then puts a selector byte in front of each to get several inputs
// from the same file. Seeds whose file has to be irregular override single writer options or block
// fields, so the rest of the file is still what the writer makes.
std::map<std::string, Bytes> MlgSeeds() {
    // Number 9 is present in the second block only, so a lookup of it has different outcomes for
    // positions 0 and 1.
    const std::vector<MlgBlock> exampleBlocks = {{{Rec(7, u"No"), Rec(3, u"Yes", 258)}},
                                                 {{Rec(3, u"Ja"), Rec(7, u"Nein"), Rec(9, u"Gr\u00f6\u00dfe")}}};
    const Bytes example = Mlg(exampleBlocks);
    std::u16string lone = u"lone ";
    lone += char16_t(0xD800);
    lone += u" high";
    // The blocks differ on purpose: number 40000 with 400 units exists in the first only, the
    // emoji in the last takes two UTF-16 units, and number 3 there has an empty text.
    const Bytes four = Mlg({
        {{Rec(1, u"One"), Rec(2, u"Two"), Rec(40000, std::u16string(400, u'x'))}},
        {{Rec(1, u"Odin"), Rec(2, u"Dva \u0414\u0432\u0430")}},
        {{Rec(1, u"Ichi \u4e00"), Rec(2, u"ASCII only")}},
        {{Rec(1, u"Gr\u00f6\u00dfe \U0001F600"), Rec(2, lone), Rec(3, u"")}},
    });
    std::vector<MlgBlock> tenBlocks;
    for (int i = 0; i < 10; ++i) {
        // The text is pure ASCII, so widening it char by char gives correct UTF-16.
        const std::string text = "block " + std::to_string(i);
        tenBlocks.push_back({{Rec(5, std::u16string(text.begin(), text.end()))}});
    }
    const Bytes ten = Mlg(tenBlocks);
    const std::vector<MlgBlock> twoSmall = {{{Rec(1, u"a")}}, {{Rec(1, u"b")}}};

    std::map<std::string, Bytes> seeds;
    seeds["example_position0"] = Selector(0) + example;
    seeds["example_position1"] = Selector(1) + example;
    // Default position 0, then action 1 switches to the language of position 1; the two seeds
    // above keep their default through action 5.
    seeds["example_set_position1"] = Selector(0, 1) + example;
    // The example has blocks 0 and 1 only, so position 2 is the first one without a block.
    seeds["example_position2_above_bound"] = Selector(2) + example;
    // Index 7 is the last entry of the position list, which stands for -1.
    seeds["example_position_minus1"] = Selector(7) + example;
    seeds["example_unknown_id"] = Selector(1, 4) + example;
    seeds["example_alloc_fault"] = Selector(1, 5, 1) + example;
    seeds["example_short_read"] = Selector(1, 5, 2) + example;
    {
        mlgw::MlgWriteOptions lower;
        lower.magic = {{'q', 'v'}};
        seeds["magic_lower_case"] = Selector(0) + Mlg(exampleBlocks, lower);
    }
    {
        mlgw::MlgWriteOptions bound0;
        // Two blocks are written although the bound is set to 0, and the selector asks for
        // position 1: its block exists but lies above the bound.
        bound0.bound = 0;
        seeds["bound0_position1"] = Selector(1) + Mlg(twoSmall, bound0);
    }
    {
        // A copy, because twoSmall is const and also serves bound0_position1. Only the second
        // block's language field is overridden.
        std::vector<MlgBlock> blocks = twoSmall;
        blocks[1].language = 0;
        seeds["block_language_mismatch"] = Selector(1) + Mlg(blocks);
    }
    {
        MlgBlock huge({Rec(1, u"a")});
        // The block holds one record but claims the largest 32-bit count, so a table size computed
        // from it in 32 bits wraps around.
        huge.count = 0xFFFFFFFFu;
        seeds["count_huge"] = Selector(0) + Mlg({huge});
    }
    // One block without records; this differs from the file of no blocks that seven_bytes starts
    // from.
    seeds["count_zero"] = Selector(0) + Mlg({MlgBlock()});
    // The second record passes 200 as its last argument although its text has two units; the
    // record before it is regular, so only one entry of the block is affected.
    seeds["text_past_end"] = Selector(0) + Mlg({{{Rec(1, u"abc"), MlgRecord(0, 2, u"de", 200)}}});
    {
        mlgw::MlgWriteOptions far;
        // The value is 16 below 2^31: adding 16 or more to it no longer fits a signed 32-bit
        // integer.
        far.offsets = {0x7FFFFFF0u};
        seeds["offset_past_end"] = Selector(0) + Mlg({{{Rec(1, u"a")}}}, far);
    }
    // The selector byte alone, which leaves a file of zero bytes behind it.
    seeds["empty_file"] = Selector(0);
    {
        // A header without its last byte: the writer's file of no blocks, cut.
        Bytes header = Mlg({});
        header.pop_back();
        seeds["seven_bytes"] = Selector(0) + header;
    }
    // The numbers run 9, 7, 7, 3, 1, 65535, 0, so a search that expects ascending order or unique
    // numbers is put to the test, along with both ends of the 16-bit range. The length 11 in the
    // string constructor is needed: without it the text would end at the inner zero, after "zero".
    seeds["duplicates_descending"] =
        Selector(0) + Mlg({{{Rec(9, u"nine"), Rec(7, u"seven b"), Rec(7, u"seven a"),
                             Rec(3, std::u16string(u"zero\0inside", 11)), Rec(1, u"", 65535), Rec(65535, u"last"),
                             Rec(0, u"first")}}});
    seeds["four_blocks_set2"] = Selector(0, 2) + four;
    seeds["four_blocks_set3_bound"] = Selector(0, 3) + four;
    seeds["four_blocks_default1_long"] = Selector(1) + four;
    // Index 5 selects position 9, the last of the ten blocks.
    seeds["ten_blocks_default9_unlisted"] = Selector(5) + ten;
    {
        mlgw::MlgWriteOptions bound;
        // With the bound at 65535, index 6 (position 65535) is within the bound, yet the file has
        // a single block.
        bound.bound = 65535;
        seeds["default65535_no_entry"] = Selector(6) + Mlg({{{Rec(1, u"a")}}}, bound);
    }
    std::map<std::string, Bytes> files;
    // The keys become paths relative to the corpus root, with forward slashes; main builds names
    // in the same form when it looks for files that are not seeds.
    for (auto &seed : seeds) files["mlg_exports/" + seed.first + ".bin"] = seed.second;
    return files;
}

// Value texts for the number and cleaning rules; the wide ones (first byte
// 0xFF, then UTF-16LE): full-width digits, a no-break space, an unpaired
// surrogate, an ideographic space.
std::map<std::string, Bytes> ValueSeeds() {
    // The decimal cases sit on both sides of the signed 32-bit limits: 2147483647 and -2147483648
    // fit, 2147483648 and -2147483649 do not. The last text has many digits through leading zeros
    // but a value that still fits, so digit count alone must not decide overflow.
    const char *const texts[] = {
        "  a  b  ", "x y  z", "\tx\t", "\"ab\"", "a\"b", "a \t\"b", " ", "\t", "\"", "a",
        "Deutsch // de", "  Deutsch  //  de ", "//x", "x//", "a/b", "a///b", "\"a//b\"",
        "0x1F", "0X1f", "0x409", "1033", "  12 // note", "0x1F // note", "0x10 // 0X20",
        "0x10 0X10", "0x", "0xG1", "0x 1F", "0x123456789", "0xFFFFFFFF", "12 0x5", "\"0x10\"",
        "-42", "12abc", "1 2", "abc", "//5", "2147483647", "2147483648", "-2147483648",
        "-2147483649", "99999999999999999999", "+7", "+-7", "\n\r\x0b\x0c 5", "00000000002147483647",
    };
    std::map<std::string, Bytes> files;
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        char name[32];
        // The index is the file name, so a text inserted in the middle renames all seeds after it;
        // append new ones at the end. The longest name with two digits takes 24 bytes with its
        // terminator, within the 32 of the buffer.
        snprintf(name, sizeof name, "value_parse/value%02zu.txt", i);
        const std::string text = texts[i];
        files[name] = Bytes(text.begin(), text.end());
    }
    const std::u16string wide[] = {u"\uff11\uff12", u"\u00a012", std::u16string(u"0x") + char16_t(0xD800) + u"1",
                                   u"\u3000-7"};
    for (size_t i = 0; i < sizeof wide / sizeof wide[0]; ++i) {
        char name[32];
        snprintf(name, sizeof name, "value_parse/wide%02zu.bin", i);
        Bytes bytes = {0xFF};
        for (char16_t u : wide[i]) {
            // Low byte first: U+FF11 becomes 11 FF, and the whole first file is FF 11 FF 12 FF.
            bytes.push_back(static_cast<uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<uint8_t>(u >> 8));
        }
        files[name] = bytes;
    }
    return files;
}

// The PO export of position 1 (Deutsch) of the fixture, as po-export writes it.
const char kPoExport[] = R"SEED(msgid ""
msgstr ""
"Project-Id-Version: app\n"
"Language: de_DE\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"X-MLG-Position: 1\n"
"X-MLG-Language: Deutsch\n"
"X-MLG-Reference: 0\n"

#. File menu
#: id:1
msgctxt "menu.file"
msgid "&File"
msgstr "&Datei"

#: id:2
msgid "Size"
msgstr "Größe"

#. Status bar
#: id:6
#, c-format
msgid "File %s not found."
msgstr "Datei %s nicht gefunden."

#: id:7
#, fuzzy, c-format
#| msgid "%d of %d file copied"
msgid "%d of %d files copied"
msgstr "%d von %d Dateien kopiert"

#: id:10
msgid ""
"First line\r\n"
"Second line"
msgstr ""
"Erste Zeile\r\n"
"Zweite Zeile"

#: id:11
msgctxt "quote"
msgid "He said \"yes\"."
msgstr "Er sagte \"ja\"."

#: id:12
#, python-brace-format
msgid "Hello {0}"
msgstr "Hallo {0}"

#: id:33
#, no-c-format
msgctxt "date.status"
msgid "%b %d, %Y"
msgstr "%d. %b %Y"

#: id:40
msgctxt "40"
msgid "May"
msgstr "Mai"
)SEED";

// A PO file of a gettext project: no numbers, matched by msgctxt and msgid;
// a plural entry, an obsolete one, an untranslated one.
const char kPoProject[] = R"SEED(msgid ""
msgstr ""
"Language: ja\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=1; plural=0;\n"

msgctxt "menu.file"
msgid "&File"
msgstr "ファイル(&F)"

msgid "Size"
msgstr "サイズ"

#, c-format
msgid "%d of %d files copied"
msgid_plural "%d of %d files copied"
msgstr[0] "%d / %d"

msgid "May"
msgstr "5月"

msgid "Hello {0}"
msgstr ""

#~ msgid "Gone"
#~ msgstr "Weg"
)SEED";

// Most faulty inputs are a copy of a good export with one edit, so each differs from it in a
// single point. The edits search for marker strings in the literals; if one is no longer found,
// find returns npos and replace throws, so change a literal and its edits together.
std::map<std::string, Bytes> ToolSeeds() {
    std::map<std::string, std::string> texts;
    const std::string po = kPoExport;
    texts["po_import/export_de.po"] = po;
    texts["po_import/project_ja.po"] = kPoProject;
    {
        std::string other = po;
        // The header now names position 2 but still the language Deutsch, so the two statements
        // contradict each other.
        other.replace(other.find("X-MLG-Position: 1"), 17, "X-MLG-Position: 2");
        texts["po_import/position_other_language.po"] = other;
    }
    {
        std::string latin = po;
        // Only the declared charset changes; the text's bytes stay as they were, so the
        // declaration no longer matches them.
        latin.replace(latin.find("charset=UTF-8"), 13, "charset=ISO-8859-1");
        texts["po_import/charset_latin1.po"] = latin;
    }
    // The export ends with a line break, so the leading one here makes the blank line that
    // separates entries. Number 2 then occurs twice, with different texts.
    texts["po_import/number_twice.po"] = po + "\n#: id:2\nmsgid \"Size!\"\nmsgstr \"Ma\u00df\"\n";
    // Cuts at the first blank line; the + 1 keeps the line break that ends the header's last line.
    texts["po_import/header_only.po"] = po.substr(0, po.find("\n\n") + 1);
    // Eight of the 12 characters are msgstr, the space and the opening quote, so the file ends
    // inside the string, after "&Dat.
    texts["po_import/unterminated.po"] = po.substr(0, po.find("msgstr \"&Datei") + 12);

    // The XLIFF 2.0 and 1.2 exports of the same position, cut to a few
    // units each: a placeholder, a stale translation, a line break, a key.
    const std::string xliff2 = R"SEED(<?xml version="1.0" encoding="UTF-8"?>
<xliff xmlns="urn:oasis:names:tc:xliff:document:2.0" version="2.0" srcLang="en-US" trgLang="de-DE">
  <file id="f1" original="app.csv" canResegment="no" xml:space="preserve">
    <notes>
      <note category="X-MLG-Position">1</note>
      <note category="X-MLG-Reference">0</note>
    </notes>
    <unit id="1" name="menu.file">
      <notes>
        <note category="description">File menu</note>
        <note category="key">menu.file</note>
      </notes>
      <segment state="translated">
        <source>&amp;File</source>
        <target>&amp;Datei</target>
      </segment>
    </unit>
    <unit id="6">
      <originalData>
        <data id="d1">%s</data>
      </originalData>
      <segment state="translated">
        <source>File <ph id="1" dataRef="d1" equiv="%s" disp="%s"/> not found.</source>
        <target>Datei <ph id="1" dataRef="d1" equiv="%s" disp="%s"/> nicht gefunden.</target>
      </segment>
    </unit>
    <unit id="7">
      <notes>
        <note category="previous-source">%d of %d file copied</note>
      </notes>
      <originalData>
        <data id="d1">%d</data>
      </originalData>
      <segment state="initial">
        <source><ph id="1" dataRef="d1" equiv="%d" disp="%d"/> of <ph id="2" dataRef="d1" equiv="%d" disp="%d"/> files copied</source>
        <target><ph id="1" dataRef="d1" equiv="%d" disp="%d"/> von <ph id="2" dataRef="d1" equiv="%d" disp="%d"/> Dateien kopiert</target>
      </segment>
    </unit>
    <unit id="10">
      <segment state="final">
        <source>First line&#13;
Second line</source>
        <target>Erste <cp hex="0001"/>Zeile&#13;
Zweite Zeile</target>
      </segment>
    </unit>
    <unit id="40">
      <segment>
        <source>May</source>
        <target>Mai</target>
      </segment>
      <segment state="reviewed">
        <source></source>
        <target></target>
      </segment>
    </unit>
  </file>
</xliff>
)SEED";
    // Besides the other syntax, this one has what the 2.0 text lacks: targets whose placeholders
    // come in another order than in the source (units 7 and 33), and a unit without any target
    // (41).
    const std::string xliff12 = R"SEED(<?xml version="1.0" encoding="UTF-8"?>
<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">
  <file original="app.csv" source-language="en-US" target-language="de-DE" datatype="plaintext">
    <header>
      <tool tool-id="mlgtool" tool-name="mlgtool"/>
      <note from="X-MLG-Position">1</note>
      <note from="X-MLG-Reference">0</note>
    </header>
    <body>
      <trans-unit id="1" resname="menu.file" xml:space="preserve">
        <source>&amp;File</source>
        <target state="translated">&amp;Datei</target>
        <note from="key">menu.file</note>
      </trans-unit>
      <trans-unit id="6" xml:space="preserve">
        <source>File <x id="1" equiv-text="%s"/> not found.</source>
        <target state="signed-off">Datei <x id="1" equiv-text="%s"/> nicht gefunden.</target>
      </trans-unit>
      <trans-unit id="7" xml:space="preserve">
        <source><x id="1" equiv-text="%d"/> of <x id="2" equiv-text="%d"/> files copied</source>
        <target state="needs-review-translation"><x id="2" equiv-text="%d"/> von <x id="1" equiv-text="%d"/> Dateien kopiert</target>
        <note from="previous-source">%d of %d file copied</note>
      </trans-unit>
      <trans-unit id="33" resname="date.status" xml:space="preserve">
        <source><x id="1" equiv-text="%b"/> <x id="2" equiv-text="%d"/>, <x id="3" equiv-text="%Y"/></source>
        <target><x id="2" equiv-text="%d"/>. <x id="1" equiv-text="%b"/> <x id="3" equiv-text="%Y"/></target>
      </trans-unit>
      <trans-unit id="41" xml:space="preserve">
        <source>May</source>
      </trans-unit>
    </body>
  </file>
</xliff>
)SEED";
    texts["xliff_import/export_de_2.0.xlf"] = xliff2;
    texts["xliff_import/export_de_1.2.xlf"] = xliff12;
    {
        std::string bad = xliff2;
        // Only the first closing tag is misspelled, so the parser meets the mismatch after a
        // regular start of the document.
        bad.replace(bad.find("</target>"), 9, "</targot>");
        texts["xliff_import/not_well_formed.xlf"] = bad;
    }
    {
        std::string entity = xliff12;
        // A replace of length 0 is an insertion. The DOCTYPE has to stand after the XML
        // declaration and before the root element, hence the search for "<xliff ".
        entity.replace(entity.find("<xliff "), 0, "<!DOCTYPE xliff [<!ENTITY e \"Eintrag\">]>\n");
        // The ten characters of &amp;Datei give way to a reference to the entity declared just
        // above.
        entity.replace(entity.find("&amp;Datei"), 10, "&e;");
        texts["xliff_import/entity.xlf"] = entity;
    }
    {
        std::string twice = xliff2;
        // Unit 6 takes the number of the unit before it, so number 1 occurs twice.
        twice.replace(twice.find("<unit id=\"6\">"), 13, "<unit id=\"1\">");
        texts["xliff_import/number_twice.xlf"] = twice;
    }

    // CSV sources: the fixture, the sample's shape with numbered columns,
    // what spreadsheets save, and the faults the reader names.
    const std::string csv = qvrfuzz::ToolFixtureCsv();
    texts["csv_build/fixture.csv"] = csv;
    // Row 6 has an empty aux, a comma inside quotes, a value that is itself quoted through doubled
    // quotes, and an empty last field; row 7 has the largest 16-bit aux and both an unquoted and a
    // quoted empty field.
    texts["csv_build/numbered_columns.csv"] = "id,aux,0,1,2\n5,0,Size,Gr\u00f6\u00dfe,\u30b5\u30a4\u30ba\n"
                                              "6,,\"a,b\",\"\"\"q\"\"\",\n7,65535,x,,\"\"\n";
    texts["csv_build/bom_crlf.csv"] = "\xef\xbb\xbf" "id,aux,English,Deutsch\r\n1,0,One,Eins\r\n2,0,Two,Zwei\r\n";
    texts["csv_build/semicolons.csv"] = "id;aux;English;Deutsch\r\n1;0;One;Eins\r\n";
    // The length is given because the text is full of zero bytes: two for the byte order mark and
    // two for each of the six characters of "id,aux" make 14.
    texts["csv_build/utf16le.csv"] = std::string("\xff\xfei\0d\0,\0a\0u\0x\0", 14);
    // The quote is never closed, so the line break and the next row fall inside the field.
    texts["csv_build/bad_quote.csv"] = "id,aux,English\n1,0,\"open\n2,0,x\n";
    texts["csv_build/number_twice.csv"] = "id,aux,English\n1,0,a\n1,0,b\n";
    // One more than the largest number a 16-bit field holds.
    texts["csv_build/number_too_large.csv"] = "id,aux,English\n65536,0,a\n";
    // The literal is split before the e because a hex escape takes every hex digit that follows:
    // \xdfe would be one escape, out of range for a char.
    texts["csv_build/windows_1252.csv"] = "id,aux,English\n1,0,Gr\xf6\xdf" "e\n";

    std::map<std::string, Bytes> files;
    for (auto &t : texts) files[t.first] = Bytes(t.second.begin(), t.second.end());
    return files;
}

// Returns false only when the file cannot be opened; an empty file is a success with an empty
// result, which matters because the caller reports false as missing.
bool ReadFile(const fs::path &path, Bytes &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

// Makes all seeds in memory first, then either compares or writes them, so both modes work from
// the same set. Exit code 2 is for wrong usage, 1 for a failed comparison or write.
int main(int argc, char **argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (!(argc == 2 || check)) {
        fprintf(stderr, "usage: %s [--check] CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = fs::u8path(argv[argc - 1]);
    std::map<std::string, Bytes> files = MlgSeeds();
    // insert would keep the earlier entry on an equal key, but each group puts its files in
    // directories of its own, so none is dropped.
    for (auto &f : ValueSeeds()) files.insert(f);
    for (auto &f : ToolSeeds()) files.insert(f);

    int problems = 0;
    if (check) {
        // The first pass goes from seeds to files and finds missing or changed ones; the second
        // goes from files to seeds and finds extra ones. Problems are counted rather than ending
        // the run, so one run lists them all.
        for (const auto &f : files) {
            Bytes there;
            if (!ReadFile(root / fs::u8path(f.first), there)) {
                fprintf(stderr, "%s: missing\n", f.first.c_str());
                ++problems;
            } else if (there != f.second) {
                fprintf(stderr, "%s: differs from what the seed writer makes\n", f.first.c_str());
                ++problems;
            }
        }
        // A new corpus directory has to be added to this list too, or extra files in it go
        // unnoticed.
        for (const char *dir : {"mlg_exports", "value_parse", "po_import", "xliff_import", "csv_build"}) {
            std::error_code ec;
            // With the error code, a directory that does not exist gives an empty loop instead of
            // an exception; its seeds were already reported as missing above.
            for (const auto &entry : fs::directory_iterator(root / dir, ec)) {
                const std::string base = entry.path().filename().u8string();
                const std::string name = std::string(dir) + "/" + base;
                // rfind with position 0 matches only at the start of the name, so this is a prefix
                // test.
                if (files.count(name) == 0 && base.rfind("found_", 0) != 0) {
                    fprintf(stderr, "%s: not a seed of this program\n", name.c_str());
                    ++problems;
                }
            }
        }
        printf("%zu seeds, %d problems\n", files.size(), problems);
        return problems == 0 ? 0 : 1;
    }
    // Writing replaces files but deletes none: after a seed is renamed or dropped, its old file
    // stays until removed by hand, and --check reports it.
    for (const auto &f : files) {
        const fs::path path = root / fs::u8path(f.first);
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(f.second.data()), static_cast<std::streamsize>(f.second.size()));
        // A failed open also leaves the stream in a failed state, so this one test covers both.
        // The run stops at the first failure, with the files before it already written.
        if (!out) {
            fprintf(stderr, "%s: cannot write\n", path.u8string().c_str());
            return 1;
        }
    }
    printf("%zu seeds written under %s\n", files.size(), root.u8string().c_str());
    return 0;
}
