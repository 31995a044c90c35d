// qvr::Format (QVRlangW.hpp): positional arguments in the brace and numbered
// forms, natively and under Wine.
//
// Rows name what a host sees, right-to-left texts and surrogate pairs among
// them. Then mlgtool's own placeholder reader (tools/mlgtool/placeholders.cpp,
// what check reports by) judges the grammar: on rows and on thousands of
// patterns made of placeholder characters, the text Format leaves between
// arguments and the places it puts them must be those of the placeholders
// mlgtool finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "QVRlangW.hpp"
#include "placeholders.h"
#include "test_support.h"

namespace {

using qvr::Placeholders;

struct Row {
    Placeholders style;
    const char *pattern;
    std::vector<std::string> args;
    const char *expected;
};

qvr::String Format(Placeholders style, const std::string &pattern, const std::vector<std::string> &args) {
    std::vector<qvr::String> texts;
    for (const std::string &a : args) texts.push_back(qvrtest::Wide(a));
    std::vector<qvr::FormatArg> list;
    for (const qvr::String &t : texts) list.push_back(qvr::FormatArg(t));
    return qvr::FormatArgs(style, qvrtest::Wide(pattern), list.data(), list.size());
}

const char *Name(Placeholders s) { return s == Placeholders::brace ? "brace" : "numbered"; }

TEST(Format, Rows) {
    const Row rows[] = {
        {Placeholders::brace, "{0} of {1}", {"3", "7"}, "3 of 7"},
        {Placeholders::brace, "{1} of {0}", {"3", "7"}, "7 of 3"},
        {Placeholders::brace, "{0}{0}", {"ab"}, "abab"},
        {Placeholders::brace, "{} and {}", {"x", "y"}, "x and y"},
        {Placeholders::brace, "{{0}} is {0}", {"z"}, "{0} is z"},
        {Placeholders::brace, "}} {{", {}, "} {"},
        {Placeholders::brace, "[{0,5}] [{0,-5}] [{0,1}]", {"ab"}, "[   ab] [ab   ] [ab]"},
        {Placeholders::brace, "{0:N2} {0!r}", {"3.14"}, "3.14 3.14"},
        {Placeholders::brace, "{2} {name} {0.x} {0[k]}", {"a"}, "{2} {name} {0.x} {0[k]}"},
        {Placeholders::brace, "{0 {0", {"a"}, "{0 {0"},
        {Placeholders::brace, "", {"a"}, ""},
        // Right to left: the argument goes in whole where the placeholder was.
        {Placeholders::brace, "تم حذف {0} من {1}", {"٣", "١٠"}, "تم حذف ٣ من ١٠"},
        {Placeholders::brace, "הקובץ {0} נמחק", {"report.txt"}, "הקובץ report.txt נמחק"},
        {Placeholders::brace, "{0}\u200F{1}", {"שלום", "abc"}, "שלום\u200Fabc"},
        // Surrogate pairs in the pattern, around the field and in arguments.
        {Placeholders::brace, "😀{0}😀", {"𝄞"}, "😀𝄞😀"},
        {Placeholders::brace, "{0,3}|", {"😀"}, " 😀|"},  // padding counts code units, as .NET does
        {Placeholders::numbered, "%1 of %2", {"3", "7"}, "3 of 7"},
        {Placeholders::numbered, "%2 von %1", {"3", "7"}, "7 von 3"},
        {Placeholders::numbered, "%1!d! files", {"12"}, "12 files"},
        {Placeholders::numbered, "100%% %1", {"x"}, "100% x"},
        {Placeholders::numbered, "%0 %100 %1$s %3 %", {"a", "b"}, "%0 %100 %1$s %3 %"},
        {Placeholders::numbered, "%10", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "j"},
        {Placeholders::numbered, "%1 ملفًا", {"١١"}, "١١ ملفًا"},
        {Placeholders::numbered, "𝄞%1𝄞%2", {"😀", "שלום"}, "𝄞😀𝄞שלום"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(Name(row.style)) + " \"" + row.pattern + "\"");
        EXPECT_EQ(qvrtest::ToUtf8(Format(row.style, row.pattern, row.args)), row.expected);
    }
}

TEST(Format, IntegersAndTextsAsArguments) {
    const qvr::String pattern = qvrtest::Wide("{0}|{1}|{2}|{3}|{4}|{5}|{6}");
    const qvr::String name = qvrtest::Wide("Ärger");
    EXPECT_EQ(qvrtest::ToUtf8(qvr::Format(Placeholders::brace, pattern, 0, -1, INT64_MIN, UINT64_MAX,
                                          static_cast<short>(-32768), name, name.c_str())),
              "0|-1|-9223372036854775808|18446744073709551615|-32768|Ärger|Ärger");
    EXPECT_EQ(qvrtest::ToUtf8(qvr::Format(Placeholders::numbered, qvrtest::Wide("%1 %2"))), "%1 %2");
}

// ---- mlgtool's reader as the judge -------------------------------------------

std::u16string U16(const qvr::String &s) { return std::u16string(s.begin(), s.end()); }

// What Format must give by mlgtool's reading of `pattern`: each placeholder it
// finds replaced by its argument (padded to its alignment; kept as it is
// when it names none of them, or a field of one), the literal
// doubled braces or percent signs between them made single.
std::u16string ByMlgtool(Placeholders style, const std::u16string &pattern, const std::vector<std::u16string> &args) {
    const mlgtool::TextFormat format = style == Placeholders::brace ? mlgtool::TextFormat::Brace
                                                                    : mlgtool::TextFormat::Numbered;
    const mlgtool::PlaceholderScan scan = mlgtool::FindPlaceholders(pattern, format);
    std::u16string out;
    auto literal = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const char16_t c = pattern[i];
            const bool doubled = style == Placeholders::brace ? (c == u'{' || c == u'}') : c == u'%';
            if (doubled && i + 1 < to && pattern[i + 1] == c) ++i;
            out += c;
        }
    };
    size_t at = 0;
    for (const mlgtool::Placeholder &p : scan.items) {
        literal(at, p.begin);
        const std::u16string text = pattern.substr(p.begin, p.length);
        bool number = !p.argument.empty();
        for (char c : p.argument) number = number && c >= '0' && c <= '9';
        long index = number && p.argument.size() < 7 ? std::stol(p.argument) : -1;
        if (style == Placeholders::numbered) --index;
        // What follows the argument's name: a field of it (".x", "[k]"), or
        // .NET's alignment (",5", ",-5"), which pads the argument.
        size_t afterName = 1;
        while (style == Placeholders::brace && afterName < text.size() &&
               ((text[afterName] >= u'0' && text[afterName] <= u'9') || text[afterName] == u'_' ||
                (text[afterName] >= u'a' && text[afterName] <= u'z') ||
                (text[afterName] >= u'A' && text[afterName] <= u'Z')))
            ++afterName;
        const char16_t next = style == Placeholders::brace ? text[afterName] : u'}';
        const bool field = next == u'.' || next == u'[';
        if (index >= 0 && static_cast<size_t>(index) < args.size() && !field) {
            const std::u16string &a = args[static_cast<size_t>(index)];
            long width = 0;
            if (next == u',') {
                size_t k = afterName + 1;
                const bool left = text[k] == u'-';
                if (left) ++k;
                for (; k < text.size() && text[k] >= u'0' && text[k] <= u'9' && width <= 100000; ++k)
                    width = width * 10 + (text[k] - u'0');
                if (width > 100000) width = 0;
                if (left) width = -width;
            }
            const size_t pad = static_cast<size_t>(width < 0 ? -width : width);
            const size_t fill = pad > a.size() ? pad - a.size() : 0;
            out += (width > 0 ? std::u16string(fill, u' ') : u"") + a + (width < 0 ? std::u16string(fill, u' ') : u"");
        } else {
            out += text;
        }
        at = p.begin + p.length;
    }
    literal(at, pattern.size());
    return out;
}

