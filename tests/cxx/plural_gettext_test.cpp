// gettext judges the plural tables and the forms the library chooses:
//  - every rule set's Plural-Forms expression, in a PO file that msgfmt -c
//    accepts and compiles, makes ngettext pick, for every count from 0 to
//    1,000 and for large ones up to 2^64 - 1, the form of the category the
//    header's evaluator gives;
//  - a catalog with a plural text in ru, pl, cs, ar, fr, de, ja, lt, ga, cy,
//    sl and more, its forms in the six slots: for each count qvr::Handle's
//    plural() gives the text ngettext picks from the language's PO file,
//    written as the PO export will write it (msgid the "one" text, msgid_plural
//    the "other" text, msgstr[i] the language's i-th category in CLDR order);
//  - gettext's own table (msginit's Plural-Forms for a language) divides the
//    counts as the header does, except where CLDR and gettext's table differ
//    by design, which is listed here count by count; so that an error in the
//    tables' transcription shows even though the first two checks read the
//    header's own expressions.
// Native only: gettext's programs and ngettext are the Linux ones (glibc's
// ngettext reads the catalogs msgfmt writes).
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QVRlangW.hpp"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvr::PluralCategory;
using qvrtest::TempDir;

std::vector<uint64_t> Counts() {
    std::vector<uint64_t> out;
    for (uint64_t n = 0; n <= 1000; ++n) out.push_back(n);
    for (uint64_t p = 10000; p != 0 && p <= UINT64_MAX / 10; p *= 10)
        for (uint64_t d = 0; d < 12; ++d) {
            out.push_back(p + d);
            out.push_back(p - d);
            out.push_back(p + 100 * d + 11);
        }
    for (uint64_t k = 1; k <= 25; ++k)
        for (uint64_t m : {uint64_t(1000), uint64_t(100000), uint64_t(1000000), uint64_t(1000000000)}) {
            out.push_back(k * m);
            out.push_back(k * m + 100000);
        }
    for (uint64_t k = 0; k < 40; ++k) out.push_back(UINT64_MAX - k);
    return out;
}

std::string Quote(const std::string &s) { return "'" + s + "'"; }

// Runs a command; its output goes to `log`, which a failure shows.
bool RunCommand(const std::string &command, const std::string &log) {
    const int status = std::system((command + " >" + Quote(log) + " 2>&1").c_str());
    if (status != 0) ADD_FAILURE() << command << "\n" << qvrtest::ReadFile(log);
    return status == 0;
}

