/*
 * Compares the keyed texts of a CSV source, the constants of the header made from it, and the
 * names and lookup calls in C and C++ files. Header and code go the same way: spliced, cut into
 * tokens, then passed through a Preprocessor that drops groups surely not taken and keeps doubtful
 * ones. Macros are expanded for #if alone, so names stay as written. RunScan first finds the
 * constants that no longer match the source, since the prefix and the advice rest on that; unused
 * texts come last, once the files have marked what they use.
 */
#include "commands/scan.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "commands/header.h"
#include "fileio.h"
#include "json_out.h"
#include "mlg_text.h"
#include "plural_texts.h"
#include "text_table.h"

namespace mlgtool {

namespace {

// ---- Reading: line splices, then tokens --------------------------------------

// The text after line splices (a backslash before a line end, blanks
// between them allowed, as GCC takes them), line ends as "\n", and the
// physical line of every character.
struct Spliced {
    // Both members keep the same length: line[i] is the physical line, counted from 1, of text[i].
    std::string text;
    std::vector<uint32_t> line;
};

Spliced Splice(const std::string &raw) {
    Spliced s;
    s.text.reserve(raw.size());
    s.line.reserve(raw.size());
    uint32_t line = 1;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            size_t j = i + 1;
            while (j < raw.size() && (raw[j] == ' ' || raw[j] == '\t')) ++j;
            if (j < raw.size() && (raw[j] == '\n' || raw[j] == '\r')) {
                // Without this step the \n would come round again as a line end of its own and cut
                // the joined line in two.
                if (raw[j] == '\r' && j + 1 < raw.size() && raw[j + 1] == '\n') ++j;
                i = j;
                ++line;
                continue;
            }
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            s.text += '\n';
            s.line.push_back(line++);
            continue;
        }
        s.text += c;
        s.line.push_back(line);
    }
    return s;
}

enum class Lex { Identifier, Number, String, Char, Punct, Newline };

struct Token {
    Lex kind = Lex::Punct;
    std::string text;
    size_t line = 0;
    // Needed for #define, where a ( right behind the name makes the macro function-like.
    bool spaceBefore = false;  // blanks or a comment right before it
};

// Bytes from 0x80 up count as letters, so a UTF-8 name stays one token. The parameter is unsigned
// because std::isalpha must not get a negative char.
bool IdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '$' || c >= 0x80; }
bool IdentChar(unsigned char c) { return IdentStart(c) || std::isdigit(c); }

// Chooses by the first character, and each branch moves `i` past what it took. The order of the
// branches matters: comments come before punctuation, a literal's prefix before a plain
// identifier. `space` holds blanks and comments until the next token takes it over. Line ends come
// out as tokens, since a directive ends at one; those inside a block comment do not, so a
// directive runs on behind the comment as in C.
std::vector<Token> Tokenize(const Spliced &s) {
    const std::string &t = s.text;
    std::vector<Token> out;
    size_t i = 0;
    bool space = false;
    auto lineAt = [&](size_t at) { return at < s.line.size() ? s.line[at] : (s.line.empty() ? 1 : s.line.back()); };
    auto add = [&](Lex kind, size_t from, size_t to) {
        out.push_back(Token{kind, t.substr(from, to - from), lineAt(from), space});
        space = false;
    };
    // A quoted literal from the quote at `at`: to its closing quote, or to
    // the line end when it has none (as the compiler reads a group it skips).
    auto quoted = [&](size_t at, char quote) {
        // For "a\"b" with the quote at 0, j goes 1, 2, then 4 over the escaped quote, then 5, and
        // 6 is returned. Without a closing quote the line end is left outside the literal, so that
        // it still becomes a Newline token and ends a directive.
        size_t j = at + 1;
        while (j < t.size() && t[j] != quote && t[j] != '\n')
            j += t[j] == '\\' && j + 1 < t.size() && t[j + 1] != '\n' ? 2 : 1;
        return j < t.size() && t[j] == quote ? j + 1 : j;
    };
    // A raw string R"delim( ... )delim" from its quote at `at`; 0 when the
    // delimiter is not one.
    auto raw = [&](size_t at) -> size_t {
        // The end repeats the delimiter: R"x(a)x" closes at )x". A real end lies past `at`, so 0
        // is free to tell the caller to read an ordinary literal instead. A raw string that is not
        // closed takes the rest of the text.
        size_t j = at + 1;
        while (j < t.size() && j - at - 1 <= 16 && t[j] != '(') {
            const char c = t[j];
            if (c == ' ' || c == ')' || c == '\\' || c == '\t' || c == '\n' || c == '"') return 0;
            ++j;
        }
        if (j >= t.size() || t[j] != '(' || j - at - 1 > 16) return 0;
        const std::string close = ")" + t.substr(at + 1, j - at - 1) + "\"";
        const size_t end = t.find(close, j + 1);
        return end == std::string::npos ? t.size() : end + close.size();
    };
    while (i < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '\n') {
            add(Lex::Newline, i, i + 1);
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
            ++i;
            space = true;
            continue;
        }
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n') ++i;
            space = true;
            continue;
        }
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            const size_t end = t.find("*/", i + 2);
            i = end == std::string::npos ? t.size() : end + 2;
            space = true;
            continue;
        }
        if (IdentStart(c)) {
            size_t j = i;
            while (j < t.size() && IdentChar(static_cast<unsigned char>(t[j]))) ++j;
            const std::string word = t.substr(i, j - i);
            if (j < t.size() && t[j] == '"' &&
                (word == "L" || word == "u" || word == "U" || word == "u8" || word == "R" || word == "LR" ||
                 word == "uR" || word == "UR" || word == "u8R")) {
                size_t end = word.back() == 'R' ? raw(j) : 0;
                if (end == 0) end = quoted(j, '"');
                add(Lex::String, i, end);
                i = end;
                continue;
            }
            if (j < t.size() && t[j] == '\'' && (word == "L" || word == "u" || word == "U" || word == "u8")) {
                const size_t end = quoted(j, '\'');
                add(Lex::Char, i, end);
                i = end;
                continue;
            }
            add(Lex::Identifier, i, j);
            i = j;
            continue;
        }
        if (std::isdigit(c) || (c == '.' && i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1])))) {
            // Takes a number as the preprocessor does, wider than a valid literal: 1.5e+3, 0x1F
            // and 1'000 are one token each, and so is 12abc. IntegerValue later decides what has
            // an integer value.
            size_t j = i + 1;
            while (j < t.size()) {
                const unsigned char d = static_cast<unsigned char>(t[j]);
                const char prev = t[j - 1];
                if (IdentChar(d) || d == '.') ++j;
                else if ((d == '+' || d == '-') && (prev == 'e' || prev == 'E' || prev == 'p' || prev == 'P')) ++j;
                else if (d == '\'' && j + 1 < t.size() && IdentChar(static_cast<unsigned char>(t[j + 1]))) j += 2;
                else break;
            }
            add(Lex::Number, i, j);
            i = j;
            continue;
        }
        if (c == '"') {
            const size_t end = quoted(i, '"');
            add(Lex::String, i, end);
            i = end;
            continue;
        }
        if (c == '\'') {
            const size_t end = quoted(i, '\'');
            add(Lex::Char, i, end);
            i = end;
            continue;
        }
        // Operators not listed fall into pieces, so <<= gives << and =. With :: as one token a
        // qualified name can be walked back, == is not taken for the = of an enumerator, and ## at
        // the start of a line is no directive.
        static const char *const pairs[] = {"::", "->", "##", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
        size_t length = 1;
        for (const char *p : pairs)
            if (t.compare(i, 2, p) == 0) length = 2;
        add(Lex::Punct, i, i + length);
        i += length;
    }
    return out;
}

