/*
 * Builds the report page as a libxml2 HTML tree and serialises it to one string. FormatReportHtml
 * hands its input to a Page, whose Build sets up the document, has Collect gather the figures per
 * language and the findings per text, and then appends the sections to the body in reading order.
 * Collect runs before the sections because they read languages_ and marks_, which it fills. The
 * embedded script finds its controls and rows by the ids and data attributes that Findings writes,
 * so those names must change on both sides together.
 */
#include "report_html.h"

#include <libxml/HTMLtree.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "mlg_text.h"
#include "translation_state.h"
#include "xml_doc.h"

namespace mlgtool {

namespace {

const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

// The coloured bar segments get their widths from inline styles made by Percent; the classes here
// only give colour and height. The order of the last cell rules matters, as they are equally
// specific: a cell both missing and flagged takes the flagged background, one both flagged and
// stale takes the stale background.
const char kStyle[] = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.5em; vertical-align: top; text-align: left; }
thead th { background: #f0f0f0; position: sticky; top: 0; }
td.count { text-align: right; font-variant-numeric: tabular-nums; }
.bar { display: flex; width: 16em; height: 1em; background: #eee; border: 1px solid #999; }
.bar span { display: block; height: 100%; }
.bar .translated { background: #2e7d32; } .bar .stale { background: #f9a825; }
.bar .missing { background: #c62828; } .bar .reference { background: #607d8b; }
.lossbar { width: 16em; height: 0.35em; background: #eee; margin-top: 2px; }
.lossbar span { display: block; height: 100%; background: #6a1b9a; }
.legend span { display: inline-block; width: 0.8em; height: 0.8em; margin: 0 0.3em 0 1em; vertical-align: middle; }
.legend .translated { background: #2e7d32; } .legend .stale { background: #f9a825; }
.legend .missing { background: #c62828; } .legend .loss { background: #6a1b9a; }
tr.error td.severity { color: #b71c1c; font-weight: bold; }
.texts td.cell { white-space: pre-wrap; max-width: 28em; }
.texts td.missing { background: #fdecea; color: #888; font-style: italic; }
.texts td.flagged { background: #fff8e1; }
.texts td.stale { background: #fff3cd; }
.mark { display: inline-block; font-size: 0.75em; font-style: normal; background: #ffe082; border-radius: 3px;
        padding: 0 0.3em; margin: 0.15em 0.2em 0 0; white-space: nowrap; }
.marks { display: block; }
#filters { margin: 0.5em 0; }
)";

// Shows the filters and applies them; they start from "#lang=P&code=CODE".
const char kScript[] = R"(
(function () {
  var form = document.getElementById('filters');
  var lang = document.getElementById('filter-lang');
  var code = document.getElementById('filter-code');
  var shown = document.getElementById('filter-shown');
  var rows = document.querySelectorAll('#findings-table tbody tr');
  function apply() {
    var n = 0;
    for (var i = 0; i < rows.length; i++) {
      var r = rows[i];
      var ok = (lang.value === '' || r.getAttribute('data-position') === lang.value) &&
               (code.value === '' || r.getAttribute('data-code') === code.value);
      r.hidden = !ok;
      if (ok) n++;
    }
    shown.textContent = n + ' of ' + rows.length + ' shown';
  }
  var q = new URLSearchParams(window.location.hash.replace(/^#/, ''));
  function pick(select, value) {
    for (var i = 0; i < select.options.length; i++)
      if (select.options[i].value === value) select.value = value;
  }
  if (q.has('lang')) pick(lang, q.get('lang'));
  if (q.has('code')) pick(code, q.get('code'));
  lang.addEventListener('change', apply);
  code.addEventListener('change', apply);
  form.hidden = false;
  apply();
})();
)";

// The text is a pointer so that "no text" differs from an empty one; a null class likewise writes
// no class attribute.
xmlNodePtr El(xmlNodePtr parent, const char *name, const char *cls = nullptr, const std::string *text = nullptr) {
    xmlNodePtr n = AddElement(parent, nullptr, name);
    if (cls) SetAttribute(n, "class", cls);
    if (text) AddText(n, *text);
    return n;
}

xmlNodePtr El(xmlNodePtr parent, const char *name, const char *cls, const std::string &text) {
    return El(parent, name, cls, &text);
}

// A text as it can stand in the page: control characters as their pictures
// (U+2400 on), CR before LF dropped, what is no character as U+FFFD.
std::string Display(const std::u16string &t) {
    std::u16string out;
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        // Only a CR directly before an LF is dropped. A lone CR falls through to its picture,
        // U+240D, and so stays visible to the reader.
        if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
        // Line feeds and tabs stay as they are because the cells are styled with pre-wrap, which
        // shows them. DEL needs a case of its own further down, since its picture does not lie at
        // 0x2400 plus its code.
        if (c == '\n' || c == '\t') out += c;
        else if (c < 0x20) out += static_cast<char16_t>(0x2400 + c);
        else if (c == 0x7F) out += u'\u2421';
        else if (c == 0xFFFE || c == 0xFFFF) out += u'\uFFFD';
        else out += c;
    }
    return mlgw::Utf16ToUtf8(out);  // unpaired surrogates become U+FFFD
}

// UTF-8 as libxml2 must get it: bytes that are not (a file name in another
// character set) become U+FFFD.
std::string ValidUtf8(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one,
        // such as a continuation byte or 0xFF.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        std::u16string ignored;
        // The length is checked before the conversion, so a sequence cut off at the end of the
        // string is not read past it. The converted text is thrown away; only the verdict counts.
        if (n && i + n <= s.size() && mlgw::Utf8ToUtf16(std::string_view(s).substr(i, n), ignored)) {
            out.append(s, i, n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Only the one bad byte is skipped, so the bytes after it get their own chance: a
            // Latin-1 0xE9 followed by "ab" announces three bytes, fails, and becomes U+FFFD with
            // "ab" kept.
            ++i;
        }
    }
    return out;
}

// A whole CSS declaration for a style attribute: 1 of 3 gives "width:33.33%". A whole of 0, as
// with an empty reference, gives zero width instead of a division by zero.
std::string Percent(size_t part, size_t whole) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "width:%.2f%%", whole ? 100.0 * static_cast<double>(part) / whole : 0.0);
    return buf;
}

// The figures behind one row of the summary. codePage has a meaning only when hasCodePage is set,
// that is, when the INI file reaches this position.
struct Language {
    size_t position = 0;
    std::string name;
    int32_t codePage = 0;
    bool hasCodePage = false;
    LanguageStats stats;
    size_t losing = 0;  // texts with a codepage-loss finding
};

// Holds the state of one page while it is built. It keeps a reference to the input and pointers
// into its findings, so the input must outlive it and stay unchanged meanwhile.
class Page {
  public:
    explicit Page(const ReportInput &in) : in_(in) {}

    std::string Build() {
        doc_ = XmlDocument(htmlNewDocNoDtD(nullptr, nullptr));
        if (!doc_.get()) throw std::bad_alloc();
        // With neither a public nor a system identifier this yields the plain HTML5 doctype, which
        // keeps browsers in standards mode.
        if (!xmlCreateIntSubset(doc_.get(), X("html"), nullptr, nullptr)) throw std::bad_alloc();
        xmlNodePtr html = xmlNewDocNode(doc_.get(), nullptr, X("html"), nullptr);
        if (!html) throw std::bad_alloc();
        xmlDocSetRootElement(doc_.get(), html);
        SetAttribute(html, "lang", "en");
        xmlNodePtr head = El(html, "head");
        // The charset comes before the title so that a browser knows the encoding before it meets
        // the first text of the catalog.
        SetAttribute(El(head, "meta"), "charset", "utf-8");
        El(head, "title", nullptr, "Catalog report: " + ValidUtf8(in_.file));
        El(head, "style", nullptr, std::string(kStyle));
        body_ = El(html, "body");

        Collect();
        El(body_, "h1", nullptr, "Catalog report: " + ValidUtf8(in_.file));
        Overview();
        Summary();
        Findings();
        Texts();
        // The script runs as soon as the browser has parsed it and looks its elements up at once,
        // so it has to follow the sections.
        El(body_, "script", nullptr, std::string(kScript));

        xmlChar *mem = nullptr;
        int size = 0;
        // The last argument asks for indented output. The buffer belongs to libxml2's allocator,
        // so it is copied into a string and released with xmlFree.
        htmlDocDumpMemoryFormat(doc_.get(), &mem, &size, 1);
        if (!mem) throw std::bad_alloc();
        std::string out(reinterpret_cast<const char *>(mem), static_cast<size_t>(size));
        xmlFree(mem);
        return out;
    }

  private:
    // Looks in the collected languages first and in the INI file second. The second step serves a
    // catalog whose texts could not be read, where languages_ is empty, and a finding on a
    // position beyond the table. A negative position, a finding without a language, has no name.
    std::string LanguageName(long p) const {
        if (p < 0) return "";
        for (const Language &l : languages_)
            if (l.position == static_cast<size_t>(p)) return l.name;
        if (in_.ini && static_cast<size_t>(p) < in_.ini->languages.size()) return in_.ini->languages[p].name;
        return "";
    }

    std::string LanguageLabel(long p) const {
        if (p < 0) return "";
        const std::string name = LanguageName(p);
        // Position 1 named "German" gives "1 German"; a language whose name is just its own number
        // is not written twice, so "3" stays "3".
        return std::to_string(p) + (name.empty() || name == std::to_string(p) ? "" : " " + ValidUtf8(name));
    }

    void Collect() {
        // Only findings tied to both a language and a text can mark a cell; the others show in the
        // findings table alone. This comes before the test for the table, and the pointers keep
        // the order of the report.
        if (in_.check)
            for (const Diagnostic &d : in_.check->items)
                if (d.position >= 0 && d.number >= 0)
                    marks_[{d.position, d.number}].push_back(&d);
        // Without a table languages_ stays empty, which Summary answers with a sentence and Texts
        // by writing nothing.
        if (!in_.table) return;
        const TextTable &t = *in_.table;
        for (size_t p = 0; p < t.languages.size(); ++p) {
            Language l;
            l.position = p;
            // The name in the INI file wins over the one in the table; the INI file may list fewer
            // languages than the table has, hence the range test.
            l.name = in_.ini && p < in_.ini->languages.size() ? in_.ini->languages[p].name : t.languages[p].name;
            if (in_.ini && p < in_.ini->languages.size()) {
                l.codePage = in_.ini->languages[p].codePage;
                l.hasCodePage = true;
            }
            l.stats = StatsOf(t, p);
            // A set of text numbers, not a count of findings: two code page losses reported for
            // text 12 make one losing text.
            std::set<long> losing;
            if (in_.check)
                for (const Diagnostic &d : in_.check->items)
                    if (d.code == "codepage-loss" && d.position == static_cast<int>(p)) losing.insert(d.number);
            l.losing = losing.size();
            languages_.push_back(std::move(l));
        }
    }

    void Overview() {
        xmlNodePtr p = El(body_, "p", "overview");
        std::string text;
        if (in_.table) {
            // Position 0 is the reference throughout the page; a table without languages counts as
            // 0 texts.
            const size_t reference = in_.table->languages.empty() ? 0 : in_.table->languages[0].texts.size();
            text = std::to_string(reference) + " texts in the reference, " + std::to_string(languages_.size()) +
                   " language positions";
        } else {
            text = "The texts could not be read: " + ValidUtf8(in_.unreadable);
        }
        if (in_.ini) text += "; languages and code pages from " + ValidUtf8(in_.ini->file);
        if (in_.check)
            text += "; check: " + std::to_string(in_.check->errors) + " errors, " +
                    std::to_string(in_.check->warnings) + " warnings";
        AddText(p, text + ".");
    }

    void Summary() {
        xmlNodePtr section = El(body_, "section");
        SetAttribute(section, "id", "summary");
        El(section, "h2", nullptr, "Languages");
        if (languages_.empty()) {
            El(section, "p", nullptr, "No language to show.");
            return;
        }
        xmlNodePtr legend = El(section, "p", "legend");
        for (const char *k : {"translated", "stale", "missing", "loss"}) {
            // The span stays empty and is styled as a coloured square; its label follows as plain
            // text beside it, in the paragraph.
            El(legend, "span", k);
            AddText(legend, std::string(k) == "loss" ? "losing characters in its code page" : k);
        }
        xmlNodePtr table = El(section, "table", "summary");
        xmlNodePtr tr = El(El(table, "thead"), "tr");
        for (const char *h : {"Position", "Language", "Code page", "Progress", "Texts", "Translated", "Stale",
                              "Missing", "Losing characters", "Translated share"})
            El(tr, "th", nullptr, std::string(h));
        xmlNodePtr tbody = El(table, "tbody");
        for (const Language &l : languages_) {
            const LanguageStats &s = l.stats;
            const bool reference = l.position == 0;
            // Missing and stale texts are both taken from the reference count, so with 200
            // reference texts, 15 missing and 5 stale, 180 are translated. The three segments
            // below divide by the same 200 and together fill the bar. The subtraction is unsigned
            // and needs missing plus stale to be no more than the reference count.
            const size_t translated = reference ? s.texts : s.reference - s.missing - s.stale;
            xmlNodePtr row = El(tbody, "tr", "language");
            SetAttribute(row, "id", "lang-" + std::to_string(l.position));
            SetAttribute(row, "data-position", std::to_string(l.position));
            El(row, "td", "count", std::to_string(l.position));
            El(row, "td", "name", ValidUtf8(l.name));
            // Without an INI entry the cell is left empty, as a 0 would read like a real code
            // page.
            El(row, "td", "count", l.hasCodePage ? std::to_string(l.codePage) : std::string());
            xmlNodePtr cell = El(row, "td", "progress");
            xmlNodePtr bar = El(cell, "div", "bar");
            // The bar carries its meaning by colour and width alone, so the role and label give
            // screen readers the same counts in words.
            SetAttribute(bar, "role", "img");
            if (reference) {
                SetAttribute(bar, "aria-label", "reference: " + std::to_string(s.texts) + " texts");
                SetAttribute(El(bar, "span", "reference"), "style", Percent(1, 1));
            } else {
                SetAttribute(bar, "aria-label", std::to_string(translated) + " translated, " + std::to_string(s.stale) +
                                                    " stale, " + std::to_string(s.missing) + " missing of " +
                                                    std::to_string(s.reference));
                SetAttribute(El(bar, "span", "translated"), "style", Percent(translated, s.reference));
                SetAttribute(El(bar, "span", "stale"), "style", Percent(s.stale, s.reference));
                SetAttribute(El(bar, "span", "missing"), "style", Percent(s.missing, s.reference));
            }
            // A bar of its own, not a fourth segment: a text that loses characters can also be
            // translated or stale, so the shares would overlap.
            xmlNodePtr loss = El(cell, "div", "lossbar");
            SetAttribute(loss, "title", std::to_string(l.losing) + " texts lose characters in code page " +
                                            (l.hasCodePage ? std::to_string(l.codePage) : std::string("(no INI)")));
            SetAttribute(El(loss, "span"), "style", Percent(l.losing, reference ? s.texts : s.reference));
            El(row, "td", "count texts", std::to_string(s.texts));
            El(row, "td", "count translated", reference ? std::string("reference") : std::to_string(translated));
            El(row, "td", "count stale", reference ? std::string() : std::to_string(s.stale));
            El(row, "td", "count missing", reference ? std::string() : std::to_string(s.missing));
            // Empty rather than 0 without a code page, since there is then none to lose characters
            // in.
            El(row, "td", "count losing", l.hasCodePage ? std::to_string(l.losing) : std::string());
            char share[32];
            // TranslatedShare is a fraction, so 0.9 shows as "90.0%". The reference row leaves the
            // cell empty, having nothing to be translated from.
            std::snprintf(share, sizeof share, "%.1f%%", 100.0 * s.TranslatedShare());
            El(row, "td", "count share", reference ? std::string() : std::string(share));
        }
    }

    void Findings() {
        xmlNodePtr section = El(body_, "section");
        SetAttribute(section, "id", "findings");
        El(section, "h2", nullptr, "Findings");
        if (!in_.check || in_.check->items.empty()) {
            El(section, "p", nullptr, "mlgtool check finds nothing.");
            return;
        }
        const CheckReport &check = *in_.check;
        xmlNodePtr counts = El(section, "table", "by-code");
        SetAttribute(counts, "id", "findings-by-code");
        xmlNodePtr tr = El(El(counts, "thead"), "tr");
        El(tr, "th", nullptr, std::string("Finding"));
        El(tr, "th", nullptr, std::string("Count"));
        xmlNodePtr tb = El(counts, "tbody");
        // The map sorts the codes, so the count table and the filter list show them in the same
        // order.
        std::map<std::string, size_t> byCode;
        for (const Diagnostic &d : check.items) ++byCode[d.code];
        // Gives the language filter each position once and in ascending order, and only positions
        // that have a finding.
        std::set<int> positions;
        for (const Diagnostic &d : check.items)
            if (d.position >= 0) positions.insert(d.position);
        for (const auto &c : byCode) {
            xmlNodePtr row = El(tb, "tr");
            SetAttribute(row, "data-code", c.first);
            El(row, "td", "code", c.first);
            El(row, "td", "count", std::to_string(c.second));
        }

        // The filters: hidden until the script runs, which shows them.
        xmlNodePtr form = El(section, "form");
        SetAttribute(form, "id", "filters");
        SetAttribute(form, "hidden", "");
        xmlNodePtr l1 = El(form, "label", nullptr, std::string("Language "));
        xmlNodePtr lang = El(l1, "select");
        SetAttribute(lang, "id", "filter-lang");
        // The script takes an empty value as "no filter", so this option must keep it; the same
        // holds for the finding filter.
        SetAttribute(El(lang, "option", nullptr, std::string("all")), "value", "");
        for (int p : positions) SetAttribute(El(lang, "option", nullptr, LanguageLabel(p)), "value", std::to_string(p));
        AddText(form, " ");
        xmlNodePtr l2 = El(form, "label", nullptr, std::string("Finding "));
        xmlNodePtr code = El(l2, "select");
        SetAttribute(code, "id", "filter-code");
        SetAttribute(El(code, "option", nullptr, std::string("all")), "value", "");
        for (const auto &c : byCode) SetAttribute(El(code, "option", nullptr, c.first), "value", c.first);
        AddText(form, " ");
        // Left empty here; the script writes its "n of m shown" into it each time a filter is
        // applied.
        SetAttribute(El(form, "output"), "id", "filter-shown");

        xmlNodePtr table = El(section, "table", "findings");
        // The script selects the body rows under this id, so the header row is neither counted nor
        // hidden.
        SetAttribute(table, "id", "findings-table");
        tr = El(El(table, "thead"), "tr");
        for (const char *h : {"Severity", "Finding", "Language", "Text", "Message"}) El(tr, "th", nullptr, std::string(h));
        xmlNodePtr tbody = El(table, "tbody");
        for (const Diagnostic &d : check.items) {
            const bool error = d.severity == Severity::Error;
            xmlNodePtr row = El(tbody, "tr", error ? "finding error" : "finding warning");
            // The script compares this string with the option's value, so both are written as the
            // same plain decimal. A finding without a language gets an empty string and shows only
            // while the language filter is on "all".
            SetAttribute(row, "data-position", d.position >= 0 ? std::to_string(d.position) : std::string());
            SetAttribute(row, "data-code", d.code);
            El(row, "td", "severity", std::string(error ? "error" : "warning"));
            El(row, "td", "code", d.code);
            El(row, "td", "language", LanguageLabel(d.position));
            xmlNodePtr number = El(row, "td", "number");
            if (d.number >= 0) {
                xmlNodePtr a = El(number, "a", nullptr, std::to_string(d.number));
                // The target is the row id that Texts writes. Without a table there are no such
                // rows, so the number stays an anchor that leads nowhere.
                if (in_.table) SetAttribute(a, "href", "#t" + std::to_string(d.number));
            }
            El(row, "td", "message", ValidUtf8(d.message));
        }
    }

    void Texts() {
        if (!in_.table || languages_.empty()) return;
        const TextTable &t = *in_.table;
        xmlNodePtr section = El(body_, "section");
        SetAttribute(section, "id", "texts");
        El(section, "h2", nullptr, "Texts side by side");
        xmlNodePtr table = El(section, "table", "texts");
        xmlNodePtr tr = El(El(table, "thead"), "tr");
        El(tr, "th", nullptr, std::string("Number"));
        for (const Language &l : languages_) El(tr, "th", nullptr, LanguageLabel(static_cast<long>(l.position)));
        // The union over all languages, in ascending order: a number that only a translation has
        // still gets a row, with the reference shown as missing.
        std::set<uint16_t> numbers;
        for (const TableLanguage &l : t.languages)
            for (const auto &x : l.texts) numbers.insert(x.first);
        xmlNodePtr tbody = El(table, "tbody");
        for (uint16_t n : numbers) {
            xmlNodePtr row = El(tbody, "tr");
            SetAttribute(row, "id", "t" + std::to_string(n));
            El(row, "th", nullptr, std::to_string(n));
            for (const Language &l : languages_) {
                // Indexing is in range because Collect made one entry for each position of this
                // same table.
                const auto &texts = t.languages[l.position].texts;
                auto text = texts.find(n);
                auto m = marks_.find({static_cast<int>(l.position), static_cast<long>(n)});
                // The state is asked for only when the text exists; a missing text gets its class
                // from the test below.
                const bool stale = text != texts.end() && StatusOf(t, l.position, n).state == TranslationState::Stale;
                std::string cls = text == texts.end() ? "cell missing" : stale ? "cell stale" : "cell";
                if (m != marks_.end()) cls += " flagged";
                xmlNodePtr cell = El(row, "td", cls.c_str());
                SetAttribute(cell, "data-position", std::to_string(l.position));
                if (text != texts.end()) {
                    // Lets the browser choose the direction for each cell from its own text, so
                    // Arabic or Hebrew reads properly beside a left-to-right language.
                    SetAttribute(cell, "dir", "auto");
                    AddText(cell, Display(text->second.text));
                } else {
                    AddText(cell, "missing");
                }
                // Comes after both branches, so a missing text with findings gets its marks as
                // well.
                if (m == marks_.end()) continue;
                xmlNodePtr marks = El(cell, "span", "marks");
                for (const Diagnostic *d : m->second) {
                    xmlNodePtr mark = El(marks, "span", "mark", d->code);
                    // The message appears as a tooltip on the mark, which itself shows only the
                    // code.
                    SetAttribute(mark, "title", ValidUtf8(d->message));
                }
            }
        }
    }

    const ReportInput &in_;
    XmlDocument doc_;
    // Owned by the document; it is set in Build before the sections append to it.
    xmlNodePtr body_ = nullptr;
    std::vector<Language> languages_;
    // Findings by language position and text number. The pointers lead into the items of the check
    // report, so that list must not change while the page is built.
    std::map<std::pair<int, long>, std::vector<const Diagnostic *>> marks_;
};

}  // namespace

// The temporary Page lives until Build has returned its string, well within the lifetime of the
// input.
std::string FormatReportHtml(const ReportInput &input) { return Page(input).Build(); }

}  // namespace mlgtool
