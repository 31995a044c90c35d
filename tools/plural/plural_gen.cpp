// Writes the tables of include/QVRlangW_plural.h: CLDR's cardinal plural
// rules compiled for whole numbers, the Windows language ID -> rule set
// mapping, the gettext Plural-Forms expression and CLDR's @integer samples
// of every rule set.
//
//   plural_gen PLURALS.xml SUPPLEMENTAL_METADATA.xml LCIDS.txt HEADER SOURCE-NOTE > NEW_HEADER
//
// PLURALS.xml and SUPPLEMENTAL_METADATA.xml are CLDR's (Debian's
// unicode-cldr-core); LCIDS.txt is lciddump's output under Wine; HEADER is
// the present header, whose text between "// @generated-begin" and
// "// @generated-end" is replaced. Run by tools/plural/generate.sh.
//
// The rules are read for whole numbers only: the operands n and i are the
// count, v, w, f, t, c and e are 0, so every relation on those is a constant
// and is folded away. Rules that then agree are one rule set. The generator
// refuses to write anything when a CLDR @integer sample does not take its
// own category under the compiled rules.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string &message) {
    std::fprintf(stderr, "plural_gen: %s\n", message.c_str());
    std::exit(1);
}

// Slots, as the header numbers them.
enum Slot { kOne = 0, kOther = 1, kZero = 2, kTwo = 3, kFew = 4, kMany = 5 };
const char *const kSlotNames[6] = {"one", "other", "zero", "two", "few", "many"};
const int kCldrOrder[6] = {kZero, kOne, kTwo, kFew, kMany, kOther};

int SlotOf(const std::string &name) {
    for (int s = 0; s < 6; ++s)
        if (name == kSlotNames[s]) return s;
    Fail("unknown plural category \"" + name + "\"");
}

struct Range {
    uint64_t low, high;
};

struct Relation {
    bool negated = false;
    uint64_t modulus = 0;  // 0: none
    std::vector<Range> ranges;
};

struct Clause {
    int slot;
    std::vector<Relation> relations;
};

// ---- The rule text -----------------------------------------------------------
// condition     = and_condition ('or' and_condition)*
// and_condition = relation ('and' relation)*
// relation      = operand ('%' value)? ('=' | '!=') range_list
// range_list    = (value | value '..' value) (',' ...)*

class RuleParser {
  public:
    RuleParser(const std::string &text, const std::string &where) : t_(text), where_(where) {}

    // The and_conditions of the rule for whole numbers, constants folded: a
    // condition that never holds gives none.
    std::vector<std::vector<Relation>> Condition() {
        std::vector<std::vector<Relation>> out;
        Blank();
        if (AtEnd()) return out;  // "other": no condition
        for (;;) {
            bool alwaysFalse = false;
            std::vector<Relation> group;
            for (;;) {
                Relation r;
                bool constant = false, value = false;
                ParseRelation(r, constant, value);
                if (constant) {
                    if (!value) alwaysFalse = true;
                } else {
                    group.push_back(r);
                }
                if (!Word("and")) break;
            }
            if (!alwaysFalse) out.push_back(group);
            if (!Word("or")) break;
        }
        Blank();
        if (!AtEnd()) Fail(where_ + ": cannot read the rule at \"" + t_.substr(i_) + "\"");
        return out;
    }