// ---- #if ---------------------------------------------------------------------

enum class Tri { No, Yes, Maybe };

using Value = std::optional<int64_t>;  // nothing: cannot be known

// An #if expression over tokens whose identifiers are already replaced by
// numbers (or by unknown values): precedence climbing; a syntax error is
// an unknown value.
class Expression {
  public:
    explicit Expression(std::vector<Value> values, std::vector<std::string> ops)
        : values_(std::move(values)), ops_(std::move(ops)) {}

    // Items left over behind a complete expression, as in "1 2", make the result unknown just as a
    // syntax error does.
    Value Evaluate() {
        ok_ = true;
        Value v = Conditional();
        if (!ok_ || pos_ != ops_.size()) return std::nullopt;
        return v;
    }

  private:
    // Item i is a value when ops_[i] is empty, else an operator.
    bool AtOp(const char *op) const { return pos_ < ops_.size() && ops_[pos_] == op; }

    // An unknown condition still gives a known value when both arms agree: X ? 3 : 3 is 3 whatever
    // X is. Both arms are parsed in any case, as the position must move past them.
    Value Conditional() {
        Deeper deeper(depth_);
        if (depth_ > kMaxDepth) return Fail();
        Value c = Binary(0);
        if (!AtOp("?")) return c;
        ++pos_;
        Value a = Conditional();
        if (!AtOp(":")) return Fail();
        ++pos_;
        Value b = Conditional();
        if (c) return *c ? a : b;
        return a && b && *a == *b ? a : std::nullopt;
    }

