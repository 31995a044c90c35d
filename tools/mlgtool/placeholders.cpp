/*
 * Finds the placeholders of five format syntaxes in UTF-16 text and tells how a translation's
 * differ from its reference's. Each syntax has a parser that looks at one start character and
 * returns a Directive, with length 0 when none starts there; ParseAt picks the parser.
 * FindPlaceholders walks a text with it and gives every placeholder an argument name, counting
 * those that name none. Detection and comparison work on that list, while AnyPlaceholderLength
 * asks the parsers directly. Nothing is kept between calls.
 */
#include "placeholders.h"

#include <map>
#include <set>

#include "mlg_text.h"

namespace mlgtool {

namespace {

// ASCII digits only, as with the letters below: digits of other scripts in a translation never
// count as part of a directive.
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsIdentStart(char16_t c) { return IsLetter(c) || c == '_'; }
bool IsIdent(char16_t c) { return IsIdentStart(c) || IsDigit(c); }
bool In(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

// Takes the end, not a length. The result is UTF-8, so a name in "%(...)" may hold characters
// beyond ASCII.
std::string Ascii(std::u16string_view t, size_t b, size_t e) { return mlgw::Utf16ToUtf8(t.substr(b, e - b)); }

// One directive at a start character, as a parser of a format reads it.
struct Directive {
    size_t length = 0;        // 0: none starts here
    bool literal = false;     // "%%", "{{", "}}": no placeholder
    bool positional = false;  // printf "%N$", python "%(name)", brace "{0}"/"{name}" (not "{}")
    std::string argument;     // the explicit argument ("" for the next one in order)
    std::string type;
    std::vector<std::string> stars;  // printf: arguments of "*" width and precision ("" for the next)
};

// Skips "digits$" at t[j]; true with `number` set when there is one.
bool PositionAt(std::u16string_view t, size_t &j, std::string &number) {
    // `j` moves only on success. In "%2$s" the number is "2" and `j` ends on the 's'; in "%5d"
    // there is no '$', so the 5 is left to be read as a width.
    size_t k = j;
    while (k < t.size() && IsDigit(t[k])) ++k;
    if (k == j || t[j] == '0' || k >= t.size() || t[k] != '$') return false;
    number = Ascii(t, j, k);
    j = k + 1;
    return true;
}

// "*", "*N$" or digits, for a printf width or precision.
void PrintfNumber(std::u16string_view t, size_t &j, Directive &d) {
    // A '*' takes an argument of its own, which is recorded; plain digits are skipped, since a
    // width or precision does not change which arguments are used.
    if (j < t.size() && t[j] == '*') {
        ++j;
        std::string n;
        d.stars.push_back(PositionAt(t, j, n) ? n : "");
        return;
    }
    while (j < t.size() && IsDigit(t[j])) ++j;
}

// Conversions that read the same kind of argument share a letter, so a translation may write %x
// for %u or %i for %d. Signed and unsigned stay apart, and c, s, S, p and n each stand for
// themselves.
std::string PrintfKind(char16_t c) {
    if (c == 'd' || c == 'i') return "d";
    if (In(u"ouxX", c)) return "u";
    if (In(u"eEfFgGaA", c)) return "f";
    return std::string(1, static_cast<char>(c));
}

// "%%", a literal percent sign in every '%' format.
bool LiteralPercent(std::u16string_view t, size_t i, Directive &d) {
    if (i + 1 >= t.size() || t[i + 1] != '%') return false;
    d.length = 2;
    d.literal = true;
    return true;
}

Directive ParsePrintf(std::u16string_view t, size_t i) {
    Directive d;
    size_t j = i + 1;
    if (LiteralPercent(t, i, d)) return d;
    // Read before the flags, as printf orders them. A space is not accepted as a flag below, so
    // "50% done" holds no placeholder.
    d.positional = PositionAt(t, j, d.argument);
    while (j < t.size() && In(u"-+#0'", t[j])) ++j;
    PrintfNumber(t, j, d);
    if (j < t.size() && t[j] == '.') {
        ++j;
        PrintfNumber(t, j, d);
    }
    const size_t lengthStart = j;
    // Longer modifiers come before their own beginnings: with "h" first, "%hhd" would stop at the
    // second 'h' and be refused.
    static const std::u16string_view lengths[] = {u"I64", u"I32", u"hh", u"ll", u"h", u"l", u"L",
                                                  u"q",   u"j",   u"z",  u"t",  u"I", u"w"};
    for (std::u16string_view l : lengths)
        if (t.substr(j, l.size()) == l) {
            j += l.size();
            break;
        }
    // Text that breaks off or has an unknown conversion is no directive, and the half-filled one
    // is dropped for an empty one.
    if (j >= t.size() || !In(u"diouxXeEfFgGaAcspSn", t[j])) return Directive{};
    // The length modifier is part of the type, because it changes the size of the argument read:
    // "%ld" gives "ld" and does not match "%d".
    d.type = Ascii(t, lengthStart, j) + PrintfKind(t[j]);
    d.length = j + 1 - i;
    return d;
}

Directive ParsePython(std::u16string_view t, size_t i) {
    Directive d;
    size_t j = i + 1;
    if (LiteralPercent(t, i, d)) return d;
    if (j < t.size() && t[j] == '(') {
        size_t close = t.find(u')', j + 1);
        // Without a closing parenthesis this is ordinary text.
        if (close == std::u16string_view::npos) return Directive{};
        d.positional = true;
        d.argument = Ascii(t, j + 1, close);
        j = close + 1;
    }
    while (j < t.size() && In(u"#0- +", t[j])) ++j;
    if (j < t.size() && t[j] == '*') {
        // Python has no numbered '*', so its argument is the next in order.
        d.stars.push_back("");
        ++j;
    } else {
        while (j < t.size() && IsDigit(t[j])) ++j;
    }
    if (j < t.size() && t[j] == '.') {
        ++j;
        if (j < t.size() && t[j] == '*') {
            d.stars.push_back("");
            ++j;
        } else {
            while (j < t.size() && IsDigit(t[j])) ++j;
        }
    }
    while (j < t.size() && In(u"hlL", t[j])) ++j;
    if (j >= t.size() || !In(u"diouxXeEfFgGcrsa", t[j])) return Directive{};
    const char16_t c = t[j];
    // Length modifiers were skipped without a trace, as Python ignores them. The integer
    // conversions count as one type, and r, s and a all as "s", since they accept any value.
    d.type = In(u"diouxX", c) ? "d" : In(u"eEfFgG", c) ? "f" : c == 'c' ? "c" : "s";
    d.length = j + 1 - i;
    return d;
}

Directive ParseBrace(std::u16string_view t, size_t i) {
    Directive d;
    const size_t n = t.size();
    // A closing brace matters only when doubled; a single one returns length 0 and is passed over
    // as text.
    if (t[i] == '}') {
        if (i + 1 < n && t[i + 1] == '}') {
            d.length = 2;
            d.literal = true;
        }
        return d;
    }
    size_t j = i + 1;
    if (j < n && t[j] == '{') {
        d.length = 2;
        d.literal = true;
        return d;
    }
    const size_t nameStart = j;
    if (j < n && IsDigit(t[j])) {
        while (j < n && IsDigit(t[j])) ++j;
    } else if (j < n && IsIdentStart(t[j])) {
        while (j < n && IsIdent(t[j])) ++j;
    }
    // Only the name before any '.' or '[' is the argument, so "{user.name}" and "{user.id}" both
    // use "user". It is empty for "{}", which takes the next argument in order.
    d.argument = Ascii(t, nameStart, j);
    d.positional = !d.argument.empty();
    // Attributes and indexes: ".name", "[key]".
    while (j < n && (t[j] == '.' || t[j] == '[')) {
        if (t[j] == '.') {
            size_t k = j + 1;
            if (k >= n || !IsIdentStart(t[k])) return Directive{};
            while (k < n && IsIdent(t[k])) ++k;
            j = k;
        } else {
            size_t close = t.find(u']', j + 1);
            // An index that is empty or not closed makes the whole thing ordinary text.
            if (close == std::u16string_view::npos || close == j + 1) return Directive{};
            j = close + 1;
        }
    }
    // In "{0,-10:N2}" this passes over ",-10" and leaves `j` on the ':'. A comma without digits
    // after it is refused.
    if (j < n && t[j] == ',' && !d.argument.empty()) {  // .NET alignment
        size_t k = j + 1;
        if (k < n && t[k] == '-') ++k;
        const size_t digits = k;
        while (k < n && IsDigit(t[k])) ++k;
        if (k == digits) return Directive{};
        j = k;
    }
    // With another letter `j` stays on the '!', and the test for the closing brace refuses the
    // field.
    if (j + 1 < n && t[j] == '!' && In(u"rsa", t[j + 1])) j += 2;
    if (j < n && t[j] == ':') {
        // The format spec runs to the closing brace; it may hold one level of
        // nested fields ("{0:{width}}").
        ++j;
        while (j < n && t[j] != '}') {
            if (t[j] == '{') {
                // A nested field is passed over as part of the spec, so its '}' does not end the
                // outer field.
                size_t close = t.find(u'}', j + 1);
                if (close == std::u16string_view::npos) return Directive{};
                j = close + 1;
            } else if (t[j] == '\n' || t[j] == '\r') {
                // A format spec does not run over a line end, so a brace that opens a block of
                // several lines is not taken for a field.
                return Directive{};
            } else {
                ++j;
            }
        }
    }
    if (j >= n || t[j] != '}') return Directive{};
    d.length = j + 1 - i;
    return d;
}

// Letters of strftime fields, and those no printf conversion shares (the
// evidence of a date format).
constexpr std::u16string_view kStrftimeFields = u"aAbBcCdDeFgGhHIjklmMnpPrRsStTuUVwWxXyYzZ+";
constexpr std::u16string_view kStrftimeOnly = u"YymHMbBUWVZTRP";

Directive ParseStrftime(std::u16string_view t, size_t i) {
    Directive d;
    size_t j = i + 1;
    if (LiteralPercent(t, i, d)) return d;
    // One flag, a width and an E or O modifier may come before the field's letter; none of them is
    // recorded.
    if (j < t.size() && In(u"_-0^#", t[j])) ++j;
    while (j < t.size() && IsDigit(t[j])) ++j;
    if (j < t.size() && (t[j] == 'E' || t[j] == 'O')) ++j;
    if (j >= t.size() || !In(kStrftimeFields, t[j])) return Directive{};
    // The field's letter is its argument: "%-d" and "%d" are the same one.
    d.argument = std::string(1, static_cast<char>(t[j]));
    d.positional = true;
    d.length = j + 1 - i;
    return d;
}

Directive ParseNumbered(std::u16string_view t, size_t i) {
    Directive d;
    size_t j = i + 1;
    if (LiteralPercent(t, i, d)) return d;
    // Qt's "%L1" is argument 1 written with the locale's digit grouping: the
    // same argument as "%1", so a translation may use either.
    if (j < t.size() && t[j] == 'L') ++j;
    const size_t digits = j;
    while (j < t.size() && IsDigit(t[j])) ++j;
    // One or two digits without a leading zero, so "%0" and "%100" are none. A '$' after the
    // digits makes it printf's numbered form, which is left to that parser.
    if (j == digits || t[digits] == '0' || j - digits > 2 || (j < t.size() && t[j] == '$')) return Directive{};
    d.argument = Ascii(t, digits, j);
    d.positional = true;
    // "%1" means the same as "%1!s!" to FormatMessage, so both get the type "s".
    d.type = "s";
    if (j < t.size() && t[j] == '!') {
        size_t close = t.find(u'!', j + 1);
        // At most seven characters may stand between the marks. Otherwise the '!' is punctuation
        // and the placeholder ends at its digits, as in "Delete %1!".
        if (close != std::u16string_view::npos && close > j + 1 && close - j <= 8) {
            d.type = Ascii(t, j + 1, close);
            j = close + 1;
        }
    }
    d.length = j - i;
    return d;
}

// `i` must lie inside the text. A start character that does not belong to the format gives length
// 0.
Directive ParseAt(std::u16string_view t, size_t i, TextFormat format) {
    const char16_t c = t[i];
    switch (format) {
    case TextFormat::Printf: return c == '%' ? ParsePrintf(t, i) : Directive{};
    case TextFormat::Python: return c == '%' ? ParsePython(t, i) : Directive{};
    case TextFormat::Brace: return c == '{' || c == '}' ? ParseBrace(t, i) : Directive{};
    case TextFormat::Strftime: return c == '%' ? ParseStrftime(t, i) : Directive{};
    case TextFormat::Numbered: return c == '%' ? ParseNumbered(t, i) : Directive{};
    case TextFormat::None: break;
    }
    return Directive{};
}

// True for names of lower-case ASCII letters, digits and '_' that do not start with a digit.
bool LowerName(const std::string &name) {
    if (name.empty() || !(name[0] == '_' || (name[0] >= 'a' && name[0] <= 'z'))) return false;
    for (char c : name)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

const char *FormatName(TextFormat format) {
    switch (format) {
    case TextFormat::Printf: return "printf";
    case TextFormat::Python: return "python";
    case TextFormat::Brace: return "brace";
    case TextFormat::Strftime: return "strftime";
    case TextFormat::Numbered: return "numbered";
    case TextFormat::None: break;
    }
    return "none";
}

std::optional<TextFormat> ParseFormatName(std::string_view name) {
    // Compared through FormatName, so a name is spelled in one place. The match is exact, and
    // "none" is a valid name that gives TextFormat::None.
    for (TextFormat f : {TextFormat::None, TextFormat::Printf, TextFormat::Python, TextFormat::Brace,
                         TextFormat::Strftime, TextFormat::Numbered})
        if (name == FormatName(f)) return f;
    return std::nullopt;
}

const char *PoFormatFlag(TextFormat format) {
    switch (format) {
    case TextFormat::Printf: return "c-format";
    case TextFormat::Python: return "python-format";
    case TextFormat::Brace: return "python-brace-format";
    default: return nullptr;
    }
}

PlaceholderScan FindPlaceholders(std::u16string_view t, TextFormat format) {
    PlaceholderScan scan;
    if (format == TextFormat::None) return scan;
    // Explicit arguments do not advance this count.
    size_t next = 1;  // the next argument in order (brace: from 0)
    if (format == TextFormat::Brace) next = 0;
    std::string explicitOne, implicitOne;  // the first of each kind, for the problem
    for (size_t i = 0; i < t.size();) {
        Directive d = ParseAt(t, i, format);
        if (d.length == 0) {
            ++i;
            continue;
        }
        if (d.literal) {
            // Skipped whole, so that the second '%' of "%%d" does not start a directive.
            i += d.length;
            continue;
        }
        const std::string text = Ascii(t, i, i + d.length);
        // Arguments of '*' first: they come before the value in the list.
        for (const std::string &star : d.stars) {
            Placeholder p;
            p.begin = i;
            p.length = d.length;
            // In "%*.*f" the two stars become arguments 1 and 2 of type "d" and the value argument
            // 3 of type "f", all three with the same begin and length.
            p.argument = star.empty() ? std::to_string(next++) : star;
            p.type = "d";
            std::string &kind = star.empty() ? implicitOne : explicitOne;
            if (kind.empty()) kind = text;
            scan.items.push_back(std::move(p));
        }
        Placeholder p;
        p.begin = i;
        p.length = d.length;
        p.type = d.type;
        if (d.positional) {
            p.argument = d.argument;
            if (explicitOne.empty()) explicitOne = text;
        } else {
            p.argument = std::to_string(next++);
            if (implicitOne.empty()) implicitOne = text;
        }
        const size_t after = i + d.length;
        // Weak placeholders are listed, but DetectFormat does not take them as evidence. In
        // "50%discount" the "%d" runs on into a letter and is more likely plain text.
        p.weak = after < t.size() && IsLetter(t[after]) && !d.positional;
        // A name with capitals, as in "{Name}", is weak too. The first character can be read
        // because a positional brace field has a name.
        if (format == TextFormat::Brace && d.positional && !IsDigit(static_cast<char16_t>(d.argument[0])) &&
            !LowerName(d.argument))
            p.weak = true;
        // These two formats are positional throughout, so the first test never marks them; a
        // letter right after, as in "%1st", does it here.
        if ((format == TextFormat::Numbered || format == TextFormat::Strftime) && after < t.size() &&
            IsLetter(t[after]))
            p.weak = true;
        scan.items.push_back(std::move(p));
        i = after;
    }
    // Strftime fields and numbered placeholders name themselves; the others
    // may not mix arguments in order with named or numbered ones.
    if (format != TextFormat::Strftime && format != TextFormat::Numbered && !explicitOne.empty() &&
        !implicitOne.empty()) {
        // For printf "%1$s %d" the problem reads "mixes numbered and unnumbered arguments (%1$s,
        // %d)", quoting the first of each kind.
        const char *what = format == TextFormat::Brace ? "automatic ({}) and numbered or named fields"
                                                       : format == TextFormat::Python
                                                             ? "named and unnamed arguments"
                                                             : "numbered and unnumbered arguments";
        scan.problem = std::string("mixes ") + what + " (" + explicitOne + ", " + implicitOne + ")";
    }
    return scan;
}

FormatGuess DetectFormat(std::u16string_view t) {
    auto first = [&](TextFormat f, auto accept) -> std::optional<FormatGuess> {
        // The first placeholder that is not weak and passes `accept` decides, and its text goes
        // into the guess.
        for (const Placeholder &p : FindPlaceholders(t, f).items)
            if (!p.weak && accept(p)) return FormatGuess{f, Ascii(t, p.begin, p.begin + p.length)};
        return std::nullopt;
    };
    auto any = [](const Placeholder &) { return true; };
    if (t.find(u'%') != std::u16string_view::npos) {
        // The order settles texts that several formats can read. In "%d/%m/%Y" printf would claim
        // "%d", so strftime is tried before it and finds "%m". Python counts only with "%(", as
        // its other directives look like printf's. Numbered comes last among these: "%1 of %2"
        // reaches it because printf finds no conversion there.
        if (auto g = first(TextFormat::Python, [&](const Placeholder &p) { return t[p.begin + 1] == '('; })) return *g;
        if (auto g = first(TextFormat::Strftime,
                           [](const Placeholder &p) { return In(kStrftimeOnly, p.argument[0]); }))
            return *g;
        if (auto g = first(TextFormat::Printf, any)) return *g;
        if (auto g = first(TextFormat::Numbered, any)) return *g;
    }
    if (t.find(u'{') != std::u16string_view::npos)
        if (auto g = first(TextFormat::Brace, any)) return *g;
    return FormatGuess{};
}

std::string ComparePlaceholders(std::u16string_view reference, std::u16string_view translation, TextFormat format,
                                const PlaceholderLeeway &leeway) {
    // Date fields are not compared, so a translation may order or choose them as its language
    // needs.
    if (format == TextFormat::None || format == TextFormat::Strftime) return "";
    const PlaceholderScan a = FindPlaceholders(reference, format), b = FindPlaceholders(translation, format);
    // Mixed arguments make the numbering meaningless, so this is the whole answer. When the
    // reference mixes them as well, the comparison goes on.
    if (!b.problem.empty() && a.problem.empty()) return "the translation " + b.problem;
    struct Use {
        // One argument may be used several times and with several types. Only the set counts, so
        // repeating "%1$s" in a translation is no difference.
        std::set<std::string> types;
        std::string shown;  // the first placeholder that takes it
    };
    auto uses = [&](const PlaceholderScan &s, std::u16string_view text) {
        std::map<std::string, Use> m;
        for (const Placeholder &p : s.items) {
            // Keyed by argument, not by place in the text: "{1} {0}" matches "{0} {1}", while "%d
            // %s" against "%s %d" gives "argument 1 (%s) is taken as %d here" and the like for
            // argument 2.
            Use &u = m[p.argument];
            u.types.insert(p.type);
            if (u.shown.empty()) u.shown = Ascii(text, p.begin, p.begin + p.length);
        }
        return m;
    };
    const std::map<std::string, Use> ra = uses(a, reference), tb = uses(b, translation);
    auto label = [&](const std::string &argument, const Use &u) {
        const bool number = !argument.empty() && IsDigit(static_cast<char16_t>(argument[0]));
        // Names and "%1" explain themselves and are shown as written; other numbered arguments get
        // their number in front, since "%s" alone would not say which one is meant.
        return number && format != TextFormat::Numbered ? "argument " + argument + " (" + u.shown + ")" : u.shown;
    };
    std::vector<std::string> out;
    for (const auto &r : ra) {
        auto it = tb.find(r.first);
        if (it == tb.end()) {
            // The leeway covers omission only: an argument that is present must still have the
            // same types, and an added one is reported below.
            if (!leeway.mayOmit.count(r.first)) out.push_back(label(r.first, r.second) + " is missing");
        } else if (it->second.types != r.second.types) {
            out.push_back(label(r.first, r.second) + " is taken as " + it->second.shown + " here");
        }
    }
    for (const auto &t : tb)
        if (!ra.count(t.first)) out.push_back(label(t.first, t.second) + " is not in the reference");
    std::string joined;
    for (const std::string &s : out) joined += (joined.empty() ? "" : "; ") + s;
    return joined;
}

std::string AddedPlaceholders(std::u16string_view translation, TextFormat format) {
    std::string out;
    std::set<std::string> seen;
    for (const Placeholder &p : FindPlaceholders(translation, format).items) {
        const std::string shown = Ascii(translation, p.begin, p.begin + p.length);
        // Each spelling is reported once. Weakness is tested first, so a weak "%d" does not hide a
        // later one that counts.
        if (p.weak || !seen.insert(shown).second) continue;
        out += (out.empty() ? "" : "; ") + shown + " is not in the reference";
    }
    return out;
}

size_t AnyPlaceholderLength(std::u16string_view text, size_t i) {
    // An index at or past the end gives 0; ParseAt reads the character without a check.
    if (i >= text.size()) return 0;
    size_t best = 0;
    for (TextFormat f : {TextFormat::Printf, TextFormat::Python, TextFormat::Brace, TextFormat::Strftime,
                         TextFormat::Numbered})
        best = std::max(best, ParseAt(text, i, f).length);
    return best;
}

}  // namespace mlgtool