  private:
    void Blank() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    bool AtEnd() const { return i_ >= t_.size(); }
    bool Word(const char *w) {
        Blank();
        const size_t n = std::strlen(w);
        if (t_.compare(i_, n, w) == 0 && (i_ + n >= t_.size() || !std::isalnum(static_cast<unsigned char>(t_[i_ + n])))) {
            i_ += n;
            return true;
        }
        return false;
    }
    bool Symbol(const char *s) {
        Blank();
        const size_t n = std::strlen(s);
        if (t_.compare(i_, n, s) == 0) {
            i_ += n;
            return true;
        }
        return false;
    }
    uint64_t Value() {
        Blank();
        const size_t start = i_;
        uint64_t v = 0;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') {
            if (v > (UINT32_MAX - 9) / 10) Fail(where_ + ": a value above 2^32 - 1");
            v = v * 10 + static_cast<uint64_t>(t_[i_++] - '0');
        }
        if (i_ == start) Fail(where_ + ": a number expected at \"" + t_.substr(start) + "\"");
        return v;
    }
    void ParseRelation(Relation &r, bool &constant, bool &value) {
        Blank();
        if (AtEnd()) Fail(where_ + ": an operand expected");
        const char operand = t_[i_++];
        if (!std::strchr("nifvtwce", operand)) Fail(where_ + std::string(": unknown operand '") + operand + "'");
        const bool count = operand == 'n' || operand == 'i';
        if (Symbol("%")) r.modulus = Value();
        if (Symbol("!=")) r.negated = true;
        else if (!Symbol("=")) Fail(where_ + ": '=' or '!=' expected at \"" + t_.substr(i_) + "\"");
        do {
            Range range;
            range.low = range.high = Value();
            if (Symbol("..")) range.high = Value();
            if (range.high < range.low) Fail(where_ + ": a range that runs backwards");
            r.ranges.push_back(range);
        } while (Symbol(","));
        if (!count) {
            // The operand is 0 for every whole number.
            constant = true;
            const uint64_t x = 0;
            bool inside = false;
            for (const Range &g : r.ranges) inside = inside || (x >= g.low && x <= g.high);
            value = inside != r.negated;
        }
    }

    const std::string &t_;
    std::string where_;
    size_t i_ = 0;
};

bool Holds(const Relation &r, uint64_t n) {
    const uint64_t x = r.modulus ? n % r.modulus : n;
    bool inside = false;
    for (const Range &g : r.ranges) inside = inside || (x >= g.low && x <= g.high);
    return inside != r.negated;
}

int Evaluate(const std::vector<Clause> &clauses, uint64_t n) {
    for (const Clause &c : clauses) {
        bool all = true;
        for (const Relation &r : c.relations) all = all && Holds(r, n);
        if (all) return c.slot;
    }
    return kOther;
}

// ---- One pluralRules element -------------------------------------------------

struct SampleRun {
    uint64_t first, last;
};

struct Element {
    std::vector<std::string> locales;
    std::vector<Clause> clauses;
    std::vector<SampleRun> samples[6];
    std::string where;
};

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

uint64_t SampleNumber(const std::string &s, const std::string &where) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        Fail(where + ": a sample \"" + s + "\" that is not a whole number");
    const unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (v > UINT32_MAX) Fail(where + ": a sample above 2^32 - 1");
    return v;
}

// The whole-number samples after "@integer": numbers and runs "a~b"; "…"
// and samples with an exponent ("1c6": e is not 0 there) are skipped.
std::vector<SampleRun> IntegerSamples(const std::string &text, const std::string &where) {
    std::vector<SampleRun> out;
    const size_t at = text.find("@integer");
    if (at == std::string::npos) return out;
    size_t end = text.find('@', at + 1);
    if (end == std::string::npos) end = text.size();
    std::stringstream list(text.substr(at + 8, end - at - 8));
    std::string item;
    while (std::getline(list, item, ',')) {
        item = Trim(item);
        if (item.empty() || item == "\xE2\x80\xA6" || item == "...") continue;
        if (item.find_first_of("ce") != std::string::npos) continue;
        const size_t tilde = item.find('~');
        SampleRun run;
        if (tilde == std::string::npos) {
            run.first = run.last = SampleNumber(item, where);
        } else {
            run.first = SampleNumber(Trim(item.substr(0, tilde)), where);
            run.last = SampleNumber(Trim(item.substr(tilde + 1)), where);
        }
        if (run.last < run.first) Fail(where + ": a sample run that runs backwards");
        out.push_back(run);
    }
    return out;
}

std::string Attr(xmlNode *node, const char *name) {
    xmlChar *v = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string s = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return s;
}

std::string Text(xmlNode *node) {
    xmlChar *v = xmlNodeGetContent(node);
    std::string s = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return s;
}