    // -1 stands for what is no binary operator, such as ?, : and ), so that Binary stops there and
    // leaves it to its caller.
    static int Precedence(const std::string &op) {
        static const std::map<std::string, int> table = {
            {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7}, {">", 7},
            {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
        auto it = table.find(op);
        return it == table.end() ? -1 : it->second;
    }

    // Higher numbers bind tighter, and p + 1 for the right side makes equal operators group from
    // the left. In 8 - 2 - 1 the right side takes 2 and stops at the second minus (9 is below 10),
    // so left becomes 6 and then 5. In 1 + 2 * 3 the right side takes the star (10) as well and
    // gives 6, so the sum is 7.
    Value Binary(int minimum) {
        Value left = Unary();
        while (pos_ < ops_.size() && !ops_[pos_].empty()) {
            const std::string op = ops_[pos_];
            const int p = Precedence(op);
            if (p < 0 || p < minimum) break;
            ++pos_;
            Value right = Binary(p + 1);
            left = Apply(op, left, right);
        }
        return left;
    }

    static Value Apply(const std::string &op, Value a, Value b) {
        // One known side can settle && and ||: with X unknown, X && 0 is 0 and X || 1 is 1. The
        // operators below need both values.
        if (op == "&&") {
            if ((a && !*a) || (b && !*b)) return 0;
            return a && b ? Value(1) : std::nullopt;
        }
        if (op == "||") {
            if ((a && *a) || (b && *b)) return 1;
            return a && b ? Value(0) : std::nullopt;
        }
        if (!a || !b) return std::nullopt;
        const int64_t x = *a, y = *b;
        // Unsigned arithmetic keeps overflow defined; the values are what a
        // 64-bit preprocessor gives for all but overflowing signed ones.
        const uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
        if (op == "*") return static_cast<int64_t>(ux * uy);
        if (op == "/" || op == "%") {
            // C++ defines no result for either case: the quotient of INT64_MIN and -1 does not fit
            // into 64 bits.
            if (y == 0 || (x == INT64_MIN && y == -1)) return std::nullopt;
            return op == "/" ? x / y : x % y;
        }
        if (op == "+") return static_cast<int64_t>(ux + uy);
        if (op == "-") return static_cast<int64_t>(ux - uy);
        if (op == "<<" || op == ">>") {
            if (y < 0 || y > 63) return std::nullopt;
            return op == "<<" ? static_cast<int64_t>(ux << y) : x >> y;
        }
        if (op == "<") return x < y;
        if (op == ">") return x > y;
        if (op == "<=") return x <= y;
        if (op == ">=") return x >= y;
        if (op == "==") return x == y;
        if (op == "!=") return x != y;
        if (op == "&") return x & y;
        if (op == "^") return x ^ y;
        // Of the operators in the precedence table only | is left here, so one added there needs
        // its own line above.
        return x | y;
    }

    // Nesting deeper than any real condition is refused (the recursion would
    // otherwise follow a crafted line as deep as it goes).
    struct Deeper {
        // Counted in constructor and destructor, so that each return path gives its level back. A
        // pair of parentheses costs two levels, one in Unary and one in Conditional: 127 nested
        // pairs reach level 256 and pass, 128 do not.
        explicit Deeper(int &depth) : depth_(++depth) {}
        ~Deeper() { --depth_; }
        int &depth_;
    };

    Value Unary() {
        Deeper deeper(depth_);
        if (pos_ >= ops_.size() || depth_ > kMaxDepth) return Fail();
        const std::string op = ops_[pos_];
        if (op.empty()) return values_[pos_++];
        if (op == "(") {
            ++pos_;
            Value v = Conditional();
            if (!AtOp(")")) return Fail();
            ++pos_;
            return v;
        }
        if (op == "!" || op == "~" || op == "-" || op == "+") {
            ++pos_;
            Value v = Unary();
            if (!v) return v;
            if (op == "!") return !*v;
            if (op == "~") return ~*v;
            // By way of unsigned, since negating INT64_MIN directly would overflow.
            if (op == "-") return static_cast<int64_t>(0 - static_cast<uint64_t>(*v));
            return v;
        }
        return Fail();
    }

    // Moves to the end, so that the loops and AtOp tests still open stop at once. Clearing ok_
    // makes Evaluate discard what the callers build on the result: in "0 && (" the && would
    // otherwise still give a known 0.
    Value Fail() {
        ok_ = false;
        pos_ = ops_.size();
        return std::nullopt;
    }

    static constexpr int kMaxDepth = 256;
    std::vector<Value> values_;
    std::vector<std::string> ops_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool ok_ = true;
};

// Names that depend on the host's system and compiler. They start as Unknown, so the code on both
// sides of an #ifdef on one of them is read, unless -D or -U settles it.
const char *const kSystemNames[] = {"_WIN32",  "_WIN64",   "__linux__",  "__APPLE__",   "__unix__",
                                    "_MSC_VER", "__GNUC__", "__clang__", "__MINGW32__", "__MINGW64__"};

// Case counts: C is C++, c is not. h is left out too, and InitialMacros then keeps __cplusplus
// open for it.
bool IsCppFile(const std::string &name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = name.substr(dot + 1);
    static const std::set<std::string> cpp = {"cc", "cpp", "cxx", "c++", "C", "hpp", "hh", "hxx", "h++",
                                              "ipp", "inl", "tpp", "CPP", "CC", "HPP", "ixx", "cppm"};
    return cpp.count(ext) > 0;
}

std::string Extension(const std::string &name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return name.substr(dot + 1);
}

// The preprocessor of one file: the groups taken, the macros.
class Preprocessor {
    static constexpr size_t kMaxExpansion = 100000;  // values of one #if, macros expanded

  public:
    Preprocessor(MacroTable macros, std::vector<CodeToken> &out,
                 std::map<std::string, std::pair<uint64_t, size_t>> *defines)
        : macros_(std::move(macros)), out_(out), defines_(defines) {}

    // Works a logical line at a time. A line that starts with # is handled even in a group not
    // taken, or the #endif of that group would be lost; other lines go out unless a group around
    // them is surely not taken. #include is passed over, so the tokens are those of the one file.
    void Run(const std::vector<Token> &tokens) {
        size_t i = 0;
        while (i < tokens.size()) {
            size_t end = i;
            while (end < tokens.size() && tokens[end].kind != Lex::Newline) ++end;
            if (end > i && tokens[i].kind == Lex::Punct && tokens[i].text == "#")
                Directive(tokens, i + 1, end);
            else if (Active())
                for (size_t k = i; k < end; ++k) Emit(tokens[k]);
            i = end + 1;
        }
    }

  private:
    // anyTaken is carried from one group of an #if to the next, which is how #elif and #else know
    // of the groups before them. An `off` group is on the stack just to match its #endif.
    struct Group {
        Tri taken;     // this group
        Tri anyTaken;  // this one or one before it
        bool off;      // inside a group not taken: never taken
    };

    // Counted as groups come and go, so that a deep nest costs no more per line.
    bool Active() const { return notTaken_ == 0; }
    bool Definite() const { return notSure_ == 0; }
    // Active wants no No on the stack, so doubtful code is read; Definite wants Yes throughout and
    // guards the macro table. A group must be changed by way of Pop and Push: changed in place, it
    // would later be taken off the counts with other values than it was added with.
    void Count(const Group &g, int sign) {
        notTaken_ += sign * (g.taken == Tri::No);
        notSure_ += sign * (g.taken != Tri::Yes);
    }
    void Push(const Group &g) {
        stack_.push_back(g);
        Count(g, 1);
    }
    void Pop() {
        Count(stack_.back(), -1);
        stack_.pop_back();
    }

    void Emit(const Token &t) {
        TokenKind kind = TokenKind::Punct;
        switch (t.kind) {
        case Lex::Identifier: kind = TokenKind::Identifier; break;
        case Lex::Number: kind = TokenKind::Number; break;
        case Lex::String: kind = TokenKind::String; break;
        case Lex::Char: kind = TokenKind::Char; break;
        default: break;
        }
        out_.push_back(CodeToken{kind, t.text, t.line});
    }

    static Tri FromValue(const Value &v) { return !v ? Tri::Maybe : *v ? Tri::Yes : Tri::No; }

    // A macro whose value is unknown is still surely defined; Maybe is for one whose existence is
    // in doubt.
    Tri Defined(const std::string &name) const {
        auto it = macros_.find(name);
        if (it == macros_.end()) return Tri::No;
        return it->second.kind == MacroState::Unknown ? Tri::Maybe : Tri::Yes;
    }

    // The values and operators of an #if expression from tokens [from, to).
    void Flatten(const std::vector<Token> &tokens, size_t from, size_t to, std::vector<Value> &values,
                 std::vector<std::string> &ops, std::set<std::string> &expanding, int depth) const {
        // Each item goes into both vectors, an empty operator beside a value and an empty value
        // beside an operator, so one index serves both. With A defined, defined(A) && 3 gives the
        // values 1, none, 3 and the operators "", "&&", "".
        for (size_t k = from; k < to; ++k) {
            // Macros that multiply each other's tokens: not worth knowing
            // (the condition reads as unknown).
            if (budget_ == 0) return;
            --budget_;
            const Token &t = tokens[k];
            auto value = [&](Value v) {
                values.push_back(v);
                ops.emplace_back();
            };
            if (t.kind == Lex::Number) {
                std::optional<uint64_t> v = IntegerValue(t.text);
                value(v ? Value(static_cast<int64_t>(*v)) : std::nullopt);
            } else if (t.kind == Lex::Char || t.kind == Lex::String) {
                value(std::nullopt);
            } else if (t.kind == Lex::Identifier) {
                // Tested before the macro table is asked, since the name behind `defined` must not
                // be replaced by its value.
                if (t.text == "defined") {
                    size_t n = k + 1;
                    const bool paren = n < to && tokens[n].text == "(";
                    if (paren) ++n;
                    if (n >= to || tokens[n].kind != Lex::Identifier) {
                        value(std::nullopt);
                        k = to;
                        continue;
                    }
                    const Tri d = Defined(tokens[n].text);
                    value(d == Tri::Maybe ? std::nullopt : Value(d == Tri::Yes ? 1 : 0));
                    k = n + (paren && n + 1 < to && tokens[n + 1].text == ")" ? 1 : 0);
                    continue;
                }
                const bool call = k + 1 < to && tokens[k + 1].text == "(";
                auto it = macros_.find(t.text);
                // A name followed by ( counts as a call, and its arguments are skipped up to the
                // matching ): FOO(1) + 2 leaves an unknown value, + and 2. The depth limit cuts
                // off long chains of macros defined by other macros.
                if (call || (it != macros_.end() && it->second.kind != MacroState::Defined) || depth > 32) {
                    // A function-like macro, __has_include(...), a value not known.
                    value(std::nullopt);
                    if (call) {
                        int level = 0;
                        for (++k; k < to; ++k) {
                            if (tokens[k].text == "(") ++level;
                            else if (tokens[k].text == ")" && --level == 0) break;
                        }
                    }
                } else if (it != macros_.end() && !expanding.count(t.text)) {
                    // The body is kept as text and cut into tokens at each use, with the macros as
                    // they stand then. A name under expansion is not expanded again, which ends
                    // #define A A: the inner A falls through and counts as 0.
                    const std::vector<Token> body = Tokenize(Splice(it->second.body));
                    expanding.insert(t.text);
                    values.emplace_back();
                    ops.emplace_back("(");
                    Flatten(body, 0, body.size(), values, ops, expanding, depth + 1);
                    values.emplace_back();
                    ops.emplace_back(")");
                    expanding.erase(t.text);
                } else if (t.text == "true" || t.text == "false") {
                    value(t.text == "true" ? 1 : 0);
                } else {
                    value(0);  // an identifier that is no macro
                }
            } else {
                values.emplace_back();
                ops.push_back(t.text);
            }
        }
    }

    Tri Condition(const std::vector<Token> &tokens, size_t from, size_t to) const {
        std::vector<Value> values;
        std::vector<std::string> ops;
        std::set<std::string> expanding;
        // One budget covers the whole condition with the macro bodies in it. Once it is used up
        // the answer is Maybe, and the group is read rather than dropped.
        budget_ = kMaxExpansion;
        Flatten(tokens, from, to, values, ops, expanding, 0);
        if (values.empty() || budget_ == 0) return Tri::Maybe;
        return FromValue(Expression(std::move(values), std::move(ops)).Evaluate());
    }

    // `from` is the token behind the #. A lone # or a line marker with a number has no directive
    // name and does nothing. The #if family comes before the Active test, since groups must be
    // counted in dropped code too; #define and #undef come after it, as they must not act there.
    void Directive(const std::vector<Token> &tokens, size_t from, size_t to) {
        if (from >= to || tokens[from].kind != Lex::Identifier) return;
        const std::string &d = tokens[from].text;
        const size_t args = from + 1;
        auto name = [&]() -> std::string {
            return args < to && tokens[args].kind == Lex::Identifier ? tokens[args].text : std::string();
        };
        auto negate = [](Tri t) { return t == Tri::Yes ? Tri::No : t == Tri::No ? Tri::Yes : Tri::Maybe; };
        if (d == "if" || d == "ifdef" || d == "ifndef") {
            if (!Active()) {
                // The condition is not read, as the group is dropped whatever it says. `off` makes
                // #elif and #else leave it so: under #if 0 an inner #if 1 and its #else are both
                // dropped.
                Push(Group{Tri::No, Tri::Yes, true});
                return;
            }
            Tri v = d == "if" ? Condition(tokens, args, to) : Defined(name());
            if (d == "ifndef") v = negate(v);
            Push(Group{v, v, false});
            return;
        }
        if (d == "elif" || d == "elifdef" || d == "elifndef" || d == "else") {
            if (stack_.empty() || stack_.back().off) return;
            Group g = stack_.back();
            // The condition is read where the groups around it are.
            Pop();
            if (g.anyTaken == Tri::Yes) {
                g.taken = Tri::No;
                Push(g);
                return;
            }
            // The groups before this one are not taken (No) or might be (Maybe).
            const Tri v = d == "else"      ? Tri::Yes
                          : d == "elif"    ? Condition(tokens, args, to)
                          : d == "elifdef" ? Defined(name())
                                           : negate(Defined(name()));
            if (g.anyTaken == Tri::No) {
                g.taken = v;
                g.anyTaken = v;
            } else {
                // An earlier group may have been taken, so this one is Maybe at best. In #ifdef
                // _WIN32, #elif 1, #else with _WIN32 unknown, the first two are Maybe and both are
                // read; the sure #elif sets anyTaken to Yes, and the #else is dropped.
                g.taken = v == Tri::No ? Tri::No : Tri::Maybe;
                g.anyTaken = v == Tri::Yes ? Tri::Yes : Tri::Maybe;
            }
            Push(g);
            return;
        }
        if (d == "endif") {
            if (!stack_.empty()) Pop();
            return;
        }
        if (!Active()) return;
        if (d == "define") {
            const std::string n = name();
            if (n.empty()) return;
            size_t body = args + 1;
            // #define F(x) is function-like, #define F (x) is not; the blank alone tells them
            // apart. For the first, the loop moves `body` past the ).
            const bool function = body < to && tokens[body].text == "(" && !tokens[body].spaceBefore;
            if (function)
                while (body < to && tokens[body++].text != ")") {
                }
            std::string text;
            for (size_t k = body; k < to; ++k) text += (k > body ? " " : "") + tokens[k].text;
            // The body also goes out as code, so that a constant or a lookup inside a macro is
            // seen where it is written. The macro's own name does not go out, so defining a name
            // is no use of it.
            for (size_t k = body; k < to; ++k) Emit(tokens[k]);
            // In a doubtful group the macro may or may not exist afterwards, and an older
            // definition may still hold. A usual include guard is no such group: its name is no
            // macro yet, so the #ifndef is Yes and the lines behind it are definite.
            if (!Definite()) {
                macros_[n] = MacroState{MacroState::Unknown, ""};
                return;
            }
            macros_[n] = function ? MacroState{MacroState::DefinedUnknownValue, ""}
                                  : MacroState{MacroState::Defined, text};
            // Records a body that is one integer literal, such as #define IDS_OPEN 12, with the
            // line of the name. An include guard has no body and so does not become a constant.
            if (defines_ && !function && body + 1 == to && tokens[body].kind == Lex::Number) {
                std::optional<uint64_t> v = IntegerValue(tokens[body].text);
                if (v) (*defines_)[n] = std::make_pair(*v, tokens[args].line);
            }
            return;
        }
        if (d == "undef") {
            const std::string n = name();
            if (n.empty()) return;
            // After a doubtful #undef a macro may still be there, so it turns Unknown; a name that
            // was no macro stays none.
            if (Definite()) macros_.erase(n);
            else if (macros_.count(n)) macros_[n] = MacroState{MacroState::Unknown, ""};
        }
    }

    MacroTable macros_;
    mutable size_t budget_ = 0;  // tokens one condition may still take, macros expanded
    std::vector<CodeToken> &out_;
    std::map<std::string, std::pair<uint64_t, size_t>> *defines_;
    std::vector<Group> stack_;
    long notTaken_ = 0, notSure_ = 0;  // groups of the stack not taken, not surely taken
};

// A file's text as UTF-8: a UTF-16 file (with its byte order mark, as some
// editors save sources) is converted; a UTF-8 byte order mark is dropped.
std::string SourceText(const std::string &bytes) {
    const bool le = bytes.compare(0, 2, "\xFF\xFE") == 0, be = bytes.compare(0, 2, "\xFE\xFF") == 0;
    if (le || be) {
        std::u16string units;
        // Starts behind the two bytes of the mark. The conversion must come before Splice and
        // Tokenize, which compare single bytes.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
            units.push_back(static_cast<char16_t>(le ? a | (b << 8) : (a << 8) | b));
        }
        return mlgw::Utf16ToUtf8(units);
    }
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
}

}  // namespace

