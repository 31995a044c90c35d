// The plural tables of QVRlangW_plural.h against their source, CLDR's
// plurals.xml as Debian installs it (unicode-cldr-core): for every locale
// of every cardinal rule element, ICU evaluates the element's own rule texts
// (not ICU's built-in data) and must give each count the category the
// header gives it, for every count to 20,000 and for large ones up to
// 2^64 - 1 (as far as ICU reads them exactly, below); the header's category set of the locale must be what those
// counts reach, and its samples must take their categories under the
// locale's rules. Native only: ICU and the CLDR file are Linux packages;
// the Windows program reads the same tables (cxx_plural runs there).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unicode/plurrule.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "QVRlangW_plural.h"

namespace {

struct Element {
    std::vector<std::string> locales;
    std::string rules;  // "one: i = 1 and v = 0; few: ..." for ICU
    int line;
};

std::string Attr(xmlNode *node, const char *name) {
    xmlChar *v = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string s = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return s;
}

bool Named(xmlNode *node, const char *name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

std::vector<Element> ReadCldr() {
    std::vector<Element> out;
    xmlDoc *doc = xmlReadFile(QVR_CLDR_PLURALS, nullptr, XML_PARSE_NONET);
    if (!doc) return out;
    for (xmlNode *plurals = xmlDocGetRootElement(doc)->children; plurals; plurals = plurals->next) {
        if (!Named(plurals, "plurals") || Attr(plurals, "type") != "cardinal") continue;
        for (xmlNode *rules = plurals->children; rules; rules = rules->next) {
            if (!Named(rules, "pluralRules")) continue;
            Element e;
            e.line = static_cast<int>(xmlGetLineNo(rules));
            std::stringstream names(Attr(rules, "locales"));
            for (std::string n; names >> n;) e.locales.push_back(n);
            for (xmlNode *rule = rules->children; rule; rule = rule->next) {
                if (!Named(rule, "pluralRule")) continue;
                xmlChar *content = xmlNodeGetContent(rule);
                std::string text = reinterpret_cast<const char *>(content);
                xmlFree(content);
                const std::string condition = text.substr(0, text.find('@'));
                if (Attr(rule, "count") == "other") continue;
                e.rules += Attr(rule, "count") + ":" + condition + ";";
            }
            out.push_back(e);
        }
    }
    xmlFreeDoc(doc);
    return out;
}

qvr::PluralCategory CategoryNamed(const std::string &name) {
    qvr::PluralCategory c = qvr::PluralCategory::other;
    EXPECT_TRUE(qvr::ParsePluralCategory(name.data(), name.size(), &c)) << name;
    return c;
}

std::string Keyword(const icu::UnicodeString &k) {
    std::string s;
    k.toUTF8String(s);
    return s;
}

// The large counts: around the powers of ten and the multiples of the
// moduli CLDR's rules take (10 ... 1,000,000), the largest counts, and
// random ones over the whole range.
std::vector<uint64_t> LargeCounts() {
    std::vector<uint64_t> out;
    for (uint64_t p = 10000; p != 0 && p <= UINT64_MAX / 10; p *= 10)
        for (uint64_t d = 0; d < 25; ++d) {
            out.push_back(p + d);
            out.push_back(p - d);
        }
    for (uint64_t k = 1; k <= 40; ++k) {
        out.push_back(k * 1000000);
        out.push_back(k * 1000000 + 100000);
        out.push_back(k * 100000);
        out.push_back(k * 100000 + 1000);
        out.push_back(k * 1000);
    }
    for (uint64_t k = 0; k < 120; ++k) out.push_back(UINT64_MAX - k);
    std::mt19937_64 random(20270102);
    for (int i = 0; i < 3000; ++i) out.push_back(random() >> (random() % 40));
    return out;
}

// ICU reads a count as a double (n) and its last 18 digits (i), so it is
// exact below 2^53 only. Every modulus of CLDR's rules is a power of ten up
// to 10^15 (ModuliArePowersOfTen holds the file to it), and no value in them
// reaches 10^15: a count of 2^53 or more takes the category of the count
// between 10^15 and 2 x 10^15 with the same last 15 digits, which ICU reads
// exactly.
uint64_t ExactForIcu(uint64_t n) {
    const uint64_t p15 = 1000000000000000ull;
    return n < (uint64_t(1) << 53) ? n : p15 + n % p15;
}

bool ModuliArePowersOfTen(const std::string &rules) {
    for (size_t at = rules.find('%'); at != std::string::npos; at = rules.find('%', at + 1)) {
        size_t i = at + 1;
        while (i < rules.size() && rules[i] == ' ') ++i;
        std::string digits;
        while (i < rules.size() && rules[i] >= '0' && rules[i] <= '9') digits += rules[i++];
        if (digits.size() < 2 || digits.size() > 16 || digits[0] != '1' ||
            digits.find_first_not_of('0', 1) != std::string::npos)
            return false;
    }
    return true;
}

TEST(PluralCldr, EveryLocaleTakesTheCategoriesOfItsCldrRules) {
    const std::vector<Element> elements = ReadCldr();
    ASSERT_GT(elements.size(), 30u) << QVR_CLDR_PLURALS << " is missing or holds no cardinal rules";
    const std::vector<uint64_t> large = LargeCounts();
    UErrorCode status = U_ZERO_ERROR;
    size_t locales = 0;
    for (const Element &e : elements) {
        SCOPED_TRACE(std::string(QVR_CLDR_PLURALS) + ":" + std::to_string(e.line) + " (" + e.locales[0] + ")");
        // Only "other" (root's element): ICU's default rules.
        std::unique_ptr<icu::PluralRules> rules(
            e.rules.empty() ? icu::PluralRules::createDefaultRules(status)
                            : icu::PluralRules::createRules(icu::UnicodeString::fromUTF8(e.rules), status));
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status) << " for " << e.rules;
        EXPECT_TRUE(ModuliArePowersOfTen(e.rules)) << e.rules;
        // ICU's categories of the counts, once per element.
        std::vector<qvr::PluralCategory> small(20001);
        for (uint64_t n = 0; n < small.size(); ++n)
            small[n] = CategoryNamed(Keyword(rules->select(static_cast<double>(n))));
        std::vector<qvr::PluralCategory> big;
        for (uint64_t n : large)
            big.push_back(CategoryNamed(Keyword(rules->select(static_cast<double>(ExactForIcu(n))))));
        for (const std::string &locale : e.locales) {
            ++locales;
            SCOPED_TRACE("locale " + locale);
            const unsigned set = qvr::PluralRuleSetOfLocale(locale.c_str());
            qvr::PluralCategorySet reached = 0;
            for (uint64_t n = 0; n < small.size(); ++n) {
                ASSERT_EQ(qvr::PluralCategoryIn(set, n), small[n]) << "count " << n;
                reached = static_cast<qvr::PluralCategorySet>(reached | qvr::PluralBit(small[n]));
            }
            for (size_t i = 0; i < large.size(); ++i) {
                ASSERT_EQ(qvr::PluralCategoryIn(set, large[i]), big[i]) << "count " << large[i];
                reached = static_cast<qvr::PluralCategorySet>(reached | qvr::PluralBit(big[i]));
            }
            EXPECT_EQ(qvr::PluralCategoriesIn(set), reached);
            for (unsigned slot = 0; slot < qvr::kPluralCategoryCount; ++slot) {
                const qvr::PluralCategory c = static_cast<qvr::PluralCategory>(slot);
                const qvr::PluralSampleRange *ranges = nullptr;
                const size_t runs = qvr::PluralSamplesIn(set, c, &ranges);
                for (size_t r = 0; r < runs; ++r)
                    for (uint64_t n = ranges[r].first; n <= ranges[r].last; ++n)
                        EXPECT_EQ(Keyword(rules->select(static_cast<double>(n))), qvr::PluralCategoryName(c))
                            << "sample " << n;
            }
        }
    }
    EXPECT_GT(locales, 200u);
}

}  // namespace