bool Named(xmlNode *node, const char *name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

xmlDoc *ReadXml(const char *path) {
    // The DTD is not needed (and not loaded): nothing here relies on defaults.
    xmlDoc *doc = xmlReadFile(path, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) Fail(std::string(path) + ": not a well-formed XML file");
    return doc;
}

std::vector<Element> ReadPlurals(const char *path) {
    xmlDoc *doc = ReadXml(path);
    std::vector<Element> out;
    for (xmlNode *plurals = xmlDocGetRootElement(doc)->children; plurals; plurals = plurals->next) {
        if (!Named(plurals, "plurals") || Attr(plurals, "type") != "cardinal") continue;
        for (xmlNode *rules = plurals->children; rules; rules = rules->next) {
            if (!Named(rules, "pluralRules")) continue;
            Element e;
            std::stringstream names(Attr(rules, "locales"));
            std::string name;
            while (names >> name) e.locales.push_back(name);
            if (e.locales.empty())
                Fail(std::string(path) + ":" + std::to_string(xmlGetLineNo(rules)) + ": rules without locales");
            e.where = std::string(path) + ":" + std::to_string(xmlGetLineNo(rules)) + " (" + e.locales.front() + ")";
            for (xmlNode *rule = rules->children; rule; rule = rule->next) {
                if (!Named(rule, "pluralRule")) continue;
                const int slot = SlotOf(Attr(rule, "count"));
                const std::string text = Text(rule);
                const std::string where = e.where + " " + kSlotNames[slot];
                e.samples[slot] = IntegerSamples(text, where);
                std::string condition = text.substr(0, text.find('@'));
                RuleParser parser(condition, where);
                const auto groups = parser.Condition();
                if (slot == kOther) {
                    if (!Trim(condition).empty()) Fail(where + ": \"other\" with a condition");
                    continue;
                }
                for (const auto &g : groups) e.clauses.push_back(Clause{slot, g});
            }
            out.push_back(e);
        }
    }
    xmlFreeDoc(doc);
    if (out.empty()) Fail(std::string(path) + ": no cardinal plural rules");
    return out;
}

// CLDR's aliases of bare language codes: "prs" -> "fa_AF".
std::map<std::string, std::string> ReadLanguageAliases(const char *path) {
    xmlDoc *doc = ReadXml(path);
    std::map<std::string, std::string> out;
    std::vector<xmlNode *> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty()) {
        xmlNode *n = stack.back();
        stack.pop_back();
        for (xmlNode *c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
        if (!Named(n, "languageAlias")) continue;
        const std::string type = Attr(n, "type"), replacement = Attr(n, "replacement");
        if (type.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos && !replacement.empty())
            out[type] = replacement.substr(0, replacement.find(' '));
    }
    xmlFreeDoc(doc);
    return out;
}

// ---- Rule sets ---------------------------------------------------------------

struct RuleSet {
    std::vector<Clause> clauses;  // reachable categories only
    unsigned categories = 0;      // bit per slot
    std::vector<std::string> locales;
    const Element *first = nullptr;  // the element whose samples it carries
    std::string forms;
};

// The header's words of the clauses, as C++ items: clause heads and
// relation flags in hexadecimal, numbers in decimal.
std::vector<std::string> Code(const std::vector<Clause> &clauses) {
    std::vector<std::string> w;
    auto hex = [](uint32_t v) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%05Xu,", v);
        return std::string(text);
    };
    auto number = [](uint64_t v) { return std::to_string(v) + "u,"; };
    for (const Clause &c : clauses) {
        if (c.relations.size() > 0xFF) Fail("a clause of more than 255 relations");
        w.push_back(hex(static_cast<uint32_t>(c.slot) << 8 | static_cast<uint32_t>(c.relations.size())));
        for (const Relation &r : c.relations) {
            if (r.ranges.size() > 0xFFFF) Fail("a relation of more than 65535 ranges");
            w.push_back(hex((r.negated ? 1u << 16 : 0u) | static_cast<uint32_t>(r.ranges.size())));
            w.push_back(number(r.modulus));
            for (const Range &g : r.ranges) {
                w.push_back(number(g.low));
                w.push_back(number(g.high));
            }
        }
    }
    return w;
}

// The counts whose categories tell every category the rules can give: all
// counts up to the largest literal, and one whole period of the moduli
// after it (beyond the literals a relation on the count alone no longer
// changes, and one on a remainder repeats with the period).
uint64_t SearchBound(const std::vector<Clause> &clauses) {
    uint64_t largest = 0, period = 1;
    for (const Clause &c : clauses)
        for (const Relation &r : c.relations) {
            if (r.modulus) {
                period = std::lcm(period, r.modulus);
                largest = std::max(largest, r.modulus);
            }
            for (const Range &g : r.ranges) largest = std::max(largest, g.high);
        }
    if (period > 100000000) Fail("the moduli's period is too long to search");
    return largest + period + 1;
}