// Takes off digit separators, then the suffix, and reads the base from the start: 1'000u gives
// 1000, 0x1F 31, 0b101 5 and 010 8. There is no value for a digit outside the base (08, 1f),
// another character (1.5), a bare 0x or a number beyond 64 bits. A lone 0 is read as decimal.
std::optional<uint64_t> IntegerValue(const std::string &literal) {
    std::string s;
    for (char c : literal)
        if (c != '\'') s += c;
    size_t end = s.size();
    while (end > 0 && (s[end - 1] == 'u' || s[end - 1] == 'U' || s[end - 1] == 'l' || s[end - 1] == 'L' ||
                       s[end - 1] == 'z' || s[end - 1] == 'Z'))
        --end;
    s.resize(end);
    if (s.empty()) return std::nullopt;
    unsigned base = 10;
    size_t i = 0;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, i = 2;
    else if (s.size() > 1 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) base = 2, i = 2;
    else if (s.size() > 1 && s[0] == '0') base = 8, i = 1;
    if (i >= s.size()) return std::nullopt;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        // Tested before the step, which would wrap round: v * base + d fits exactly when v is at
        // most (UINT64_MAX - d) / base.
        if (d >= base || v > (UINT64_MAX - d) / base) return std::nullopt;
        v = v * base + d;
    }
    return v;
}

