/*
 * Works out which rows of a text table form plural texts and which category each row carries, and
 * reads the Plural-Forms header of PO files so that its msgstr forms can be matched to CLDR
 * categories. A plural text is a run of numbers starting at F, and a row's distance from F is its
 * category's slot; the table functions all rest on that arithmetic. On the PO side,
 * ParsePoPluralForms cuts the expression out of the header, ExpressionParser turns it into a tree
 * of Nodes, and MapPluralForms evaluates that tree over many counts to choose a form for each
 * category. Malformed headers and unusable forms are thrown as ToolError, while mere disagreement
 * with CLDR is returned as text. Categories, rules and sample counts come from the qvr functions.
 */
#include "plural_texts.h"

#include <cctype>
#include <set>

#include "diag.h"

namespace mlgtool {

// Maps each plural text's first number F to the set of categories that have a row. F is found by
// subtracting the slot from the row's own number: a row 12 whose category has slot 2 belongs to
// the text at 10.
std::map<uint16_t, qvr::PluralCategorySet> PluralTextsOf(const TextTable &table) {
    std::map<uint16_t, qvr::PluralCategorySet> texts;
    if (!table.hasPlurals) return texts;
    for (const auto &i : table.info) {
        if (!i.second.plural) continue;
        const unsigned slot = qvr::PluralSlot(*i.second.plural);
        if (slot > i.first) continue;  // the reader refuses such rows
        // Indexing creates an empty set for the first row of a text, and each further row adds its
        // bit, so the rows may come in any order. The check above keeps the subtraction from going
        // below 0 and wrapping to a high number.
        texts[static_cast<uint16_t>(i.first - slot)] |= qvr::PluralBit(*i.second.plural);
    }
    return texts;
}

// Steps back from `number` to the nearest "one" row; the steps taken are the slot, and so the
// category. With a "one" row at 10, number 12 gives first = 10 and the category of slot 2. The row
// at `number` itself is not looked at unless it is that "one" row, so a true result does not prove
// that the form exists. The outputs are written only when the result is true.
bool PluralFormOf(const TextTable &table, uint16_t number, uint16_t *first, qvr::PluralCategory *category) {
    if (!table.hasPlurals) return false;
    // The rows of a plural text lie within F ... F+5, and F has the "one" row.
    for (unsigned slot = 0; slot < qvr::kPluralCategoryCount && slot <= number; ++slot) {
        const TextInfo *info = InfoOf(table, static_cast<uint16_t>(number - slot));
        if (!info || !info->plural || *info->plural != qvr::PluralCategory::one) continue;
        *first = static_cast<uint16_t>(number - slot);
        *category = static_cast<qvr::PluralCategory>(slot);
        return true;
    }
    return false;
}

// A lookup table from text number to slot, with -1 for numbers outside every plural text. It is
// empty, not filled with -1, when the table has no plural texts, so test for that before indexing.
std::vector<int8_t> PluralSlotsOf(const TextTable &table) {
    std::vector<int8_t> slots;
    const std::map<uint16_t, qvr::PluralCategorySet> texts = PluralTextsOf(table);
    if (texts.empty()) return slots;
    slots.assign(65536, -1);
    // Texts come in ascending order and a later one overwrites the tail of an earlier one: with
    // texts at 10 and 13, the numbers 10 to 12 get slots 0 to 2, and 13 starts again at 0.
    for (const auto &t : texts)
        for (unsigned slot = 0; slot < qvr::kPluralCategoryCount && t.first + slot <= 65535; ++slot)
            slots[t.first + slot] = static_cast<int8_t>(slot);
    return slots;
}

// The language id whose plural rules apply to a language column. English stands in when there is
// no ini, when the column lies beyond its list, or when the entry's id is negative.
uint32_t PluralIdOfPosition(const IniConfig *ini, size_t position) {
    if (ini && position < ini->languages.size() && ini->languages[position].id >= 0)
        return static_cast<uint32_t>(ini->languages[position].id);
    return 0x0009;  // "en"
}

qvr::PluralCategorySet CategoriesOfPosition(const IniConfig *ini, size_t position) {
    return qvr::PluralCategoriesFor(PluralIdOfPosition(ini, position));
}

// The masks follow the order of the table's languages, one for each. Without plural texts both
// members stay empty.
PluralForms PluralFormsOf(const TextTable &table, const IniConfig *ini) {
    PluralForms forms;
    for (const auto &t : PluralTextsOf(table)) forms.firsts.insert(t.first);
    if (forms.firsts.empty()) return forms;
    for (size_t p = 0; p < table.languages.size(); ++p) forms.categoryMasks.push_back(CategoriesOfPosition(ini, p));
    return forms;
}

// Lists the names in CLDR order rather than slot order, separated by ", "; an empty set gives "".
std::string CategoryList(qvr::PluralCategorySet set) {
    std::string s;
    for (unsigned rank = 0; rank < qvr::kPluralCategoryCount; ++rank) {
        const qvr::PluralCategory c = qvr::PluralCategoryInCldrOrder(rank);
        if (set & qvr::PluralBit(c)) s += (s.empty() ? "" : ", ") + std::string(qvr::PluralCategoryName(c));
    }
    return s;
}

// The first count of the category's first sample range, or "" when the language has no samples for
// it. `ranges` is read only after the call has reported at least one range.
std::string SampleCount(uint32_t languageId, qvr::PluralCategory category) {
    const qvr::PluralSampleRange *ranges = nullptr;
    if (qvr::PluralSamplesIn(qvr::PluralRuleSetOf(languageId), category, &ranges) == 0) return "";
    return std::to_string(ranges[0].first);
}

// True when exactly one count falls into the category, as far as the samples and a search up to
// 100000 show. An unknown rule set or slot gives false before the cache is touched.
bool PluralCategoryTakesOneCount(uint32_t languageId, qvr::PluralCategory category) {
    const unsigned ruleSet = qvr::PluralRuleSetOf(languageId);
    const unsigned slot = qvr::PluralSlot(category);
    if (ruleSet >= qvr::PluralRuleSetCount() || slot >= qvr::kPluralCategoryCount) return false;
    // Found once per rule set and category: check asks for every form.
    static std::vector<int8_t> known;
    // -1 means not yet worked out, 0 no and 1 yes. The table is laid out by rule set, then slot:
    // with six categories, rule set 2 and slot 3 use entry 2 * 6 + 3 = 15.
    if (known.empty()) known.assign(size_t{qvr::PluralRuleSetCount()} * qvr::kPluralCategoryCount, -1);
    int8_t &answer = known[ruleSet * qvr::kPluralCategoryCount + slot];
    if (answer >= 0) return answer != 0;
    // Stored before the tests so that each early return below leaves "no" in the cache; only
    // passing all of them turns it into 1.
    answer = 0;
    const qvr::PluralSampleRange *ranges = nullptr;
    const size_t runs = qvr::PluralSamplesIn(ruleSet, category, &ranges);
    // A second range, or a range from 2 to 4 say, already shows more than one count, which spares
    // the long search.
    if (runs != 1 || ranges[0].first != ranges[0].last) return false;
    // The samples show one count; the rule must reach no other (gettext
    // looks at the counts up to 1000 for the same reason).
    for (uint64_t n = 0; n <= 100000; ++n)
        if (n != ranges[0].first && qvr::PluralCategoryIn(ruleSet, n) == category) return false;
    answer = 1;
    return true;
}

// Lets a translation drop every argument that could be a count: those of an integer type ("d",
// "u", "ld") and those whose format gives no type, such as "{0}". For the printf text "%d files in
// %s", argument "1" may be omitted, while "2", a string, is still required.
PlaceholderLeeway CountLeeway(std::u16string_view reference, TextFormat format) {
    PlaceholderLeeway leeway;
    for (const Placeholder &p : FindPlaceholders(reference, format).items)
        if (p.type.empty() || p.type.back() == 'd' || p.type.back() == 'u') leeway.mayOmit.insert(p.argument);
    return leeway;
}

// ---- gettext's plural expressions ------------------------------------------

struct PluralExpression::Node {
    // The kind decides which members hold something: Number uses `value`, Not uses `a`, Binary
    // uses `op`, `a` and `b`, and Choice has its condition in `a`, the true branch in `b` and the
    // false branch in `c`.
    enum Kind { Count, Number, Not, Binary, Choice } kind = Number;
    char op = 0;  // Binary: one of + - * / % < > l(<=) g(>=) = (==) ! (!=) & (&&) | (||)
    uint64_t value = 0;
    std::unique_ptr<Node> a, b, c;
};

namespace {

using Node = PluralExpression::Node;

// gettext's grammar (its plural.y): "?:" below "||" below "&&" below "==
// !=" below "< > <= >=" below "+ -" below "* / %" below "!", with "n",
// decimal numbers and parentheses; binary operators group to the left,
// "?:" to the right.
class ExpressionParser {
  public:
    explicit ExpressionParser(const std::string &text) : t_(text) {}