// Whether two rule sets give every whole number the same category: past
// both sets' literals their categories repeat with the common period.
bool SameBehaviour(const std::vector<Clause> &a, const std::vector<Clause> &b) {
    uint64_t largest = 0, period = 1;
    for (const std::vector<Clause> *clauses : {&a, &b})
        for (const Clause &c : *clauses)
            for (const Relation &r : c.relations) {
                if (r.modulus) period = std::lcm(period, r.modulus);
                largest = std::max(largest, r.modulus);
                for (const Range &g : r.ranges) largest = std::max(largest, g.high);
            }
    if (period > 100000000) Fail("the moduli's period is too long to search");
    for (uint64_t n = 0; n <= largest + period + 1; ++n)
        if (Evaluate(a, n) != Evaluate(b, n)) return false;
    return true;
}

unsigned ReachedCategories(const std::vector<Clause> &clauses) {
    unsigned set = 0;
    const uint64_t bound = SearchBound(clauses);
    for (uint64_t n = 0; n <= bound; ++n) set |= 1u << Evaluate(clauses, n);
    return set;
}

std::string Number(uint64_t v) { return std::to_string(v); }

std::string RelationText(const Relation &r) {
    const std::string x = r.modulus ? "n%" + Number(r.modulus) : "n";
    std::vector<std::string> parts;
    for (const Range &g : r.ranges) {
        if (g.low == g.high) {
            parts.push_back(x + (r.negated ? "!=" : "==") + Number(g.low));
        } else if (!r.negated) {
            parts.push_back(g.low == 0 ? x + "<=" + Number(g.high)
                                       : x + ">=" + Number(g.low) + " && " + x + "<=" + Number(g.high));
        } else {
            parts.push_back(g.low == 0 ? x + ">" + Number(g.high)
                                       : "(" + x + "<" + Number(g.low) + " || " + x + ">" + Number(g.high) + ")");
        }
    }
    if (parts.size() > 1 && !r.negated)
        for (std::string &p : parts)
            if (p.find(" && ") != std::string::npos) p = "(" + p + ")";
    if (parts.size() == 1) {
        if (!r.negated && r.ranges[0].low != r.ranges[0].high && r.ranges[0].low != 0) return "(" + parts[0] + ")";
        return parts[0];
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? (r.negated ? " && " : " || ") : "") + parts[i];
    return "(" + out + ")";
}

// gettext's form number of each slot: its rank among the set in CLDR order.
int FormIndex(unsigned set, int slot) {
    int index = 0;
    for (int s : kCldrOrder) {
        if (s == slot) return index;
        if (set & (1u << s)) ++index;
    }
    Fail("a slot outside the set");
}

// "nplurals=N; plural=EXPR;": the clauses in the order the evaluator tries
// them, the first that holds giving its form; where no whole number falls
// to "other", the last category's clauses are the rest and need no test.
std::string PluralForms(const RuleSet &set) {
    int count = 0;
    for (int s = 0; s < 6; ++s) count += (set.categories >> s) & 1;
    std::vector<Clause> clauses = set.clauses;
    int last = kOther;
    if (!(set.categories & (1u << kOther))) {
        last = clauses.back().slot;
        while (!clauses.empty() && clauses.back().slot == last) clauses.pop_back();
    }
    std::string expression;
    for (size_t i = 0; i < clauses.size();) {
        size_t j = i;
        std::vector<std::string> alternatives;
        while (j < clauses.size() && clauses[j].slot == clauses[i].slot) {
            std::string all;
            for (size_t k = 0; k < clauses[j].relations.size(); ++k)
                all += (k ? " && " : "") + RelationText(clauses[j].relations[k]);
            alternatives.push_back(all);
            ++j;
        }
        std::string condition;
        for (size_t k = 0; k < alternatives.size(); ++k) {
            const bool wrap = alternatives.size() > 1 && alternatives[k].find(" && ") != std::string::npos &&
                              alternatives[k][0] != '(';
            condition += (k ? " || " : "") + (wrap ? "(" + alternatives[k] + ")" : alternatives[k]);
        }
        expression += condition + " ? " + std::to_string(FormIndex(set.categories, clauses[i].slot)) + " : ";
        i = j;
    }
    expression += std::to_string(FormIndex(set.categories, last));
    return "nplurals=" + std::to_string(count) + "; plural=" + expression + ";";
}