MacroTable InitialMacros(const std::string &fileName, const std::vector<std::string> &defines,
                         const std::vector<std::string> &undefines) {
    // The order decides: -D replaces the Unknown of a system name, and -U comes last, so a name
    // given to both is undefined. A C++ extension makes __cplusplus defined with its value
    // unknown, .c leaves it undefined, and others such as .h leave it in doubt, so that both sides
    // of #ifdef __cplusplus are read there.
    MacroTable m;
    for (const char *n : kSystemNames) m[n] = MacroState{MacroState::Unknown, ""};
    const std::string ext = Extension(fileName);
    if (IsCppFile(fileName)) m["__cplusplus"] = MacroState{MacroState::DefinedUnknownValue, ""};
    else if (ext != "c") m["__cplusplus"] = MacroState{MacroState::Unknown, ""};
    for (const std::string &d : defines) {
        const size_t eq = d.find('=');
        // NAME alone means 1, NAME= an empty body. Without a = the position is npos, and substr(0,
        // npos) is the whole string.
        m[d.substr(0, eq)] = MacroState{MacroState::Defined, eq == std::string::npos ? "1" : d.substr(eq + 1)};
    }
    for (const std::string &u : undefines) m.erase(u);
    return m;
}

// Each call starts from the macros handed to it, so what one file defines has no effect on
// another.
std::vector<CodeToken> ReadCode(const std::string &text, MacroTable macros,
                                std::map<std::string, std::pair<uint64_t, size_t>> *defines) {
    std::vector<CodeToken> out;
    Preprocessor(std::move(macros), out, defines).Run(Tokenize(Splice(SourceText(text))));
    return out;
}

