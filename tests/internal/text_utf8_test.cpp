// The UTF-8 / UTF-16 codec of src/text: sequence bounds, the three ways of
// meeting what cannot be converted, and round trips checked against the test
// support's own codec.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "test_support.h"
#include "text/utf8.h"

namespace {

std::string HexOf(const std::string &bytes) { return qvrtest::Hex(bytes); }

// Gives four hex digits for each unit, separated by spaces, as the rows write them: U+1F600 prints
// as "D83D DE00". Unpaired surrogates stay visible this way, where converting them to text could
// fail or hide them.
std::string UnitsOf(const std::u16string &text) {
    std::string out;
    // A space, four digits and the terminator need 6 of the 8 chars; a 16-bit unit cannot print
    // more than four digits.
    char unit[8];
    for (char16_t c : text) {
        std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

TEST(TextUtf8, SequenceBoundsFollowTheUnicodeDefinition) {
    struct Row {
        const char *name;
        std::string bytes;
        size_t length;  // 0: not well-formed
        uint32_t codePoint;
    };
    // The rejected rows sit just past a limit. E0 9F BF would decode to 0x7FF, which fits in two
    // bytes; F0 8F BF BF to 0xFFFF, which fits in three; F4 90 80 80 to 0x110000, one beyond the
    // last code point. Decoding the bits alone is therefore not enough, and the second byte's
    // range depends on the lead byte.
    const Row rows[] = {
        {"ASCII", "A", 1, 0x41},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"U+0080, the first of two bytes", "\xC2\x80", 2, 0x80},
        {"U+07FF", "\xDF\xBF", 2, 0x7FF},
        {"U+0800, the first of three", "\xE0\xA0\x80", 3, 0x800},
        {"U+D7FF, below the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
        {"U+E000, above them", "\xEE\x80\x80", 3, 0xE000},
        {"U+FFFF", "\xEF\xBF\xBF", 3, 0xFFFF},
        {"U+10000, the first of four", "\xF0\x90\x80\x80", 4, 0x10000},
        {"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"overlong NUL", "\xC0\x80", 0, 0},
        {"overlong two bytes (C1)", "\xC1\xBF", 0, 0},
        {"overlong three", "\xE0\x9F\xBF", 0, 0},
        {"overlong four", "\xF0\x8F\xBF\xBF", 0, 0},
        {"a surrogate, U+D800", "\xED\xA0\x80", 0, 0},
        {"a surrogate, U+DFFF", "\xED\xBF\xBF", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
        {"lead byte FF", "\xFF", 0, 0},
        {"a continuation byte alone", "\x80", 0, 0},
        {"second byte not a continuation", "\xC3\x41", 0, 0},
        {"third byte not a continuation", "\xE2\x82\x41", 0, 0},
    };
    for (const Row &row : rows) {
        // Preset to a number above the last code point, so a decoder that reports a length without
        // storing the character fails, also in the NUL row, where a preset of 0 would pass.
        uint32_t cp = 0xABCDEF;
        const auto *p = reinterpret_cast<const unsigned char *>(row.bytes.data());
        EXPECT_EQ(TextUtf8Sequence(p, row.bytes.size(), &cp), row.length) << row.name;
        if (row.length != 0) {
            EXPECT_EQ(cp, row.codePoint) << row.name;
            // One byte short of the sequence is not well-formed.
            if (row.length > 1) {
                EXPECT_EQ(TextUtf8Sequence(p, row.length - 1, &cp), 0u) << row.name << ", cut";
            }
        }
        // The two functions can be compared directly because the bytes of a row are either exactly
        // one sequence or not well-formed at all.
        EXPECT_EQ(TextIsUtf8(row.bytes.data(), row.bytes.size()), row.length != 0) << row.name;
    }
}

TEST(TextUtf8, BytesToUnitsInEachMode) {
    struct Row {
        const char *name;
        std::string bytes;
        const char *strict;   // nullptr: fails
        const char *replace;  // units under kReplace
        const char *escaped;  // units under kBytes
    };
    // Under kBytes a bad byte b becomes the unit 0xDC00 + b, so E9 gives DCE9. ED B2 80 is the
    // encoded form of U+DC80, itself one of those units; if it were decoded, it would turn back
    // into the single byte 80. Escaping its three bytes one by one keeps the way back unambiguous.
    // A cut sequence likewise gives one unit for each of its bytes.
    const Row rows[] = {
        {"empty", "", "", "", ""},
        {"ASCII and BMP", "a\xC3\xA9\xE6\x97\xA5", "0061 00E9 65E5", "0061 00E9 65E5", "0061 00E9 65E5"},
        {"beyond the BMP: a pair", "\xF0\x9F\x98\x80", "D83D DE00", "D83D DE00", "D83D DE00"},
        {"Latin-1 byte", "caf\xE9", nullptr, "0063 0061 0066 FFFD", "0063 0061 0066 DCE9"},
        {"cut sequence at the end", "\xE2\x82", nullptr, "FFFD FFFD", "DCE2 DC82"},
        {"encoded surrogate", "\xED\xB2\x80", nullptr, "FFFD FFFD FFFD", "DCED DCB2 DC80"},
        {"overlong slash", "\xC0\xAF", nullptr, "FFFD FFFD", "DCC0 DCAF"},
        {"good after bad", "\xFF" "A\xC3\xA4", nullptr, "FFFD 0041 00E4", "DCFF 0041 00E4"},
    };
    for (const Row &row : rows) {
        // The marker shows that the conversion appends. After a failure only the marker is
        // checked, so what else the string then holds is not fixed here.
        std::u16string strict = u"<";
        bool ok = TextUtf8ToUtf16(row.bytes.data(), row.bytes.size(), TextInvalid::kFail, strict);
        EXPECT_EQ(ok, row.strict != nullptr) << row.name;
        if (ok) {
            EXPECT_EQ(UnitsOf(strict.substr(1)), row.strict) << row.name << ": appended after what was there";
        }
        EXPECT_EQ(strict[0], u'<') << row.name;
        std::u16string replace, escaped;
        EXPECT_TRUE(TextUtf8ToUtf16(row.bytes.data(), row.bytes.size(), TextInvalid::kReplace, replace));
        EXPECT_TRUE(TextUtf8ToUtf16(row.bytes.data(), row.bytes.size(), TextInvalid::kBytes, escaped));
        EXPECT_EQ(UnitsOf(replace), row.replace) << row.name;
        EXPECT_EQ(UnitsOf(escaped), row.escaped) << row.name;
    }
}

TEST(TextUtf8, UnitsToBytesInEachMode) {
    struct Row {
        const char *name;
        std::u16string units;
        const char *strict;   // hex; nullptr: fails
        const char *replace;  // hex under kReplace
        const char *escaped;  // hex under kBytes; nullptr: fails
    };
    const Row rows[] = {
        {"ASCII, two and three bytes", u"a\u00E9\u65E5", "61 C3 A9 E6 97 A5", "61 C3 A9 E6 97 A5", "61 C3 A9 E6 97 A5"},
        {"a pair", u"\U0001F600", "F0 9F 98 80", "F0 9F 98 80", "F0 9F 98 80"},
        {"a byte stands in a name", u"caf\xDCE9", nullptr, "63 61 66 EF BF BD", "63 61 66 E9"},
        {"the lowest byte escape", u"\xDC80", nullptr, "EF BF BD", "80"},
        {"no byte below 0x80", u"\xDC7F", nullptr, "EF BF BD", nullptr},
        {"a high surrogate alone", u"a\xD83D", nullptr, "61 EF BF BD", nullptr},
        {"two high surrogates, then a pair", u"\xD83D\xD83D\xDE00", nullptr, "EF BF BD F0 9F 98 80", nullptr},
        {"a low surrogate before a high one", u"\xDE00\xD83D", nullptr, "EF BF BD EF BF BD", nullptr},
    };
    for (const Row &row : rows) {
        std::string strict, replace, escaped;
        bool ok = TextUtf16ToUtf8(row.units.data(), row.units.size(), TextInvalid::kFail, strict);
        EXPECT_EQ(ok, row.strict != nullptr) << row.name;
        if (ok) {
            EXPECT_EQ(HexOf(strict), row.strict) << row.name;
        }
        EXPECT_TRUE(TextUtf16ToUtf8(row.units.data(), row.units.size(), TextInvalid::kReplace, replace));
        EXPECT_EQ(HexOf(replace), row.replace) << row.name;
        ok = TextUtf16ToUtf8(row.units.data(), row.units.size(), TextInvalid::kBytes, escaped);
        EXPECT_EQ(ok, row.escaped != nullptr) << row.name;
        if (ok) {
            EXPECT_EQ(HexOf(escaped), row.escaped) << row.name;
        }
    }
}

TEST(TextUtf8, EveryByteStringComesBackWholeAsAFileName) {
    std::mt19937 random(20261224);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 12, '\0');
        for (char &b : bytes) {
            // Mostly bytes of UTF-8 lead and continuation ranges.
            uint32_t r = random();
            // One draw in four gives any byte; the others give 0x80 to 0xF7. With r = 0x4201 the
            // remainder is 1 and r >> 8 is 0x42, so the byte is 0x80 + 0x42 = 0xC2, a lead byte.
            // Random bytes alone would form far fewer valid or nearly valid sequences.
            b = static_cast<char>(r % 4 == 0 ? r >> 8 : 0x80 + (r >> 8) % 0x78);
        }
        std::u16string units;
        ASSERT_TRUE(TextUtf8ToUtf16(bytes.data(), bytes.size(), TextInvalid::kBytes, units));
        std::string back;
        // This works for any input because escapes are low surrogates, while a decoded high
        // surrogate comes with its own low one. An escape can thus neither complete a pair nor be
        // taken for decoded text.
        ASSERT_TRUE(TextUtf16ToUtf8(units.data(), units.size(), TextInvalid::kBytes, back)) << HexOf(bytes);
        ASSERT_EQ(HexOf(back), HexOf(bytes)) << "round " << round;
    }
}

TEST(TextUtf8, WellFormedTextAgreesWithTheTestCodec) {
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        std::u16string text;
        for (int n = random() % 8; n > 0; --n) {
            uint32_t cp;
            // The ranges match the lengths of one to four bytes: case 1 ends at 0x80 + 0x77F =
            // 0x7FF and case 2 at 0xD7FF. Surrogates must not be drawn, since kFail would refuse
            // them.
            switch (random() % 4) {
                case 0: cp = random() % 0x80; break;
                case 1: cp = 0x80 + random() % 0x780; break;
                case 2: cp = 0x800 + random() % (0xD800 - 0x800); break;
                default: cp = 0x10000 + random() % 0x100000; break;
            }
            TextAppendUtf16(cp, text);
        }
        const qvrtest::WString wide(text.begin(), text.end());
        std::string bytes;
        ASSERT_TRUE(TextUtf16ToUtf8(text.data(), text.size(), TextInvalid::kFail, bytes));
        // The independent codec is needed here: an encoder and decoder that share the same mistake
        // would still pass the round trip below.
        ASSERT_EQ(HexOf(bytes), HexOf(qvrtest::ToUtf8(wide))) << "round " << round;
        std::u16string back;
        ASSERT_TRUE(TextUtf8ToUtf16(bytes.data(), bytes.size(), TextInvalid::kFail, back));
        ASSERT_EQ(UnitsOf(back), UnitsOf(text)) << "round " << round;
    }
}

// The per-character rules, which every converter of the system uses: each
// character's bytes read back through the decoder as the character, for
// every code point outside the surrogates; every lead byte's length is the
// decoder's.
TEST(TextUtf8Char, EveryCodePointEncodesToWhatTheDecoderReadsBack) {
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (TextIsSurrogate(cp)) continue;
        // The fifth byte is a guard behind the longest sequence; it must still be 0xA5 after
        // encoding, or the encoder wrote past the size callers reserve.
        unsigned char bytes[kTextUtf8MaxBytes + 1] = {0, 0, 0, 0, 0xA5};
        const size_t n = TextUtf8Encode(cp, bytes);
        ASSERT_EQ(n, TextUtf8Length(cp)) << std::hex << cp;
        ASSERT_EQ(bytes[kTextUtf8MaxBytes], 0xA5) << std::hex << cp;
        ASSERT_EQ(TextUtf8LeadLength(bytes[0]), n) << std::hex << cp;
        uint32_t back = 0xFFFFFFFF;
        ASSERT_EQ(TextUtf8Sequence(bytes, n, &back), n) << std::hex << cp;
        ASSERT_EQ(back, cp);
        // A character below 0x10000 is one UTF-16 unit and the others are two, so a buffer of
        // units times kTextUtf8MaxBytesPerUnit has room for the whole conversion.
        ASSERT_LE(n, cp < 0x10000 ? kTextUtf8MaxBytesPerUnit : 2 * kTextUtf8MaxBytesPerUnit) << std::hex << cp;
    }
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        // A lead byte with no sequence of its own length is no lead byte.
        const size_t n = TextUtf8LeadLength(static_cast<unsigned char>(lead));
        bool starts = false;
        // From 0x800 on, a step of 0x40 changes the byte before the last and so cannot jump over a
        // lead byte: a three-byte lead spans up to 0x1000 code points and a four-byte one more.
        // Below 0x800 a lead covers just 0x40, so all are tried. C0, C1 and F5 to FF are found for
        // no character, and their length must be 0.
        for (uint32_t cp = 0x80; cp <= 0x10FFFF && !starts; cp += cp < 0x800 ? 1 : 0x40) {
            unsigned char bytes[kTextUtf8MaxBytes];
            if (!TextIsSurrogate(cp) && TextUtf8Encode(cp, bytes) > 1 && bytes[0] == lead) starts = true;
        }
        EXPECT_EQ(n != 0, starts) << "lead byte " << std::hex << lead;
    }
}