    // Failures inside the grammar are thrown as strings and caught here, so callers see only
    // nullptr and a message. Text left over after a complete expression is an error too: "n 1"
    // gives "unexpected '1' at column 3".
    std::unique_ptr<Node> Parse(std::string &error) {
        try {
            std::unique_ptr<Node> root = Choice();
            Blank();
            if (at_ < t_.size()) Fail(std::string("unexpected '") + t_[at_] + "'");
            return root;
        } catch (const std::string &message) {
            error = message + " at column " + std::to_string(at_ + 1);
            return nullptr;
        }
    }

  private:
    [[noreturn]] void Fail(const std::string &message) { throw message; }

    void Blank() {
        while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t' || t_[at_] == '\n' || t_[at_] == '\r')) ++at_;
    }
    // Consumes the token only when it matches, but skips blanks either way, so `at_` then stands
    // on the next significant character, which is also the column an error reports.
    bool Take(const char *token) {
        Blank();
        size_t n = 0;
        while (token[n]) ++n;
        if (t_.compare(at_, n, token) != 0) return false;
        // "<" is not the start of "<=", "!" not that of "!=".
        if (n == 1 && at_ + 1 < t_.size() && t_[at_ + 1] == '=' &&
            (token[0] == '<' || token[0] == '>' || token[0] == '!' || token[0] == '='))
            return false;
        at_ += n;
        return true;
    }
    static std::unique_ptr<Node> Make(char op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        std::unique_ptr<Node> n(new Node);
        n->kind = Node::Binary;
        n->op = op;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // Both branches are read by Choice itself, which is what groups to the right: "n==1 ? 0 : n==2
    // ? 1 : 2" puts the second test into the `c` of the first. The depth stays raised while the
    // branches are read, so a long chain of "?:" counts as nesting as well.
    std::unique_ptr<Node> Choice() {
        std::unique_ptr<Node> test = Or();
        if (!Take("?")) return test;
        if (++depth_ > kMaxDepth) Fail("the expression nests too deeply");
        std::unique_ptr<Node> n(new Node);
        n->kind = Node::Choice;
        n->a = std::move(test);
        n->b = Choice();
        if (!Take(":")) Fail("a ':' is missing");
        n->c = Choice();
        --depth_;
        return n;
    }
    // From here down to Product, each level reads its operands from the next tighter level and
    // makes the tree so far the left operand of a new node. Thus "n%10==1" becomes "==" over
    // "n%10" and 1.
    std::unique_ptr<Node> Or() {
        std::unique_ptr<Node> left = And();
        while (Take("||")) left = Make('|', std::move(left), And());
        return left;
    }
    std::unique_ptr<Node> And() {
        std::unique_ptr<Node> left = Equality();
        while (Take("&&")) left = Make('&', std::move(left), Equality());
        return left;
    }
    std::unique_ptr<Node> Equality() {
        std::unique_ptr<Node> left = Relation();
        for (;;) {
            if (Take("==")) left = Make('=', std::move(left), Relation());
            else if (Take("!=")) left = Make('!', std::move(left), Relation());
            else return left;
        }
    }
    std::unique_ptr<Node> Relation() {
        std::unique_ptr<Node> left = Sum();
        for (;;) {
            if (Take("<=")) left = Make('l', std::move(left), Sum());
            else if (Take(">=")) left = Make('g', std::move(left), Sum());
            else if (Take("<")) left = Make('<', std::move(left), Sum());
            else if (Take(">")) left = Make('>', std::move(left), Sum());
            else return left;
        }
    }
    // The loop gives left grouping: "n-2-1" for the count 5 is (5-2)-1 = 2. A recursive right
    // operand would make it 5-(2-1) = 4.
    std::unique_ptr<Node> Sum() {
        std::unique_ptr<Node> left = Product();
        for (;;) {
            if (Take("+")) left = Make('+', std::move(left), Product());
            else if (Take("-")) left = Make('-', std::move(left), Product());
            else return left;
        }
    }
    std::unique_ptr<Node> Product() {
        std::unique_ptr<Node> left = Unary();
        for (;;) {
            if (Take("*")) left = Make('*', std::move(left), Unary());
            else if (Take("/")) left = Make('/', std::move(left), Unary());
            else if (Take("%")) left = Make('%', std::move(left), Unary());
            else return left;
        }
    }
    // The operand of "!" is another unary, so "!n==1" reads as (!n)==1. A parenthesis starts again
    // at Choice, the loosest level. `depth_` is not restored on a failure, since that ends the
    // whole parse.
    std::unique_ptr<Node> Unary() {
        if (++depth_ > kMaxDepth) Fail("the expression nests too deeply");
        std::unique_ptr<Node> n;
        if (Take("!")) {
            n.reset(new Node);
            n->kind = Node::Not;
            n->a = Unary();
        } else if (Take("(")) {
            n = Choice();
            if (!Take(")")) Fail("a ')' is missing");
        } else {
            Blank();
            // The count is a lone "n": in "n1" or "n_x" a name goes on after it, and the parse
            // fails with "unexpected 'n'". The cast is needed because isalnum is undefined for
            // negative char values.
            if (at_ < t_.size() && t_[at_] == 'n' &&
                !(at_ + 1 < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[at_ + 1])) || t_[at_ + 1] == '_'))) {
                ++at_;
                n.reset(new Node);
                n->kind = Node::Count;
            } else if (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') {
                n.reset(new Node);
                while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') {
                    const uint64_t digit = static_cast<uint64_t>(t_[at_] - '0');
                    // Tested before multiplying, since the product itself would wrap unnoticed.
                    // 18446744073709551615 still passes; with a last digit of 6 the value before
                    // it exceeds the limit by one and is refused.
                    if (n->value > (UINT64_MAX - digit) / 10) Fail("a number too large");
                    n->value = n->value * 10 + digit;
                    ++at_;
                }
            } else {
                Fail(at_ < t_.size() ? std::string("unexpected '") + t_[at_] + "'" : std::string("the expression ends early"));
            }
        }
        --depth_;
        return n;
    }

    // Parentheses, "!" and "?:" within one another (gettext's own rules
    // nest five deep).
    static constexpr unsigned kMaxDepth = 100;
    // A reference, not a copy: the text must outlive the parser.
    const std::string &t_;
    size_t at_ = 0;
    unsigned depth_ = 0;
};