namespace {

// ---- The header's names ------------------------------------------------------

struct HeaderConstant {
    uint64_t value = 0;
    size_t line = 0;
};

struct HeaderNames {
    std::map<std::string, HeaderConstant> constants;
    std::vector<std::string> nameSpace;  // of its constexpr constants ("" parts: none)
    std::string prefix;                  // the names' common prefix up to a '_', or ""
};

// Finds constants in three forms: #define lines, which the Preprocessor collects in `defined`,
// then enumerators and NAME = NUMBER; from a walk over the tokens. All end in one map by name,
// where a later constant replaces an earlier one of the same name.
HeaderNames ReadHeaderNames(const std::string &path, const std::vector<std::string> &defines,
                            const std::vector<std::string> &undefines) {
    HeaderNames h;
    std::map<std::string, std::pair<uint64_t, size_t>> defined;
    const std::vector<CodeToken> t = ReadCode(ReadWholeFile(path), InitialMacros(path, defines, undefines), &defined);
    for (const auto &d : defined) h.constants[d.first] = HeaderConstant{d.second.first, d.second.second};
    // Namespaces and enums by their braces.
    std::vector<std::vector<std::string>> braces;  // per open brace: the namespace names it opened
    std::vector<std::string> ns;
    auto isNumber = [&](size_t k) { return k < t.size() && t[k].kind == TokenKind::Number; };
    for (size_t k = 0; k < t.size(); ++k) {
        const CodeToken &x = t[k];
        if (x.kind == TokenKind::Identifier && x.text == "namespace") {
            std::vector<std::string> names;
            size_t n = k + 1;
            while (n < t.size() && (t[n].kind == TokenKind::Identifier || t[n].text == "::")) {
                if (t[n].kind == TokenKind::Identifier) names.push_back(t[n].text);
                ++n;
            }
            // k moves onto the {, so that the code below does not count it again. namespace a::b {
            // puts both names under one brace, and its } takes both off `ns`. Without a {, as in
            // using namespace x; nothing was opened.
            if (n < t.size() && t[n].text == "{") {
                braces.push_back(names);
                ns.insert(ns.end(), names.begin(), names.end());
                k = n;
            }
            continue;
        }
        if (x.kind == TokenKind::Identifier && x.text == "enum") {
            size_t n = k + 1;
            while (n < t.size() && t[n].text != "{" && t[n].text != ";") ++n;
            if (n >= t.size() || t[n].text != "{") continue;
            // Counts as the compiler does: A = 3, B gives 3 and 4. After a value that is no single
            // literal, as in C = A + 1, the count is unknown, and neither C nor the enumerators
            // behind it are recorded until a literal sets it again.
            std::optional<uint64_t> next = 0;
            for (++n; n < t.size() && t[n].text != "}"; ++n) {
                if (t[n].kind != TokenKind::Identifier) continue;
                const CodeToken &name = t[n];
                std::optional<uint64_t> v = next;
                if (n + 1 < t.size() && t[n + 1].text == "=") {
                    v = isNumber(n + 2) && (n + 3 >= t.size() || t[n + 3].text == "," || t[n + 3].text == "}")
                            ? IntegerValue(t[n + 2].text)
                            : std::nullopt;
                    while (n + 1 < t.size() && t[n + 1].text != "," && t[n + 1].text != "}") ++n;
                }
                if (v) h.constants[name.text] = HeaderConstant{*v, name.line};
                next = v ? std::optional<uint64_t>(*v + 1) : std::nullopt;
            }
            // n is on the closing }, whose { was not put on `braces`; going on behind it keeps it
            // from closing some other brace.
            k = n;
            continue;
        }
        if (x.text == "{") braces.emplace_back();
        else if (x.text == "}" && !braces.empty()) {
            ns.resize(ns.size() - braces.back().size());
            braces.pop_back();
        }
        // NAME = NUMBER ; at namespace scope: a constexpr (or const) constant.
        bool namespaceScope = true;
        // Each open brace must have named a namespace. The { of a function or a class has an empty
        // entry, so an assignment in there is no constant.
        for (const auto &b : braces) namespaceScope = namespaceScope && !b.empty();
        if (namespaceScope && x.kind == TokenKind::Identifier && k + 3 < t.size() && t[k + 1].text == "=" &&
            isNumber(k + 2) && t[k + 3].text == ";") {
            std::optional<uint64_t> v = IntegerValue(t[k + 2].text);
            if (v) {
                h.constants[x.text] = HeaderConstant{*v, x.line};
                if (h.nameSpace.empty()) h.nameSpace = ns;
            }
        }
    }
    if (!h.constants.empty()) {
        // IDS_OPEN and IDS_ORDER share IDS_O, which is cut back behind its last _ to IDS_. There
        // is no prefix when the common part has no _ or has its last one as its first character.
        std::string common = h.constants.begin()->first;
        for (const auto &c : h.constants) {
            size_t n = 0;
            while (n < common.size() && n < c.first.size() && common[n] == c.first[n]) ++n;
            common.resize(n);
        }
        const size_t cut = common.rfind('_');
        if (cut != std::string::npos && cut + 1 >= 2) h.prefix = common.substr(0, cut + 1);
    }
    return h;
}

// ---- The findings ------------------------------------------------------------

enum class Level { Note, Warning, Error };

struct Finding {
    Level level = Level::Note;
    std::string code, file;
    size_t line = 0;
    long number = -1;
    std::string name, message;
};

const char *LevelName(Level l) { return l == Level::Error ? "error" : l == Level::Warning ? "warning" : "note"; }

// The C and C++ files under the paths, in a fixed order; a path that names a
// file is taken whatever its name.
std::vector<std::string> ListFiles(const std::vector<std::string> &paths, const std::string &header) {
    namespace fs = std::filesystem;
    static const std::set<std::string> extensions = {"c",   "h",   "cc",  "cpp", "cxx", "c++", "C",   "hpp",
                                                     "hh",  "hxx", "h++", "ipp", "inl", "tpp", "ixx", "cppm"};
    std::error_code ec;
    const fs::path headerPath = fs::u8path(header);
    // Compares the files and not their spelling, so ./inc/x.h and inc/x.h are one. The header must
    // stay out of the scan, as the enum or constexpr names it defines would count as uses of their
    // texts.
    auto isHeader = [&](const fs::path &p) {
        std::error_code e;
        return fs::equivalent(p, headerPath, e);
    };
    std::vector<std::string> files;
    for (const std::string &path : paths) {
        const fs::path p = fs::u8path(path);
        const fs::file_status st = fs::status(p, ec);
        if (ec || !fs::exists(st)) throw ToolError(path, 0, "no such file or directory");
        if (!fs::is_directory(st)) {
            if (!isHeader(p)) files.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        fs::recursive_directory_iterator it(p, fs::directory_options::none, ec), end;
        if (ec) throw ToolError(path, 0, "cannot read the directory: " + ec.message());
        for (; it != end; it.increment(ec)) {
            if (ec) throw ToolError(path, 0, "cannot read the directory: " + ec.message());
            if (!it->is_regular_file(ec) || !extensions.count(Extension(it->path().filename().u8string()))) continue;
            if (isHeader(it->path())) continue;
            found.push_back(fs::relative(it->path(), p, ec).generic_u8string());
        }
        // A directory is walked in no fixed order, so the sort makes the findings come out alike
        // on each run. The arguments themselves keep their order.
        std::sort(found.begin(), found.end());
        const std::string base = path.empty() || path.back() == '/' || path.back() == '\\' ? path : path + "/";
        for (const std::string &f : found) files.push_back(base + f);
    }
    return files;
}

// The parts of a lookup's argument `[from, to)` once outer parentheses and
// a cast are taken off: a number alone gives its literal.
std::optional<std::string> BareNumber(const std::vector<CodeToken> &t, size_t from, size_t to) {
    // Each round takes off one layer, eight at most: (uint16_t)(12) loses the cast, then the
    // parentheses, and 12 is left. Anything else in the way, such as the minus of -1 or a call,
    // gives nothing, so an expression is not reported as a bare number.
    for (int round = 0; round < 8 && from < to; ++round) {
        if (to - from == 1) return t[from].kind == TokenKind::Number ? std::optional<std::string>(t[from].text)
                                                                     : std::nullopt;
        // (x) around it, or a C cast (type) before it.
        if (t[from].text == "(") {
            int level = 0;
            size_t close = from;
            for (; close < to; ++close) {
                if (t[close].text == "(") ++level;
                else if (t[close].text == ")" && --level == 0) break;
            }
            // If the ) that matches the first ( is the last token, the pair encloses everything.
            // If it comes earlier, the pair is taken for a cast and what follows it is looked at
            // next.
            if (close + 1 == to) {
                ++from, --to;
                continue;
            }
            if (close < to) {
                from = close + 1;
                continue;
            }
            return std::nullopt;
        }
        // static_cast<type>(x) and its kin.
        if (t[from].kind == TokenKind::Identifier &&
            (t[from].text == "static_cast" || t[from].text == "reinterpret_cast") && from + 1 < to &&
            t[from + 1].text == "<") {
            size_t close = from + 2;
            while (close < to && t[close].text != ">") ++close;
            from = close + 1;
            continue;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// Sorts the constants into current and stale, holds each file against them, then looks for texts
// no file used. The findings go to standard output and not to the Diagnostics. The status follows
// the worst of them: 2 with an error, 1 with a warning, 0 with notes alone or none.
int RunScan(const ScanOptions &o, Diagnostics &) {
    const std::string sourceBytes = ReadWholeFile(o.source);
    if (!LooksLikeCsvSource(sourceBytes))
        throw ToolError(o.source, 0, "is no CSV source (an MLG file holds no keys: give the source it was built from)");
    const TextTable table = ReadCsvSource(sourceBytes, o.source, nullptr);
    const HeaderNames header = ReadHeaderNames(o.header, o.defines, o.undefines);
    const std::vector<std::string> files = ListFiles(o.paths, o.header);

    // Each constant of the header against the source: current when the
    // source has a keyed text of its number whose name it ends with.
    std::map<std::string, std::string> stale;  // constant -> why the catalog lacks it
    for (const auto &c : header.constants) {
        const std::string n = std::to_string(c.second.value);
        // The range is tested before the cast: 65536 would wrap to 0 and be held against text 0.
        const TextInfo *info = c.second.value <= 65535 ? InfoOf(table, static_cast<uint16_t>(c.second.value)) : nullptr;
        bool any = false;
        for (const TableLanguage &l : table.languages)
            any = any || (c.second.value <= 65535 && l.texts.count(static_cast<uint16_t>(c.second.value)));
        if (!info || !info->key) {
            stale[c.first] = any ? "text " + n + " has no key in " + o.source + " any more"
                                 : o.source + " has no text " + n + " any more";
            continue;
        }
        // The prefix is not known yet, so the end of the name is compared: the key FILE.OPEN maps
        // to FILE_OPEN, and IDS_FILE_OPEN ends with it. A renamed key, or a number that now
        // belongs to another key, fails here.
        const std::string mapped = MapKey(*info->key);
        if (c.first.size() < mapped.size() || c.first.compare(c.first.size() - mapped.size(), mapped.size(), mapped))
            stale[c.first] = "text " + n + " has the key \"" + *info->key + "\" in " + o.source + " now";
    }
    // The name of each text number in the header, for advice.
    std::map<uint64_t, std::string> nameOf;
    for (const auto &c : header.constants)
        if (!stale.count(c.first)) nameOf.emplace(c.second.value, c.first);
    // The prefix the header put before the keys' names (mlgtool header
    // --prefix), from a constant that matches its key; then the name every
    // keyed text of the source has, for names the header lacks.
    std::string prefix;
    // A constant that is not stale has a number in range and a keyed text, so neither is tested
    // again here. IDS_FILE_OPEN less the 9 characters of FILE_OPEN leaves IDS_, and this first
    // match stands for the whole header. With all constants stale the prefix stays empty.
    for (const auto &c : header.constants) {
        if (stale.count(c.first)) continue;
        const TextInfo *info = InfoOf(table, static_cast<uint16_t>(c.second.value));
        prefix = c.first.substr(0, c.first.size() - MapKey(*info->key).size());
        break;
    }
    // What the header's names start with: that prefix, else what they have
    // in common ("IDS_" of keys that all start so).
    const std::string namesStart = prefix.empty() ? header.prefix : prefix;
    std::map<std::string, uint16_t> catalogNames;
    for (const auto &i : table.info)
        if (i.second.key) catalogNames.emplace(prefix + MapKey(*i.second.key), i.first);

    std::vector<Finding> findings;
    // Holds numbers and not names, so that two constants of one text and a bare number count
    // alike.
    std::set<uint64_t> used;
    for (const std::string &file : files) {
        const std::vector<CodeToken> t =
            ReadCode(ReadWholeFile(file), InitialMacros(file, o.defines, o.undefines));
        // A qualified name ends the run "a :: b :: name"; its qualifiers.
        auto qualifiers = [&](size_t k) {
            std::vector<std::string> q;
            while (k >= 2 && t[k - 1].text == "::" && t[k - 2].kind == TokenKind::Identifier) {
                q.insert(q.begin(), t[k - 2].text);
                k -= 2;
            }
            return q;
        };
        auto inHeaderNamespace = [&](const std::vector<std::string> &q) {
            // The qualifiers must be the end of the header's namespace: for a::b both b::X and
            // a::b::X fit, a::X and c::b::X do not. The size test keeps std::equal from reading
            // past the header's names.
            if (q.empty() || header.nameSpace.empty() || q.size() > header.nameSpace.size()) return false;
            return std::equal(q.rbegin(), q.rend(), header.nameSpace.rbegin());
        };
        // A name the header lacks: the catalog lacks it too, or the header
        // is older than the source.
        auto unknown = [&](const CodeToken &x, const std::string &why) {
            auto known = catalogNames.find(x.text);
            if (known != catalogNames.end()) {
                findings.push_back(Finding{Level::Error, "stale-header", file, x.line, known->second, x.text,
                                           why + "; " + o.source + " has it (text " + std::to_string(known->second) +
                                               "): make the header again"});
                return;
            }
            findings.push_back(Finding{Level::Error, "unknown-name", file, x.line, -1, x.text, why});
        };
        for (size_t k = 0; k < t.size(); ++k) {
            const CodeToken &x = t[k];
            if (x.kind != TokenKind::Identifier) continue;
            const bool qualifiedFurther = k + 1 < t.size() && t[k + 1].text == "::";
            auto c = header.constants.find(x.text);
            if (!qualifiedFurther && c != header.constants.end()) {
                // Using a stale constant is an error and does not mark its number as used, since
                // another text may stand behind that number now.
                auto s = stale.find(x.text);
                if (s != stale.end())
                    unknown(x, x.text + " (" + o.header + ":" + std::to_string(c->second.line) + ", text " +
                                   std::to_string(c->second.value) + ") is used, but " + s->second);
                else
                    used.insert(c->second.value);
            } else if (!qualifiedFurther && inHeaderNamespace(qualifiers(k))) {
                unknown(x, x.text + " is used in the header's namespace, but " + o.header + " does not define it");
            }
            // The lookups: the text argument.
            if (k + 1 >= t.size() || t[k + 1].text != "(") continue;
            // The text is the second argument of GetLanguageStringW and GetLanguageStringA and the
            // first of the member calls. text, ansi and plural are everyday names, so they count
            // only behind . or ->.
            size_t argument = 0;
            const char *what = nullptr;
            if (x.text == "GetLanguageStringW" || x.text == "GetLanguageStringA") {
                argument = 1;
                what = x.text == "GetLanguageStringW" ? "GetLanguageStringW" : "GetLanguageStringA";
            } else if ((x.text == "text" || x.text == "ansi" || x.text == "plural") && k > 0 &&
                       (t[k - 1].text == "." || t[k - 1].text == "->")) {
                what = x.text == "text" ? ".text()" : x.text == "ansi" ? ".ansi()" : ".plural()";
            } else {
                continue;
            }
            // The arguments at the call's own level.
            std::vector<std::pair<size_t, size_t>> args;
            // Splits at commas outside inner brackets. In GetLanguageStringW(f(1, 2), 12) the
            // comma inside f is at level 1 and passed over, so argument 1 is 12. The call's own )
            // is the one met at level 0. A call without arguments gives one empty range, which is
            // neither a number nor a name.
            int level = 0;
            size_t start = k + 2, end = k + 2;
            for (; end < t.size(); ++end) {
                const std::string &p = t[end].text;
                if (t[end].kind != TokenKind::Punct) continue;
                if (p == "(" || p == "[" || p == "{") ++level;
                else if (p == ")" || p == "]" || p == "}") {
                    if (level-- == 0) break;
                } else if (p == "," && level == 0) {
                    args.emplace_back(start, end);
                    start = end + 1;
                }
            }
            args.emplace_back(start, end);
            if (argument >= args.size()) continue;
            const size_t from = args[argument].first, to = args[argument].second;
            if (std::optional<std::string> literal = BareNumber(t, from, to)) {
                std::optional<uint64_t> v = IntegerValue(*literal);
                std::string advice;
                if (v) {
                    // A bare number still uses its text; otherwise the text would also be noted as
                    // unused.
                    used.insert(*v);
                    auto name = nameOf.find(*v);
                    const TextInfo *info = *v <= 65535 ? InfoOf(table, static_cast<uint16_t>(*v)) : nullptr;
                    if (name != nameOf.end()) advice = ": name it " + name->second + " (" + o.header + ")";
                    else if (info && info->key) advice = ": name it by its key \"" + *info->key + "\" (mlgtool header)";
                    else advice = ": give the text a key in " + o.source + " and name it";
                }
                // A literal without an integer value is reported too, with no advice and the
                // number -1. The limit of LONG_MAX matters where long has 32 bits.
                findings.push_back(Finding{Level::Warning, "bare-number", file, t[from].line,
                                           v ? static_cast<long>(std::min<uint64_t>(*v, LONG_MAX)) : -1, "",
                                           std::string(what) + " gets text " + *literal + " as a bare number" +
                                               advice});
            } else if (to == from + 1 && t[from].kind == TokenKind::Identifier &&
                       !header.constants.count(t[from].text) && !namesStart.empty() &&
                       t[from].text.compare(0, namesStart.size(), namesStart) == 0 &&
                       (from == 0 || t[from - 1].text != "::")) {
                // Reached for a single unqualified name that starts like the header's own, such as
                // IDS_CLOSE beside other IDS_ names. A variable named otherwise may hold any text
                // number and passes. Qualified names are left to the namespace test above, so that
                // one use does not give two findings.
                unknown(t[from], t[from].text + " is passed to " + what + " as a text, but " + o.header +
                                     " does not define it");
            }
        }
    }
    // Texts no code uses, by number.
    std::map<uint16_t, size_t> texts;  // number -> its line
    for (const TableLanguage &l : table.languages)
        for (const auto &x : l.texts) texts.emplace(x.first, x.second.line);
    for (const auto &x : texts) {
        if (used.count(x.first)) continue;
        // A plural text is used by its first number, and said unused by it
        // alone: its other forms are no texts of their own.
        uint16_t first = 0;
        qvr::PluralCategory category;
        if (PluralFormOf(table, x.first, &first, &category) && first != x.first) continue;
        const TextInfo *info = InfoOf(table, x.first);
        auto name = nameOf.find(x.first);
        std::string what = "text " + std::to_string(x.first);
        if (name != nameOf.end()) what += " (" + name->second + ")";
        else if (info && info->key) what += " (key \"" + *info->key + "\")";
        findings.push_back(Finding{Level::Note, "unused-text", o.source, info && info->line ? info->line : x.second,
                                   x.first, name != nameOf.end() ? name->second : "",
                                   what + " is used by no scanned code"});
    }

    size_t errors = 0, warnings = 0, notes = 0;
    std::map<std::string, size_t> byCode;
    for (const Finding &f : findings) {
        (f.level == Level::Error ? errors : f.level == Level::Warning ? warnings : notes)++;
        ++byCode[f.code];
    }
    std::string out;
    if (o.format == "json") {
        Json items = Json::array();
        for (const Finding &f : findings) {
            Json item;
            item["severity"] = LevelName(f.level);
            item["code"] = f.code;
            item["file"] = f.file;
            item["line"] = f.line ? Json(f.line) : Json();
            item["number"] = f.number >= 0 ? Json(f.number) : Json();
            item["name"] = f.name.empty() ? Json() : Json(f.name);
            item["message"] = f.message;
            items.push_back(std::move(item));
        }
        Json document;
        document["file"] = o.source;
        document["header"] = o.header;
        document["scanned"] = files.size();
        document["errors"] = errors;
        document["warnings"] = warnings;
        document["notes"] = notes;
        document["diagnostics"] = std::move(items);
        out = FormatJson(document);
    } else {
        for (const Finding &f : findings)
            out += f.file + (f.line ? ":" + std::to_string(f.line) : "") + ": " + LevelName(f.level) + ": " +
                   f.message + " [" + f.code + "]\n";
        if (!byCode.empty()) {
            std::vector<std::pair<size_t, std::string>> order;
            for (const auto &c : byCode) order.emplace_back(c.second, c.first);
            // byCode is in order of code, and the stable sort keeps that order among equal counts,
            // so the summary does not change from run to run.
            std::stable_sort(order.begin(), order.end(),
                             [](const auto &a, const auto &b) { return a.first > b.first; });
            out += o.source + ": by code:";
            for (size_t i = 0; i < order.size(); ++i)
                out += (i ? ", " : " ") + order[i].second + " " + std::to_string(order[i].first);
            out += "\n";
        }
        auto count = [](size_t n, const char *one, const char *many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        out += o.source + ": " + count(errors, "error", "errors") + ", " + count(warnings, "warning", "warnings") +
               ", " + count(notes, "note", "notes") + " (" + count(files.size(), "file", "files") + " scanned)\n";
    }
    WriteStandardOutput(out);
    return errors ? 2 : warnings ? 1 : 0;
}

void WireScan(CommandLine &line) {
    ScanOptions &o = line.Command("scan", "Find in a host's C and C++ files the names the catalog lacks, the bare "
                                  "numbers passed to the lookups and the texts no code uses", RunScan);
    line.Option("SOURCE", o.source, "CSV source").Required().Type("CSV");
    line.Option("--header", o.header, "the header of mlgtool header that the code includes").Required().Type("FILE.h");
    line.Option("PATHS", o.paths, "C and C++ files, and directories to search for them").Required().Type("PATH");
    // -D and -U apply to the header and to the scanned files alike, so that a condition on such a
    // name reads the same in both.
    line.Option("-D,--define", o.defines, "define NAME (as 1, or as VALUE) for #if").Type("NAME[=VALUE]");
    line.Option("-U,--undefine", o.undefines, "take NAME as not defined for #if").Type("NAME");
    line.Option("--format", o.format, "text (default) or json").OneOf({"text", "json"});
}

}  // namespace mlgtool