TEST(TextUtf8Char, CharactersOfUtf16AndTheCutsBetweenThem) {
    struct Row {
        const char *name;
        std::u16string units;
        uint32_t codePoint;  // of the character at the start
        size_t taken;
        bool splitAfterOne;  // a cut after the first unit splits a pair
    };
    // A pair is 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = 0x1F600. A surrogate without its partner comes back as its own value with
    // one unit taken, so a caller moves on and can detect it with TextIsSurrogate.
    const Row rows[] = {
        {"ASCII", u"ab", 'a', 1, false},
        {"the last unit below the surrogates", u"\uD7FFa", 0xD7FF, 1, false},
        {"a pair", u"\U0001F600", 0x1F600, 2, true},
        {"the first pair", u"\U00010000", 0x10000, 2, true},
        {"the last pair", u"\U0010FFFF", 0x10FFFF, 2, true},
        {"a high surrogate alone at the end", u"\xD83D", 0xD83D, 1, false},
        {"a high surrogate before another", u"\xD83D\xD83D", 0xD83D, 1, false},
        {"a low surrogate first", u"\xDE00\xD83D", 0xDE00, 1, false},
        {"the first unit above the surrogates", u"\uE000", 0xE000, 1, false},
    };
    for (const Row &row : rows) {
        size_t taken = 0;
        EXPECT_EQ(TextUtf16Next(row.units.data(), row.units.size(), &taken), row.codePoint) << row.name;
        EXPECT_EQ(taken, row.taken) << row.name;
        EXPECT_EQ(TextIsSurrogate(row.codePoint), row.codePoint >= 0xD800 && row.codePoint < 0xE000) << row.name;
        // For the rows of a single unit, position 1 is the end of the text, where no cut can split
        // anything, even behind a high surrogate.
        EXPECT_EQ(TextSplitsPair(row.units.data(), row.units.size(), 1), row.splitAfterOne) << row.name;
        EXPECT_FALSE(TextSplitsPair(row.units.data(), row.units.size(), 0)) << row.name;
        EXPECT_FALSE(TextSplitsPair(row.units.data(), row.units.size(), row.units.size())) << row.name;
        // Only one unit may be read: a pair cannot be seen.
        EXPECT_EQ(TextUtf16Next(row.units.data(), 1, &taken), uint32_t(row.units[0])) << row.name;
        EXPECT_EQ(taken, 1u) << row.name;
    }
    // Both ends of each range are probed with the unit just outside, as DBFF and DC00 are
    // neighbours and a limit off by one would mistake one half of a pair for the other.
    EXPECT_TRUE(TextIsHighSurrogate(0xD800) && TextIsHighSurrogate(0xDBFF) && !TextIsHighSurrogate(0xDC00));
    EXPECT_TRUE(TextIsLowSurrogate(0xDC00) && TextIsLowSurrogate(0xDFFF) && !TextIsLowSurrogate(0xE000));
    EXPECT_FALSE(TextIsLowSurrogate(0xDBFF) || TextIsHighSurrogate(0xD7FF));
}

}  // namespace