// Computes in unsigned 64-bit arithmetic, so "n-2" for the count 1 wraps to a huge number instead
// of becoming negative. False means that the expression has no value for this count, which happens
// on a division by zero; `out` is then not to be used.
bool Eval(const Node &node, uint64_t n, uint64_t &out) {
    uint64_t a = 0, b = 0;
    switch (node.kind) {
        case Node::Count: out = n; return true;
        case Node::Number: out = node.value; return true;
        case Node::Not:
            if (!Eval(*node.a, n, a)) return false;
            out = a == 0;
            return true;
        case Node::Choice:
            if (!Eval(*node.a, n, a)) return false;
            // Only the chosen branch is evaluated, so "n ? 10/n : 0" has a value for 0 as well.
            return Eval(a ? *node.b : *node.c, n, out);
        case Node::Binary: break;
    }
    if (!Eval(*node.a, n, a)) return false;
    // C's short circuits.
    if (node.op == '&' && !a) return out = 0, true;
    if (node.op == '|' && a) return out = 1, true;
    // Skipping this after a short circuit matters for failures too: "n!=0 && 10%n==0" gives 0 for
    // the count 0 and never reaches the remainder.
    if (!Eval(*node.b, n, b)) return false;
    switch (node.op) {
        case '+': out = a + b; break;
        case '-': out = a - b; break;
        case '*': out = a * b; break;
        case '/': if (b == 0) return false; out = a / b; break;
        case '%': if (b == 0) return false; out = a % b; break;
        case '<': out = a < b; break;
        case '>': out = a > b; break;
        case 'l': out = a <= b; break;
        case 'g': out = a >= b; break;
        case '=': out = a == b; break;
        case '!': out = a != b; break;
        // `a` is known to be nonzero here, and zero in the "||" case below, so `b` alone decides.
        // The comparison reduces the result to 0 or 1, as in C: 5 && 7 is 1.
        case '&': out = b != 0; break;
        case '|': out = b != 0; break;
        default: return false;
    }
    return true;
}

}  // namespace