std::string Lower(std::string s) {
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The rule set of a locale name by the header's own fallback: the name (with
// '-' as '_'), then cut back subtag by subtag. -1 when none has rules.
int Resolve(const std::map<std::string, int> &locales, std::string name) {
    name = Lower(name);
    std::replace(name.begin(), name.end(), '-', '_');
    while (!name.empty()) {
        auto it = locales.find(name);
        if (it != locales.end()) return it->second;
        const size_t cut = name.rfind('_');
        name = cut == std::string::npos ? "" : name.substr(0, cut);
    }
    return -1;
}

// ---- Output ------------------------------------------------------------------

class Writer {
  public:
    explicit Writer(std::string &out) : out_(out) {}
    void Item(const std::string &text) {
        if (column_ != 0 && column_ + 1 + text.size() > 100) Break();
        out_ += (column_ == 0 ? "    " : " ") + text;
        column_ += (column_ == 0 ? 4 : 1) + text.size();
    }
    void Break() {
        if (column_ != 0) out_ += "\n";
        column_ = 0;
    }

  private:
    std::string &out_;
    size_t column_ = 0;
};

std::string Hex(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", v);
    return text;
}

std::string CategoryList(unsigned set) {
    std::string s;
    for (int slot : kCldrOrder)
        if (set & (1u << slot)) s += (s.empty() ? "" : ", ") + std::string(kSlotNames[slot]);
    return s;
}

std::string ReadAll(const char *path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(std::string(path) + ": cannot be read");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 6) Fail("usage: plural_gen PLURALS.xml SUPPLEMENTAL_METADATA.xml LCIDS.txt HEADER SOURCE-NOTE");
    const std::vector<Element> elements = ReadPlurals(argv[1]);
    const std::map<std::string, std::string> aliases = ReadLanguageAliases(argv[2]);

    // Rule sets, root first; elements that agree for whole numbers share one.
    std::vector<RuleSet> sets;
    std::map<std::string, int> localeSet;  // lower-case name -> set
    auto addElement = [&](const Element &e) {
        RuleSet s;
        s.categories = ReachedCategories(e.clauses);
        for (const Clause &c : e.clauses)
            if (s.categories & (1u << c.slot)) s.clauses.push_back(c);
        // CLDR's samples are its own statement of the categories: each must
        // take its category under the compiled rules.
        for (int slot = 0; slot < 6; ++slot)
            for (const SampleRun &run : e.samples[slot])
                for (uint64_t n = run.first; n <= run.last; ++n)
                    if (Evaluate(s.clauses, n) != slot)
                        Fail(e.where + ": the sample " + Number(n) + " of \"" + kSlotNames[slot] + "\" takes \"" +
                             kSlotNames[Evaluate(s.clauses, n)] + "\"");
        int index = -1;
        for (size_t i = 0; i < sets.size() && index < 0; ++i)
            if (sets[i].categories == s.categories && SameBehaviour(sets[i].clauses, s.clauses))
                index = static_cast<int>(i);
        if (index < 0) {
            index = static_cast<int>(sets.size());
            s.first = &e;
            sets.push_back(s);
        }
        for (const std::string &l : e.locales) {
            if (localeSet.count(Lower(l))) Fail(e.where + ": locale " + l + " has rules twice");
            localeSet[Lower(l)] = index;
            sets[index].locales.push_back(l);
        }
    };
    for (const Element &e : elements)
        if (std::find(e.locales.begin(), e.locales.end(), "root") != e.locales.end()) addElement(e);
    if (sets.empty()) Fail("no rules for root");
    if (sets[0].categories != (1u << kOther)) Fail("root has categories beside \"other\"");
    for (const Element &e : elements)
        if (std::find(e.locales.begin(), e.locales.end(), "root") == e.locales.end()) addElement(e);
    if (sets.size() > 255) Fail("more than 255 rule sets");
    for (RuleSet &s : sets) s.forms = PluralForms(s);

    // The Windows names, and CLDR's aliases of the languages they use that
    // have no rules of their own ("prs" is Dari, CLDR's "fa_AF").
    std::vector<std::pair<unsigned, std::string>> lcids;
    {
        std::stringstream in(ReadAll(argv[3]));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            char *end = nullptr;
            const unsigned long id = std::strtoul(line.c_str(), &end, 16);
            if (end == line.c_str() || id > 0xFFFFF || (*end != ' ' && *end != 0)) Fail(std::string(argv[3]) + ": bad line \"" + line + "\"");
            lcids.emplace_back(static_cast<unsigned>(id), *end ? std::string(end + 1) : "");
        }
    }
    if (lcids.size() < 100) Fail(std::string(argv[3]) + ": too few language IDs; did the dump run?");
    std::map<std::string, std::string> usedAliases;
    for (const auto &l : lcids) {
        std::string language = Lower(l.second.substr(0, l.second.find_first_of("-_")));
        auto a = aliases.find(language);
        if (language.empty() || localeSet.count(language) || a == aliases.end()) continue;
        if (Resolve(localeSet, a->second) > 0) usedAliases[language] = a->second;
    }
    for (const auto &a : usedAliases) {
        const int s = Resolve(localeSet, a.second);
        localeSet[a.first] = s;
        sets[static_cast<size_t>(s)].locales.push_back(a.first + " (CLDR's alias of " + a.second + ")");
    }
    std::vector<std::pair<unsigned, int>> ids;
    std::map<int, unsigned> idsPerSet;
    for (const auto &l : lcids) {
        const int s = Resolve(localeSet, l.second);
        if (s > 0) ids.emplace_back(l.first, s);
        ++idsPerSet[s < 0 ? 0 : s];
    }

    // The tables.
    std::string g;
    g += "// From " + std::string(argv[5]) + ".\n";
    g += "namespace qvr {\nnamespace plural_detail {\n\n";
    g += "// Rule sets: the locales of each, and the categories whole numbers reach.\n";
    for (size_t i = 0; i < sets.size(); ++i) {
        std::string line = "// " + std::to_string(i) + " (" + CategoryList(sets[i].categories) + "):";
        for (const std::string &l : sets[i].locales) {
            if (line.size() + 1 + l.size() > 100) {
                g += line + "\n";
                line = "//    ";
            }
            line += " " + l;
        }
        g += line + "\n";
    }
    g += "template <typename T>\nconst uint32_t Data<T>::code[] = {\n";
    std::string codeText;
    Writer w(codeText);
    std::vector<size_t> offsets;
    size_t total = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        offsets.push_back(total);
        const std::vector<std::string> code = Code(sets[i].clauses);
        if (code.empty()) continue;
        w.Break();
        codeText += "    // " + std::to_string(i) + "\n";
        for (const std::string &word : code) w.Item(word);
        total += code.size();
    }
    if (total == 0) w.Item("0u,");  // an array may not be empty
    w.Break();
    if (total > 0xFFFF) Fail("the code is too long for 16-bit offsets");
    g += codeText + "};\n";

    g += "template <typename T>\nconst RuleSet Data<T>::ruleSets[] = {\n";
    size_t formsOffset = 0;
    std::string formsText;
    for (size_t i = 0; i < sets.size(); ++i) {
        char row[96];
        std::snprintf(row, sizeof row, "    {%zu, %zu, 0x%02X, %zu},  // %zu\n", offsets[i], sets[i].clauses.size(),
                      sets[i].categories, formsOffset, i);
        g += row;
        formsText += "    \"" + sets[i].forms + "\\0\"\n";
        formsOffset += sets[i].forms.size() + 1;
    }
    if (formsOffset > 0xFFFF) Fail("the expressions are too long for 16-bit offsets");
    g += "};\ntemplate <typename T>\nconst unsigned Data<T>::ruleSetCount = " + std::to_string(sets.size()) + ";\n";
    g += "// gettext's Plural-Forms of each rule set, in order.\ntemplate <typename T>\nconst char Data<T>::forms[] =\n" +
         formsText.substr(0, formsText.size() - 1) + ";\n";

    std::vector<std::string> names;
    for (const auto &l : localeSet) names.push_back(l.first);  // std::map: sorted
    g += "template <typename T>\nconst char Data<T>::localeNames[] =";
    std::string namesText;
    Writer nw(namesText);
    std::vector<size_t> nameOffsets;
    size_t nameOffset = 0;
    for (const std::string &n : names) {
        nameOffsets.push_back(nameOffset);
        nw.Item("\"" + n + "\\0\"");
        nameOffset += n.size() + 1;
    }
    nw.Break();
    if (nameOffset > 0xFFFF) Fail("the locale names are too long for 16-bit offsets");
    g += "\n" + namesText.substr(0, namesText.size() - 1) + ";\n";
    g += "template <typename T>\nconst Locale Data<T>::locales[] = {\n";
    std::string localesText;
    Writer lw(localesText);
    for (size_t i = 0; i < names.size(); ++i)
        lw.Item("{" + std::to_string(nameOffsets[i]) + ", " + std::to_string(localeSet[names[i]]) + "},");
    lw.Break();
    g += localesText + "};\ntemplate <typename T>\nconst unsigned Data<T>::localeCount = " +
         std::to_string(names.size()) + ";\n";

    g += "template <typename T>\nconst uint32_t Data<T>::ids[] = {\n";
    std::string idsText;
    Writer iw(idsText);
    for (const auto &id : ids) iw.Item(Hex(id.first) + "u << 8 | " + std::to_string(id.second) + ",");
    if (ids.empty()) iw.Item("0xFFFFFFFFu,");
    iw.Break();
    g += idsText + "};\ntemplate <typename T>\nconst unsigned Data<T>::idCount = " + std::to_string(ids.size()) + ";\n";

    // Every named ID with its Windows name, for the names files carry (a PO
    // file's Language, an XLIFF file's languages).
    std::string idNamesText, idNameIndexText;
    Writer inw(idNamesText), iiw(idNameIndexText);
    size_t idNameOffset = 0;
    unsigned namedIds = 0;
    for (const auto &l : lcids) {
        if (l.second.empty()) continue;
        if (idNameOffset > 0xFFFFF) Fail("the Windows names are too long for 20-bit offsets");
        iiw.Item(Hex(l.first) + "u, " + std::to_string(idNameOffset) + "u,");
        inw.Item("\"" + l.second + "\\0\"");
        idNameOffset += l.second.size() + 1;
        ++namedIds;
    }
    if (namedIds == 0) {
        iiw.Item("0xFFFFFFFFu, 0u,");
        inw.Item("\"\"");
    }
    inw.Break();
    iiw.Break();
    g += "// Windows' name of every ID that has one, by ID: ID, offset in idNameText.\n";
    g += "template <typename T>\nconst uint32_t Data<T>::idNames[] = {\n" + idNameIndexText + "};\n";
    g += "template <typename T>\nconst unsigned Data<T>::idNameCount = " + std::to_string(namedIds) + ";\n";
    g += "template <typename T>\nconst char Data<T>::idNameText[] =\n" + idNamesText.substr(0, idNamesText.size() - 1) + ";\n";

    g += "template <typename T>\nconst Samples Data<T>::sampleIndex[] = {\n";
    std::string indexText, samplesText;
    Writer xw(indexText), sw(samplesText);
    size_t sampleOffset = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        for (int slot = 0; slot < 6; ++slot) {
            const std::vector<SampleRun> &runs = sets[i].first->samples[slot];
            if (runs.size() > 255) Fail("more than 255 sample runs");
            xw.Item("{" + std::to_string(sampleOffset) + ", " + std::to_string(runs.size()) + "},");
            for (const SampleRun &r : runs) sw.Item("{" + Number(r.first) + ", " + Number(r.last) + "},");
            sampleOffset += runs.size();
        }
    }
    xw.Break();
    sw.Break();
    if (sampleOffset > 0xFFFF) Fail("too many samples for 16-bit offsets");
    g += indexText + "};\ntemplate <typename T>\nconst PluralSampleRange Data<T>::samples[] = {\n" + samplesText +
         "};\n\n}  // namespace plural_detail\n}  // namespace qvr\n";

    // Into the header.
    const std::string header = ReadAll(argv[4]);
    const std::string begin = "// @generated-begin\n", end = "// @generated-end\n";
    const size_t b = header.find(begin), e = header.find(end);
    if (b == std::string::npos || e == std::string::npos || e < b) Fail(std::string(argv[4]) + ": no generated region");
    std::fputs((header.substr(0, b + begin.size()) + g + header.substr(e)).c_str(), stdout);

    std::fprintf(stderr, "plural_gen: %zu rule sets from %zu CLDR rule elements, %zu locale names (%zu aliases), "
                         "%zu language IDs with rules, %u with root's\n",
                 sets.size(), elements.size(), names.size(), usedAliases.size(), ids.size(), idsPerSet[0]);
    return 0;
}