std::string PoString(const std::string &s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

std::string PoHeader(const std::string &language, const std::string &pluralForms) {
    return "msgid \"\"\nmsgstr \"\"\n"
           "\"Project-Id-Version: qvrlangw-plural-test 1\\n\"\n"
           "\"PO-Revision-Date: 2027-01-02 12:00+0000\\n\"\n"
           "\"Last-Translator: Test <test@example.org>\\n\"\n"
           "\"Language-Team: Test <test@example.org>\\n\"\n"
           "\"Language: " + language + "\\n\"\n"
           "\"MIME-Version: 1.0\\n\"\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"Content-Transfer-Encoding: 8bit\\n\"\n"
           "\"Plural-Forms: " + pluralForms + "\\n\"\n\n";
}

// The plural entry of a PO file: msgstr[i] = forms[i].
std::string PoEntry(const std::string &one, const std::string &other, const std::vector<std::string> &forms) {
    std::string out = "msgid " + PoString(one) + "\nmsgid_plural " + PoString(other) + "\n";
    for (size_t i = 0; i < forms.size(); ++i) out += "msgstr[" + std::to_string(i) + "] " + PoString(forms[i]) + "\n";
    return out;
}

// Catalogs of one directory, read by glibc's ngettext through a language
// name of their own (LANGUAGE, with a locale that is not "C").
class Catalogs {
  public:
    explicit Catalogs(const TempDir &dir) : dir_(dir) {
        // C.UTF-8: gettext ignores LANGUAGE in the "C" locale only.
        EXPECT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
        setenv("LANGUAGE", "qvr", 1);
    }
    ~Catalogs() {
        unsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");
    }

    // Compiles `po` as domain `domain` (msgfmt, with -c when `check`).
    bool Add(const std::string &domain, const std::string &po, bool check) {
        const std::string poPath = dir_.Path(domain + ".po");
        qvrtest::WriteFile(poPath, po);
        const std::string moDir = dir_.Path("qvr/LC_MESSAGES");
        std::system(("mkdir -p " + Quote(moDir)).c_str());
        if (!RunCommand(std::string(QVR_MSGFMT) + (check ? " -c" : "") + " -o " + Quote(moDir + "/" + domain + ".mo") +
                     " " + Quote(poPath),
                 dir_.Path(domain + ".log")))
            return false;
        bindtextdomain(domain.c_str(), dir_.Root().c_str());
        bind_textdomain_codeset(domain.c_str(), "UTF-8");
        return true;
    }

    std::string Pick(const std::string &domain, const std::string &one, const std::string &other, uint64_t n) const {
        return dcngettext(domain.c_str(), one.c_str(), other.c_str(), static_cast<unsigned long>(n), LC_MESSAGES);
    }

  private:
    const TempDir &dir_;
};

static_assert(sizeof(unsigned long) == 8, "ngettext takes the count as unsigned long: 64 bits here");

// The category names of a rule set's forms, in gettext's numbering.
std::vector<std::string> FormNames(unsigned set) {
    std::vector<std::string> out;
    PluralCategory c;
    for (unsigned i = 0; qvr::PluralCategoryOfForm(qvr::PluralCategoriesIn(set), i, &c); ++i)
        out.push_back(qvr::PluralCategoryName(c));
    return out;
}

TEST(PluralGettext, EveryExpressionPicksTheFormOfTheEvaluatorsCategory) {
    TempDir dir;
    Catalogs catalogs(dir);
    const std::vector<uint64_t> counts = Counts();
    for (unsigned set = 0; set < qvr::PluralRuleSetCount(); ++set) {
        SCOPED_TRACE("rule set " + std::to_string(set) + ": " + qvr::PluralFormsIn(set));
        const std::string domain = "set" + std::to_string(set);
        ASSERT_TRUE(catalogs.Add(domain, PoHeader("xx", qvr::PluralFormsIn(set)) +
                                             PoEntry("one?", "other?", FormNames(set)), true));
        for (uint64_t n : counts)
            ASSERT_EQ(catalogs.Pick(domain, "one?", "other?", n),
                      qvr::PluralCategoryName(qvr::PluralCategoryIn(set, n)))
                << "count " << n;
    }
}

// The languages of the catalog: their Windows IDs and gettext names.
struct Language {
    const char *code;
    int32_t id;
};
const Language kLanguages[] = {
    {"en", 0x0409}, {"ru", 0x0419}, {"pl", 0x0415}, {"cs", 0x0405}, {"ar", 0x0401}, {"fr", 0x040C},
    {"de", 0x0407}, {"ja", 0x0411}, {"lt", 0x0427}, {"ga", 0x083C}, {"cy", 0x0452}, {"sl", 0x0424},
    {"he", 0x040D}, {"gd", 0x0491}, {"mt", 0x043A}, {"br", 0x047E}, {"lv", 0x0426}, {"ro", 0x0418},
    {"uk", 0x0422}, {"pt_PT", 0x0816}, {"pt_BR", 0x0416}, {"is", 0x040F}, {"hr", 0x041A}, {"da", 0x0406},
};

TEST(PluralGettext, HandlePicksTheFormNgettextPicksFromTheLanguagesPoFile) {
    TempDir dir;
    const uint16_t first = 300;
    const size_t count = sizeof kLanguages / sizeof kLanguages[0];
    // One block per language: the forms of its categories at their slots,
    // each naming its language and category.
    std::vector<mlgw::MlgBlock> blocks(count);
    std::vector<qvrtest::ini::Language> list;
    for (size_t p = 0; p < count; ++p) {
        const qvr::PluralCategorySet set = qvr::PluralCategoriesFor(static_cast<uint32_t>(kLanguages[p].id));
        for (unsigned slot = 0; slot < qvr::kPluralCategoryCount; ++slot)
            if (set & qvr::PluralBit(static_cast<PluralCategory>(slot)))
                blocks[p].records.push_back(
                    {0, static_cast<uint16_t>(first + slot),
                     qvrtest::U16(std::string(kLanguages[p].code) + " " +
                                  qvr::PluralCategoryName(static_cast<PluralCategory>(slot)) + " файл")});
        list.push_back({kLanguages[p].code, std::to_string(kLanguages[p].id), "65001"});
    }
    const std::string ini = dir.Path("QVRLANG.INI"), mlg = dir.Path("plural.mlg");
    qvrtest::WriteFile(ini, qvrtest::ini::MakeIni(std::to_string(count), "0", list));
    qvrtest::WriteFile(mlg, mlgw::WriteMlg(blocks));

    qvr::Handle h;
    ASSERT_TRUE(h.setIniFile(qvrtest::Wide(ini)));
    ASSERT_TRUE(h.setFile(qvrtest::Wide(mlg)));
    Catalogs catalogs(dir);
    const std::vector<uint64_t> counts = Counts();
    for (size_t p = 0; p < count; ++p) {
        const Language &l = kLanguages[p];
        SCOPED_TRACE(l.code);
        ASSERT_TRUE(h.setLanguage(l.id));
        // The PO file as the export writes it, from the texts in the slots.
        const uint32_t id = static_cast<uint32_t>(l.id);
        std::vector<std::string> forms;
        PluralCategory c;
        for (unsigned i = 0; qvr::PluralCategoryOfForm(qvr::PluralCategoriesFor(id), i, &c); ++i)
            forms.push_back(qvrtest::ToUtf8(h.text(first + qvr::PluralSlot(c))));
        const std::string one = "en one файл", other = "en other файл";
        const std::string domain = std::string("lang_") + l.code;
        ASSERT_TRUE(catalogs.Add(domain, PoHeader(l.code, qvr::PluralFormsFor(id)) + PoEntry(one, other, forms), true));
        for (uint64_t n : counts)
            ASSERT_EQ(qvrtest::ToUtf8(h.plural(first, n)), catalogs.Pick(domain, one, other, n)) << "count " << n;
    }
    qvrtest::ini::SwitchOverrideOff(dir.Path("absent.ini"));
}

// Where CLDR's rules and gettext's table (msginit, gettext 0.21) divide the
// counts differently, by design of one or the other: the counts where they
// part. Everywhere else the two must agree.
struct Difference {
    const char *language;
    const char *why;
    std::function<bool(uint64_t)> counts;
};

bool Millions(uint64_t n) { return n != 0 && n % 1000000 == 0; }

const Difference kDifferences[] = {
    {"fr", "CLDR has \"many\" for whole millions; gettext's table has two forms", Millions},
    {"pt", "CLDR's one takes 0 too (i = 0..1) and it has \"many\" for whole millions",
     [](uint64_t n) { return n == 0 || Millions(n); }},
    {"pt_PT", "CLDR has \"many\" for whole millions", Millions},
    {"es", "CLDR has \"many\" for whole millions", Millions},
    {"it", "CLDR has \"many\" for whole millions", Millions},
    {"ga", "gettext's table has three forms (one, two, other); CLDR adds few for 3-6 and many for 7-10",
     [](uint64_t n) { return n >= 3 && n <= 10; }},
    {"he", "gettext's table has two forms; CLDR adds two for 2 and many for tens above 10",
     [](uint64_t n) { return n == 2 || (n > 10 && n % 10 == 0); }},
    {"lv", "gettext's table gives 0 alone the third form; CLDR's zero is every n % 10 = 0 and n % 100 = 11..19",
     [](uint64_t n) { return n % 10 == 0 || (n % 100 >= 11 && n % 100 <= 19); }},
    {"ro", "gettext's table has few for n % 100 = 1..19 (not 1); CLDR for 2..19",
     [](uint64_t n) { return n != 1 && n % 100 == 1; }},
};

TEST(PluralGettext, GettextsOwnTableDividesTheCountsAsTheHeaderDoes) {
    TempDir dir;
    const std::string pot = dir.Path("t.pot");
    qvrtest::WriteFile(pot, "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                            "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n");
    const char *languages[] = {"ru", "pl", "cs", "ar", "fr", "de", "ja", "lt", "ga", "cy", "sl", "uk", "be",
                               "sk", "hr", "sr", "bs", "pt", "pt_PT", "es", "it", "he", "lv", "ro", "da",
                               "en", "ko", "zh", "tr", "hu", "is", "mk", "gd", "mt", "br", "kw", "tl", "fil"};
    Catalogs catalogs(dir);
    const std::vector<uint64_t> counts = Counts();
    unsigned compared = 0;
    for (const char *language : languages) {
        SCOPED_TRACE(language);
        const std::string po = dir.Path(std::string(language) + ".gettext.po");
        if (!RunCommand(std::string(QVR_MSGINIT) + " --no-translator -l " + language + " -i " + Quote(pot) + " -o " +
                     Quote(po),
                 dir.Path("msginit.log")))
            continue;
        std::string text = qvrtest::ReadFile(po);
        const size_t at = text.find("nplurals=");
        if (at == std::string::npos) continue;  // gettext has no rule of its own for the language
        const int forms = text[at + 9] - '0';
        ASSERT_TRUE(forms >= 1 && forms <= 6);
        // gettext's expression, as msginit wrote it, with the form numbers as forms.
        const size_t entry = text.find("msgid \"a\"");
        ASSERT_NE(entry, std::string::npos);
        std::vector<std::string> numbers;
        for (int i = 0; i < forms; ++i) numbers.push_back(std::to_string(i));
        text = text.substr(0, entry) + PoEntry("a", "b", numbers);
        const std::string domain = std::string("gettext_") + language;
        ASSERT_TRUE(catalogs.Add(domain, text, false));
        ++compared;

        const unsigned set = qvr::PluralRuleSetOfLocale(language);
        const Difference *known = nullptr;
        for (const Difference &d : kDifferences)
            if (std::string(d.language) == language) known = &d;
        // The categories of gettext's forms, as the counts outside the known
        // differences show them: one category per form, one form per category.
        std::map<std::string, PluralCategory> categoryOf;
        std::map<PluralCategory, std::string> formOf;
        unsigned parted = 0;
        for (uint64_t n : counts) {
            const std::string form = catalogs.Pick(domain, "a", "b", n);
            const PluralCategory c = qvr::PluralCategoryIn(set, n);
            if (known && known->counts(n)) {
                auto f = formOf.find(c);
                if (f == formOf.end() || f->second != form) ++parted;
                continue;
            }
            auto a = categoryOf.emplace(form, c);
            auto b = formOf.emplace(c, form);
            ASSERT_TRUE(a.first->second == c && b.first->second == form)
                << "count " << n << ": gettext's form " << form << ", the header's " << qvr::PluralCategoryName(c)
                << (known ? std::string(" (beyond the known difference: ") + known->why + ")" : "");
        }
        if (known) {
            EXPECT_GT(parted, 0u) << "the listed difference is gone: " << known->why;
        }
    }
    EXPECT_GE(compared, 20u) << "msginit knew too few of the languages";
}

}  // namespace