PluralExpression::PluralExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here because destroying the unique_ptr needs the complete Node, which only this file
// defines.
PluralExpression::~PluralExpression() = default;

std::unique_ptr<PluralExpression> PluralExpression::Parse(const std::string &text, std::string &error) {
    // The trees are evaluated and freed recursively: their size is bounded
    // by the text's (CLDR's longest rule, Breton's, takes some 400
    // characters).
    if (text.size() > kMaxPluralExpression) {
        error = "the expression is longer than " + std::to_string(kMaxPluralExpression) + " characters";
        return nullptr;
    }
    std::unique_ptr<Node> root = ExpressionParser(text).Parse(error);
    if (!root) return nullptr;
    return std::unique_ptr<PluralExpression>(new PluralExpression(std::move(root)));
}

// The form is not checked against nplurals, which the expression does not know; MapPluralForms
// does that for each count it tries.
bool PluralExpression::Evaluate(uint64_t n, uint64_t &form) const { return Eval(*root_, n, form); }

// Splits a value such as "nplurals=2; plural=n != 1;" into the number of forms and the parsed
// expression. Anything unusable is thrown as a ToolError that quotes the value.
PoPluralForms ParsePoPluralForms(const std::string &value, const std::string &file, size_t line) {
    auto fail = [&](const std::string &why) {
        return ToolError(file, line, "Plural-Forms \"" + value + "\": " + why);
    };
    // gettext looks for "nplurals=" and "plural=" anywhere in the value.
    size_t np = value.find("nplurals");
    if (np == std::string::npos) throw fail("no nplurals=");
    size_t at = np + 8;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    if (at >= value.size() || value[at] != '=') throw fail("no nplurals=");
    ++at;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    unsigned long count = 0;
    // Reading stops after four digits, so `count` stays below 10000 and cannot overflow, while a
    // number that long still exceeds 100 and is refused.
    size_t digits = 0;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9' && digits < 4)
        count = count * 10 + static_cast<unsigned long>(value[at++] - '0'), ++digits;
    if (digits == 0 || count == 0 || count > 100) throw fail("nplurals is not a number from 1 to 100");
    size_t pl = 0;
    // In "nplurals=2; plural=n != 1;" the first match is at 2, inside "nplurals", and is skipped;
    // the next is at 12 and has its "=" at 18. A "plural" without "=" after it is passed over, and
    // the search goes on behind it.
    for (size_t from = 0; (pl = value.find("plural", from)) != std::string::npos; from = pl + 6) {
        if (pl == np + 2) continue;  // the one inside "nplurals"
        size_t eq = pl + 6;
        while (eq < value.size() && (value[eq] == ' ' || value[eq] == '\t')) ++eq;
        if (eq < value.size() && value[eq] == '=') {
            // From here on `pl` is the start of the expression, no longer that of the word.
            pl = eq + 1;
            break;
        }
    }
    if (pl == std::string::npos) throw fail("no plural=");
    std::string expression = value.substr(pl);
    // The expression ends at the first semicolon, or with the value when there is none. Columns in
    // a parse error therefore count from just after "plural=", not from the start of the value.
    const size_t semicolon = expression.find(';');
    if (semicolon != std::string::npos) expression.resize(semicolon);
    std::string error;
    PoPluralForms forms;
    forms.nplurals = static_cast<unsigned>(count);
    forms.plural = PluralExpression::Parse(expression, error);
    if (!forms.plural) throw fail("the plural expression does not parse: " + error);
    return forms;
}