TEST(Format, ReadsPlaceholdersAsMlgtoolDoes) {
    const std::vector<std::u16string> args = {u"<A>", u"<B>", u"<C>"};
    std::vector<qvr::FormatArg> list;
    std::vector<qvr::String> texts;
    for (const std::u16string &a : args) texts.push_back(qvr::String(a.begin(), a.end()));
    for (const qvr::String &t : texts) list.push_back(qvr::FormatArg(t));
    // Characters the two grammars are made of, and others around them.
    const std::u16string alphabet[] = {u"{", u"}", u"%", u"0", u"1", u"2", u"9", u"a", u"_", u",", u"-", u":",
                                       u"!", u"d", u"r", u".", u"[", u"]", u"$", u" ", u"\U0001F600", u"\u0645"};
    std::mt19937 random(20270102);
    for (Placeholders style : {Placeholders::brace, Placeholders::numbered}) {
        for (int round = 0; round < 20000; ++round) {
            std::u16string pattern;
            const int length = static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i) pattern += alphabet[random() % (sizeof alphabet / sizeof alphabet[0])];
            const qvr::String wide(pattern.begin(), pattern.end());
            const std::u16string got = U16(qvr::FormatArgs(style, wide, list.data(), list.size()));
            const std::u16string want = ByMlgtool(style, pattern, args);
            if (got != want) {
                ADD_FAILURE() << Name(style) << " \"" << qvrtest::ToUtf8(wide) << "\": Format gives \""
                              << qvrtest::ToUtf8(qvr::String(got.begin(), got.end())) << "\", mlgtool reads \""
                              << qvrtest::ToUtf8(qvr::String(want.begin(), want.end())) << "\"";
                return;
            }
        }
    }
}

}  // namespace