// Chooses a msgstr index for each category of the language by running the file's expression over
// CLDR's sample counts, then describes in `disagreement` where the two differ. A division by zero,
// or a form not below nplurals, is thrown for any count tried, including those used only for the
// comparison.
PluralFormMap MapPluralForms(const PoPluralForms &forms, uint32_t languageId, const std::string &file, size_t line) {
    const unsigned ruleSet = qvr::PluralRuleSetOf(languageId);
    const qvr::PluralCategorySet set = qvr::PluralCategoriesIn(ruleSet);
    auto formFor = [&](uint64_t n) {
        uint64_t form = 0;
        if (!forms.plural->Evaluate(n, form))
            throw ToolError(file, line, "the Plural-Forms expression divides by zero for the count " + std::to_string(n));
        if (form >= forms.nplurals)
            throw ToolError(file, line, "the Plural-Forms expression gives the count " + std::to_string(n) + " form " +
                                            std::to_string(form) + ", but nplurals is " +
                                            std::to_string(forms.nplurals));
        return static_cast<unsigned>(form);
    };
    PluralFormMap map;
    std::vector<std::string> differences;
    // Each category takes the form most of its samples take; on a tie, the
    // form of its smallest sample above 0, the count it is named for (pt's
    // "one" is 0 and 1, and gettext's pt gives 0 its plural: 1 decides).
    for (unsigned rank = 0; rank < qvr::kPluralCategoryCount; ++rank) {
        const qvr::PluralCategory c = qvr::PluralCategoryInCldrOrder(rank);
        if (!(set & qvr::PluralBit(c))) continue;
        const qvr::PluralSampleRange *ranges = nullptr;
        const size_t runs = qvr::PluralSamplesIn(ruleSet, c, &ranges);
        std::map<unsigned, size_t> votes;
        std::optional<unsigned> first, firstAboveZero;
        // At most 1000 counts of each range are tried, which bounds the work for very long ranges.
        // The start is widened to 64 bits so that adding 1000 cannot wrap.
        for (size_t r = 0; r < runs; ++r)
            for (uint64_t n = ranges[r].first; n <= ranges[r].last && n < uint64_t{ranges[r].first} + 1000; ++n) {
                const unsigned f = formFor(n);
                ++votes[f];
                if (!first) first = f;
                if (!firstAboveZero && n > 0) firstAboveZero = f;
            }
        // A category without samples gets no entry in `formOf`; the comparison and the listing
        // below leave it out.
        if (!first) continue;
        // Starting from the tie-breaker and replacing it only on strictly more votes is what makes
        // it win ties. With one vote each for form 1 (count 0) and form 0 (count 1), `best` starts
        // as 0 and stays 0.
        unsigned best = firstAboveZero ? *firstAboveZero : *first;
        for (const auto &v : votes)
            if (v.second > votes[best]) best = v.first;
        map.formOf[c] = best;
    }
    // Where the file's expression chooses another form than CLDR's rule
    // would, through that map: 0 to 1000, and the samples of every category.
    std::set<uint64_t> counts;
    // A set, because samples overlap with 0 to 1000: each count is judged once, and in ascending
    // order, so the examples reported are the smallest ones.
    for (uint64_t n = 0; n <= 1000; ++n) counts.insert(n);
    for (unsigned slot = 0; slot < qvr::kPluralCategoryCount; ++slot) {
        const qvr::PluralSampleRange *ranges = nullptr;
        const size_t runs = qvr::PluralSamplesIn(ruleSet, static_cast<qvr::PluralCategory>(slot), &ranges);
        for (size_t r = 0; r < runs; ++r)
            for (uint64_t n = ranges[r].first; n <= ranges[r].last && n < uint64_t{ranges[r].first} + 1000; ++n)
                counts.insert(n);
    }
    std::vector<std::string> wrong;
    size_t wrongCount = 0;
    for (uint64_t n : counts) {
        const qvr::PluralCategory c = qvr::PluralCategoryIn(ruleSet, n);
        auto m = map.formOf.find(c);
        const unsigned got = formFor(n);
        if (m == map.formOf.end() || m->second == got) continue;
        // All differing counts are counted, but only the first five are spelled out, to keep the
        // message short.
        if (++wrongCount <= 5)
            wrong.push_back(std::to_string(n) + " (msgstr[" + std::to_string(got) + "] here, CLDR's \"" +
                            qvr::PluralCategoryName(c) + "\")");
    }
    if (!wrong.empty()) {
        std::string s = "count" + std::string(wrongCount > 1 ? "s " : " ");
        for (size_t i = 0; i < wrong.size(); ++i) s += (i ? ", " : "") + wrong[i];
        if (wrongCount > wrong.size()) s += " and " + std::to_string(wrongCount - wrong.size()) + " more of 0 to 1000";
        differences.push_back(s);
    }
    // Categories that share one form: CLDR tells apart what the file does not.
    std::map<unsigned, std::vector<qvr::PluralCategory>> byForm;
    for (const auto &f : map.formOf) byForm[f.second].push_back(f.first);
    for (const auto &f : byForm) {
        if (f.second.size() < 2) continue;
        std::string s = "msgstr[" + std::to_string(f.first) + "] stands for";
        for (size_t i = 0; i < f.second.size(); ++i)
            s += std::string(i == 0 ? " " : i + 1 == f.second.size() ? " and " : ", ") + "\"" +
                 qvr::PluralCategoryName(f.second[i]) + "\" (such as " + SampleCount(languageId, f.second[i]) + ")";
        differences.push_back(s);
    }
    // Forms that no category took: with nplurals = 3 and a map using only 0 and 1, this reports
    // msgstr[2].
    std::set<unsigned> used;
    for (const auto &f : map.formOf) used.insert(f.second);
    for (unsigned i = 0; i < forms.nplurals; ++i)
        if (!used.count(i)) differences.push_back("msgstr[" + std::to_string(i) + "] is no CLDR category's");
    // An empty `disagreement` means that nothing differed. Otherwise the differences are joined by
    // "; " and followed by the mapping that was chosen, in the style "one = msgstr[0], other =
    // msgstr[1]".
    if (!differences.empty()) {
        std::string s;
        for (const std::string &d : differences) s += (s.empty() ? "" : "; ") + d;
        std::string taken;
        for (unsigned rank = 0; rank < qvr::kPluralCategoryCount; ++rank) {
            const qvr::PluralCategory c = qvr::PluralCategoryInCldrOrder(rank);
            auto f = map.formOf.find(c);
            if (f != map.formOf.end())
                taken += (taken.empty() ? "" : ", ") + std::string(qvr::PluralCategoryName(c)) + " = msgstr[" +
                         std::to_string(f->second) + "]";
        }
        map.disagreement = s + "; the forms are taken by CLDR's sample counts: " + taken;
    }
    return map;
}

}  // namespace mlgtool
