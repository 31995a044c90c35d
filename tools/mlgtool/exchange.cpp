/*
 * Hands a catalog's texts out as translation units and takes translated units back into a
 * TextTable. Export walks the reference language and makes one unit of a plain text and one of all
 * the forms of a plural text. Import lets units claim texts by number and then, unless numbers
 * alone are asked for, by key and by context with reference text; conflicts are settled text by
 * text, the winners are converted, and after that the table is written. What was left out is
 * counted, and much of it described through Diagnostics; the counts return in an ImportReport.
 */
#include "exchange.h"

#include <map>
#include <set>

#include "mlg_text.h"
#include "plural_texts.h"

namespace mlgtool {

namespace {

// For messages that must stay on one line: line breaks and tabs are escaped. Bytes of the form
// 10xxxxxx continue a UTF-8 character and are not counted, so the cut after 60 characters falls
// between two characters, never inside one.
std::string Quoted(const std::string &s) {
    std::string out = "\"";
    size_t shown = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80 && ++shown > 60) return out + "...\"";
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string DescribeUnit(const IncomingUnit &u) {
    std::string s = "entry " + Quoted(u.source);
    if (u.context) s += " (context " + Quoted(*u.context) + ")";
    return s;
}

// 3, 7 and 9 give "3, 7 and 9"; two numbers are joined by " and " alone.
std::string JoinNumbers(const std::vector<uint16_t> &numbers) {
    std::string s;
    for (size_t i = 0; i < numbers.size(); ++i)
        s += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    return s;
}

// How a unit came to claim a text; a stronger kind wins.
enum class Claim { Text = 0, Key = 1, Number = 2 };

}  // namespace

// A NUL counts wherever it stands in the string. A surrogate without its partner has no valid
// UTF-8 form.
bool HasNulOrLoneSurrogate(const std::u16string &t) {
    return t.find(u'\0') != std::u16string::npos || mlgw::FindUnpairedSurrogate(t) != std::u16string::npos;
}

void ForEachExportUnit(const TextTable &table, size_t position, size_t reference,
                       const std::function<void(ExportUnit &unit)> &visit, const IniConfig *ini) {
    // Both lookups throw std::out_of_range for a position the table does not have, before the
    // first unit is visited.
    const TableLanguage &ref = table.languages.at(reference);
    const TableLanguage &lang = table.languages.at(position);
    const qvr::PluralCategorySet categories = CategoriesOfPosition(ini, position);
    for (const auto &entry : ref.texts) {
        ExportUnit u;
        uint16_t first = 0;
        qvr::PluralCategory category;
        if (PluralFormOf(table, entry.first, &first, &category)) {
            if (first != entry.first) continue;  // a form of the text before
            u.plural = true;
            u.categories = categories;
            auto other = ref.texts.find(static_cast<uint16_t>(first + 1));
            // The text after the first one serves as the source's plural. Where the reference has
            // none, the first text stands for both.
            u.sourcePlural = other != ref.texts.end() ? other->second.text : entry.second.text;
            for (unsigned i = 0; qvr::PluralCategoryOfForm(categories, i, &category); ++i) {
                const uint16_t n = static_cast<uint16_t>(first + qvr::PluralSlot(category));
                // The sum is checked because n is already narrowed: 65535 with slot 1 makes 65536,
                // and n would be 0, the number of another text. A form without a translation is
                // still pushed, as nullopt, so that the index in `forms` stays the form number.
                auto tr = first + qvr::PluralSlot(category) <= 65535 ? lang.texts.find(n) : lang.texts.end();
                u.forms.push_back(tr != lang.texts.end() ? std::optional<std::u16string>(tr->second.text)
                                                         : std::nullopt);
                if (reference == 0 && tr != lang.texts.end()) {
                    TranslationStatus s = StatusOf(table, position, n);
                    // One stale form makes the whole unit stale, and the first such form supplies
                    // `previous`. Status is looked up only when the reference is position 0.
                    if (s.state == TranslationState::Stale && !u.stale) {
                        u.stale = true;
                        u.previous = std::move(s.previous);
                    }
                }
            }
            u.number = entry.first;
            u.info = InfoOf(table, entry.first);
            u.format = FormatOfText(table, entry.first);
            u.source = entry.second.text;
            visit(u);
            continue;
        }
        u.number = entry.first;
        u.info = InfoOf(table, entry.first);
        u.format = FormatOfText(table, entry.first);
        u.source = entry.second.text;
        auto tr = lang.texts.find(entry.first);
        if (tr != lang.texts.end()) u.target = tr->second.text;
        if (reference == 0) {
            TranslationStatus s = StatusOf(table, position, entry.first);
            u.stale = s.state == TranslationState::Stale;
            u.previous = std::move(s.previous);
        }
        // The visitor gets a unit built afresh for each text, so it may change it or move strings
        // out of it without touching the table.
        visit(u);
    }
}

namespace {

// The three steps of an import: which unit claims which text (Match), the
// translations put into the table (Apply), and what is said about the units
// that were not taken (Report). Nothing in the table changes before Apply.
class Import {
  public:
    // The units, settings, file name and diagnostics are kept as references and must outlive the
    // object. ref_ and lang_ point into table.languages, whose elements must stay in place during
    // the run. records_ holds when states are to be kept, the reference is position 0 and the
    // target is another position; it decides whether Apply stores or erases what a translation was
    // made from.
    Import(TextTable &table, const std::vector<IncomingUnit> &units, const ImportSettings &o, const std::string &file,
           Diagnostics &diagnostics)
        : table_(table), units_(units), o_(o), file_(file), diagnostics_(diagnostics),
          ref_(table.languages.at(o.reference)), lang_(table.languages.at(o.position)),
          records_(o.keepStates && o.reference == 0 && o.position != 0), matched_(units.size(), false) {
        report_.units = units.size();
    }

    // The order matters: Apply writes what Match assigned, and Report needs both the units Apply
    // took and the target's texts as they are afterwards, to count those still missing.
    ImportReport Run() {
        Match();
        Apply();
        Report();
        return report_;
    }

  private:
    // Throws if the reference has no text n. The callers either test for it first or pass a number
    // taken from ref_.
    std::string RefUtf8(uint16_t n) const { return mlgw::Utf16ToUtf8(ref_.texts.at(n).text); }

    // Whether a unit holds a translation: its text, or a form of its plural.
    static bool Translated(const IncomingUnit &u) {
        if (!u.plural) return !u.target.empty();
        for (const std::string &f : u.forms)
            if (!f.empty()) return true;
        return false;
    }

    // Units a target can take: translated, and fuzzy only where it can stay so.
    bool Usable(const IncomingUnit &u) const {
        // A fuzzy unit passes if fuzzy ones are taken as finished or if states are kept. A plural
        // unit needs formOf, without which its forms cannot be given to categories.
        return Translated(u) && (!u.fuzzy || o_.useFuzzy || o_.keepStates) && !(u.plural && o_.formOf.empty());
    }

    // The first number of a plural text (plural_texts.h).
    bool IsPluralText(uint16_t n) const {
        uint16_t first = 0;
        qvr::PluralCategory category;
        return PluralFormOf(table_, n, &first, &category) && first == n;
    }

    // A unit with plural forms meets a text without (or the other way
    // round): reported, not taken.
    void Mismatch(size_t i, uint16_t n) {
        // The first text met is kept, as the one Report names in its warning.
        if (!mismatch_.count(i)) mismatch_[i] = n;
    }

    void Match() {
        // Numbers go first and texts last, because ClaimByText leaves out every text claimed
        // before it. The checks that throw stand between claiming and Apply, so their "nothing was
        // changed" holds.
        const size_t naming = ClaimByNumber();
        size_t unnamed = 0, anyMatch = 0;
        for (const IncomingUnit &u : units_) unnamed += u.number ? 0 : 1;
        if (o_.numbersOnly) {
            if (naming == 0 && unnamed > 0)
                throw ToolError(file_, 0, "no entry names its text by an id: reference, and --match number takes "
                                          "only those (--match source matches a file that mlgtool did not export "
                                          "by its texts); nothing was changed");
        } else {
            ClaimByKey();
            ClaimByText();
        }
        // A unit of the wrong kind or context still shows that the file belongs to this catalog,
        // so both count here. A file in which some unit names a number has been judged by
        // ClaimByNumber already.
        for (size_t i = 0; i < units_.size(); ++i) anyMatch += matched_[i] || otherContext_.count(i) ? 1 : 0;
        if (naming == 0 && unnamed > 0 && anyMatch == 0)
            throw ToolError(file_, 0, "no entry matches a text of " + table_.file + " by key or reference text (is "
                                      "it the file of another catalog?); nothing was changed");
        RefuseOtherProject();
        // Needs the claims complete, and has to come before Assign, which ignores the text claims
        // of the units found here.
        FindKeptApart();
        Assign();
    }

    // A file of another project that fits the catalog only here and there
    // ("Time" of a wxWidgets application is not the web framework's "Time").
    void RefuseOtherProject() const {
        if (!o_.otherProject) return;
        size_t candidates = 0, matching = 0;
        for (size_t i = 0; i < units_.size(); ++i) {
            ++candidates;
            matching += matched_[i] ? 1 : 0;
        }
        // At least a quarter has to match: 1 of 4 goes on, 1 of 5 (4 < 5) is refused. A file
        // without units passes, as 0 >= 0.
        if (matching * 4 >= candidates) return;
        throw ToolError(file_, 0, "only " + std::to_string(matching) + " of " + std::to_string(candidates) +
                                      " entries match a text of " + table_.file + ", and the file is of project \"" +
                                      *o_.otherProject + "\": is it the file of another catalog? (--force takes it "
                                      "all the same); nothing was changed");
    }

    // Units that name their text; refuses a file most of whose units carry
    // other texts than the ones they name. The count of units that name one.
    size_t ClaimByNumber() {
        std::map<uint16_t, size_t> named;
        size_t naming = 0, agreeing = 0;
        for (size_t i = 0; i < units_.size(); ++i) {
            const IncomingUnit &u = units_[i];
            if (!u.number) continue;
            const uint16_t n = *u.number;
            // emplace leaves an earlier entry alone, so on a duplicate seen.first still leads to
            // the first unit and its line.
            auto seen = named.emplace(n, i);
            if (!seen.second)
                throw ToolError(file_, u.line, "text " + std::to_string(n) + " appears twice: on line " +
                                                   std::to_string(units_[seen.first->second].line) + " and on line " +
                                                   std::to_string(u.line));
            ++naming;
            // A number the reference no longer has counts as naming but not as agreeing. The unit
            // stays unmatched, and Report lists it so.
            if (!ref_.texts.count(n)) continue;
            const std::string now = RefUtf8(n);
            auto from = lang_.madeFrom.find(n);
            // A unit agrees if its source is the present reference text, if its previous source
            // is, or if its source is what the stored translation was made from. The last covers a
            // file exported before the reference changed. A unit that does not agree still gets
            // its claim; agreement only weighs in the check on the whole file.
            if (u.source == now || (u.previousSource && *u.previousSource == now) ||
                (from != lang_.madeFrom.end() && mlgw::Utf16ToUtf8(from->second) == u.source))
                ++agreeing;
            matched_[i] = true;
            // A plural unit has to name the first number of a plural text; the number of a later
            // form is a mismatch too. A unit without forms may name any form, and then fills just
            // that one.
            if (u.plural && !IsPluralText(n)) {
                Mismatch(i, n);
                continue;
            }
            claims_[n].emplace_back(Claim::Number, i);
        }
        // Half is enough: with 10 units naming a text, 5 that agree pass and 4 are refused.
        if (naming > 0 && agreeing * 2 < naming)
            throw ToolError(file_, 0, "not a translation of " + table_.file + ": only " + std::to_string(agreeing) +
                                          " of " + std::to_string(naming) + " entries carry the reference text of "
                                          "the text they name (is it the file of another catalog?); nothing was "
                                          "changed");
        return naming;
    }

    void ClaimByKey() {
        std::map<std::string, uint16_t> keys;
        // Keys whose text the reference lacks are left out, so each claim below is on an existing
        // reference text. If two texts share a key, the first in the order of table_.info keeps
        // it.
        for (const auto &i : table_.info)
            if (i.second.key && ref_.texts.count(i.first)) keys.emplace(*i.second.key, i.first);
        for (size_t i = 0; i < units_.size(); ++i) {
            const IncomingUnit &u = units_[i];
            if (u.number || !u.context) continue;
            auto k = keys.find(*u.context);
            if (k == keys.end()) continue;
            matched_[i] = true;
            if (u.plural && !IsPluralText(k->second)) {
                Mismatch(i, k->second);
                continue;
            }
            claims_[k->second].emplace_back(Claim::Key, i);
        }
    }

    // The context a text is matched in: the source's context column (a key
    // is no context; ClaimByKey takes those). Nothing for none.
    std::optional<std::string> ContextOf(uint16_t number) const {
        const TextInfo *info = InfoOf(table_, number);
        return info ? info->context : std::nullopt;
    }

    // By context and reference text together, among the texts no unit
    // claimed yet: an entry never fills a text of another context.
    void ClaimByText() {
        std::set<uint16_t> taken;
        // A claim takes its text out of this step even if its unit turns out to be untranslated or
        // unusable. So a text claim never shares a text with a stronger claim, and the contest of
        // kinds in Assign is between numbers and keys.
        for (const auto &c : claims_) taken.insert(c.first);
        using Place = std::pair<std::optional<std::string>, std::string>;  // context, reference text
        // Plural texts by their "one" form, apart from the others; the
        // other forms of a plural text are matched with it.
        std::map<Place, std::vector<uint16_t>> byText, byPluralText;
        std::set<std::string> texts;  // the reference texts left, in any context
        for (const auto &t : ref_.texts) {
            if (taken.count(t.first)) continue;
            uint16_t first = 0;
            qvr::PluralCategory category;
            const bool form = PluralFormOf(table_, t.first, &first, &category);
            if (form && first != t.first) continue;
            // Several texts may share one place, such as two "Open" without a context; the list
            // keeps them all. A missing context and an empty one are different places.
            const std::string utf8 = mlgw::Utf16ToUtf8(t.second.text);
            (form ? byPluralText : byText)[Place(ContextOf(t.first), utf8)].push_back(t.first);
            texts.insert(utf8);
        }
        for (size_t i = 0; i < units_.size(); ++i) {
            const IncomingUnit &u = units_[i];
            if (u.number || matched_[i]) continue;
            const Place place(u.context, u.source);
            const auto &own = u.plural ? byPluralText : byText;
            // The same place among texts of the other kind means the unit does belong here but has
            // forms where the text has none, or the reverse. It is marked matched, so that Report
            // gives the mismatch as the reason.
            const auto &others = u.plural ? byText : byPluralText;
            auto t = own.find(place);
            if (t == own.end()) {
                auto o = others.find(place);
                if (o != others.end()) {
                    matched_[i] = true;
                    Mismatch(i, o->second.front());
                } else if (texts.count(u.source)) {
                    otherContext_.insert(i);
                }
                continue;
            }
            // The unit claims every text of its place, and one translation may so fill several
            // texts. FindKeptApart and Assign narrow this down.
            for (uint16_t n : t->second) claims_[n].emplace_back(Claim::Text, i);
            matched_[i] = true;
        }
    }

    // A unit that fits several texts by their reference text alone does not
    // decide between translations the target already keeps apart ("Open" the
    // menu item and "Open" the state): it is ambiguous for all of them.
    void FindKeptApart() {
        for (const auto &c : claims_)
            for (const auto &k : c.second)
                if (k.first == Claim::Text) byTextOnly_[k.second].push_back(c.first);
        for (const auto &u : byTextOnly_) {
            // If "Open" fits texts 12 and 40, translated "Öffnen" and "Offen", the set has two
            // members and the unit is kept out of both. If the two are equal, or one has no
            // translation yet, the set has one and the unit may fill both.
            std::set<std::u16string> existing;
            for (uint16_t n : u.second) {
                auto t = lang_.texts.find(n);
                if (t != lang_.texts.end()) existing.insert(t->second.text);
            }
            if (existing.size() > 1) keptApart_.insert(u.first);
        }
    }

    // Each text goes to the unit of the strongest claim; among units of one
    // kind they must agree, finished ones before fuzzy ones.
    void Assign() {
        for (size_t k : keptApart_) ambiguousFor_[k] = byTextOnly_[k];
        for (const auto &c : claims_) {
            Claim best = Claim::Text;
            bool any = false;
            // Claims that cannot deliver are passed over before the kinds are compared. An
            // untranslated unit that names the text by number therefore does not block a
            // translated one that has its key.
            auto counts = [&](const std::pair<Claim, size_t> &k) {
                return Usable(units_[k.second]) && !(k.first == Claim::Text && keptApart_.count(k.second));
            };
            for (const auto &k : c.second)
                if (counts(k) && (!any || k.first > best)) best = k.first, any = true;
            if (!any) continue;
            // With useFuzzy, fuzzy units count as finished and compete on equal terms. Otherwise
            // they are looked at only when no finished unit has the best claim.
            std::vector<size_t> finished, fuzzy;
            for (const auto &k : c.second)
                if (k.first == best && counts(k))
                    (units_[k.second].fuzzy && !o_.useFuzzy ? fuzzy : finished).push_back(k.second);
            const std::vector<size_t> &pick = finished.empty() ? fuzzy : finished;
            bool agree = true;
            // Two units saying "Öffnen" agree and are both assigned; "Öffnen" against "Offen"
            // gives the text to neither, and the target keeps what it had.
            for (size_t k : pick)
                agree = agree && units_[k].target == units_[pick[0]].target && units_[k].forms == units_[pick[0]].forms;
            if (agree) {
                assigned_[c.first] = pick;
                continue;
            }
            for (size_t k : pick) ambiguousFor_[k].push_back(c.first);
        }
    }

    // One translation converted and checked, waiting for Apply to write it. An empty madeFrom with
    // stale set means that the earlier reference text is not known.
    struct Put {
        uint16_t number;
        std::u16string text, madeFrom;
        bool stale;
        std::optional<TextFormat> format;  // to declare for the text
        uint16_t auxOf = 0;                // the reference text whose aux a new text takes
        std::optional<qvr::PluralCategory> form;  // the form of a plural text it is
    };

    // The forms `u` gives plural text `first`, by the file's form numbers.
    void ConvertPlural(uint16_t first, const IncomingUnit &u, std::vector<Put> &puts) {
        // first + 1 would wrap to 0 at 65535, so the bound is tested before the cast.
        const bool hasOther = first < 65535 && ref_.texts.count(static_cast<uint16_t>(first + 1));
        for (const auto &f : o_.formOf) {
            // formOf leads from a plural category to the file's form number. A form the unit lacks
            // or leaves empty is skipped, and a translation the target already has for it stays.
            if (f.second >= u.forms.size() || u.forms[f.second].empty()) continue;
            const unsigned slot = qvr::PluralSlot(f.first);
            if (first + slot > 65535) continue;
            IncomingUnit form = u;
            form.target = u.forms[f.second];
            // The "one" form is made from the reference's "one" text, the
            // others from its "other" text (StatusOf compares them so).
            const bool one = f.first == qvr::PluralCategory::one;
            const uint16_t madeFromNumber = one || !hasOther ? first : static_cast<uint16_t>(first + 1);
            if (!one) {
                form.source = hasOther ? u.sourcePlural : u.source;
                // The previous source belongs to the "one" text. Left in place, a fuzzy unit would
                // have it recorded as what the other forms were made from.
                form.previousSource.reset();
            }
            Put p = Convert(static_cast<uint16_t>(first + slot), form, madeFromNumber);
            p.form = f.first;
            p.auxOf = first;
            puts.push_back(std::move(p));
        }
    }

    // The translation `u` gives text `number`, converted and checked;
    // `reference` is the reference text it is made from (`number` itself
    // but for the forms of a plural text).
    Put Convert(uint16_t number, const IncomingUnit &u, std::optional<uint16_t> reference = std::nullopt) {
        // A format is carried over only if the settings ask for it and records_ holds. auxOf
        // starts as the text's own number; ConvertPlural changes it to the first number, as the
        // reference may have no text for a later form.
        Put p{number, {}, {}, false, o_.carryFormats && records_ ? u.format : std::nullopt, number, std::nullopt};
        size_t bad = 0;
        if (!mlgw::Utf8ToUtf16(u.target, p.text, &bad))
            throw ToolError(file_, u.line, "text " + std::to_string(number) + ": invalid UTF-8 at byte " +
                                               std::to_string(bad));
        if (p.text.size() > mlgw::kMaxTextUnits)
            throw ToolError(file_, u.line, "text " + std::to_string(number) + " has " +
                                               std::to_string(p.text.size()) + " UTF-16 code units (at most 65535)");
        const std::string now = RefUtf8(reference ? *reference : number);
        if (u.fuzzy && !o_.useFuzzy) {
            // A fuzzy unit is stored as stale. Its previous source is recorded if it differs from
            // the present reference text; if there is none, or it is not valid UTF-8, madeFrom
            // stays empty and no error is raised.
            const std::string *prev = u.previousSource && *u.previousSource != now ? &*u.previousSource : nullptr;
            if (prev && !mlgw::Utf8ToUtf16(*prev, p.madeFrom)) p.madeFrom.clear();
            p.stale = true;
            return p;
        }
        if (!mlgw::Utf8ToUtf16(u.source, p.madeFrom, &bad))
            throw ToolError(file_, u.line, "text " + std::to_string(number) + ": invalid UTF-8 at byte " +
                                               std::to_string(bad) + " of its source");
        // If the unit was made from "Open file" and the reference now says "Open a file", madeFrom
        // is the old text and the translation is stale. The comparison is exact, so a changed
        // blank is enough.
        p.stale = u.source != now;
        if (p.stale && !records_)
            diagnostics_.Warn(file_, u.line, "text " + std::to_string(number) + ": the reference text has changed "
                                             "since the export; taken as it is, with nothing to mark it stale "
                                             "(msgmerge brings the file up to date)");
        return p;
    }

    // Everything is converted first, so that an error thrown on the way
    // leaves the table as it was.
    void Apply() {
        std::vector<Put> puts;
        for (const auto &a : assigned_) {
            // All units that agree on the text count as taken, though only the first is converted.
            // The others would otherwise look as if they had been left out.
            takenUnits_.insert(a.second.begin(), a.second.end());
            const IncomingUnit &u = units_[a.second.front()];
            if (u.plural) ConvertPlural(a.first, u, puts);
            else puts.push_back(Convert(a.first, u));
        }
        for (Put &p : puts) {
            TableText t;
            const ColumnStore::Entry *existing = lang_.texts.Store().Find(p.number);
            const ColumnStore::Entry *refText = ref_.texts.Store().Find(p.auxOf);
            // A translation that is replaced keeps its own aux. A new one takes that of its
            // reference text, which for a plural form is the first text of the plural, and 0 if
            // there is none.
            t.aux = existing ? existing->aux : refText ? refText->aux : 0;
            if (p.form && !(InfoOf(table_, p.number) && InfoOf(table_, p.number)->plural)) {
                // A form no row held yet gets its row.
                table_.info[p.number].plural = p.form;
                table_.hasPlurals = true;
            }
            t.text = std::move(p.text);
            lang_.texts.Set(p.number, t);
            if (records_) {
                // Written even when empty, so that no older record stays beside the new
                // translation.
                lang_.madeFrom.Set(p.number, p.madeFrom);
                lang_.tracked = true;
                if (p.stale) ++report_.stale;
            } else {
                // What was recorded belonged to the translation just replaced and would be wrong
                // for the new one.
                lang_.madeFrom.erase(p.number);
            }
            // A format the table already declares for the text wins over the one from the file.
            if (p.format && !(InfoOf(table_, p.number) && InfoOf(table_, p.number)->format)) {
                table_.info[p.number].format = p.format;
                table_.hasFormats = true;
                ++report_.formats;
            }
            ++report_.texts;
        }
        // Units and texts are counted apart: one unit that fills texts 12 and 40 adds 1 to taken
        // and 2 to texts.
        report_.taken = takenUnits_.size();
    }

    void Report() {
        // Turns the map round, from texts to the units that lost them. ReportAmbiguous looks up a
        // unit's rivals there, so this has to be complete before the loop.
        for (const auto &a : ambiguousFor_)
            for (uint16_t n : a.second) losers_[n].push_back(a.first);
        for (size_t i = 0; i < units_.size(); ++i) {
            const IncomingUnit &u = units_[i];
            auto mismatch = mismatch_.find(i);
            // The order of the branches decides the one count a unit falls under. Mismatches come
            // first because such units are marked matched and would otherwise pass for usable
            // ones.
            if (mismatch != mismatch_.end()) {
                ++(u.plural ? report_.plural : report_.notPlural);
                diagnostics_.Warn(file_, u.line, DescribeUnit(u) + (u.plural ? " has plural forms, but text " +
                                                                                    std::to_string(mismatch->second) +
                                                                                    " has none"
                                                                              : " has no plural forms, but text " +
                                                                                    std::to_string(mismatch->second) +
                                                                                    " is a plural text") +
                                                 "; left out (the source's plural column says which texts have "
                                                 "plural forms)");
            } else if (u.plural && o_.formOf.empty()) {
                ++report_.plural;
                diagnostics_.Warn(file_, u.line, DescribeUnit(u) + " has plural forms, and the file does not say "
                                                 "which form is which (no Plural-Forms); left out");
            } else if (o_.numbersOnly && !u.number) {
                ++report_.withoutNumber;
                if (o_.verbose) diagnostics_.Note(file_, u.line, DescribeUnit(u) + " names no text number");
            } else if (!matched_[i] && otherContext_.count(i)) {
                ++report_.otherContext;
                if (o_.verbose)
                    diagnostics_.Note(file_, u.line, DescribeUnit(u) + " matches texts of " + table_.file +
                                                         " only in another context");
            } else if (!matched_[i]) {
                ++report_.unmatched;
                if (o_.verbose) diagnostics_.Note(file_, u.line, DescribeUnit(u) + " matches no text of " + table_.file);
            } else if (!Translated(u)) {
                ++report_.untranslated;
            } else if (!Usable(u)) {
                // The plural units without formOf and the untranslated ones are dealt with above,
                // so what is still unusable here is fuzzy.
                ++report_.fuzzyLeftOut;
            } else {
                auto lost = ambiguousFor_.find(i);
                // A unit that lost one text but was taken for another gets no warning. Nor does a
                // fuzzy one passed over for a finished one, as it is not in ambiguousFor_.
                if (lost != ambiguousFor_.end() && !takenUnits_.count(i)) ReportAmbiguous(i, lost->second);
            }
        }
        for (const auto &r : ref_.texts) {
            // A form the language has no category for is never missing.
            uint16_t first = 0;
            qvr::PluralCategory category;
            if (!o_.formOf.empty() && PluralFormOf(table_, r.first, &first, &category) && !o_.formOf.count(category))
                continue;
            // Counted over the reference and not over the file, so a text the file never mentions
            // counts as missing too.
            report_.stillMissing += lang_.texts.count(r.first) ? 0 : 1;
        }
    }

    void ReportAmbiguous(size_t i, const std::vector<uint16_t> &lost) {
        ++report_.ambiguous;
        // A set of lines, so they come out sorted and without repeats.
        std::set<size_t> rivals;
        for (uint16_t n : lost)
            for (size_t j : losers_[n])
                if (j != i) rivals.insert(units_[j].line);
        std::string lines;
        for (size_t line : rivals) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        // A text lost through disagreement has at least two losers. No rival therefore means that
        // FindKeptApart set the unit aside because the target's own translations differ.
        const std::string why = rivals.empty()
                                    ? "which are translated differently already"
                                    : "which other entries (line" + std::string(rivals.size() > 1 ? "s " : " ") +
                                          lines + ") translate differently";
        diagnostics_.Warn(file_, units_[i].line, DescribeUnit(units_[i]) + " fits text" +
                                                     (lost.size() > 1 ? "s " : " ") + JoinNumbers(lost) + ", " + why +
                                                     "; left out (give the texts the entries' contexts)");
    }

    TextTable &table_;
    const std::vector<IncomingUnit> &units_;
    const ImportSettings &o_;
    const std::string &file_;
    Diagnostics &diagnostics_;
    const TableLanguage &ref_;
    TableLanguage &lang_;
    const bool records_;  // the target keeps what each translation was made from
    ImportReport report_;

    std::map<uint16_t, std::vector<std::pair<Claim, size_t>>> claims_;  // text -> (kind, unit)
    // Also true for units in mismatch_, which met a text but hold no claim on it.
    std::vector<bool> matched_;                                         // per unit
    std::map<size_t, std::vector<uint16_t>> byTextOnly_;  // unit -> the texts it fits by reference text
    std::set<size_t> keptApart_;
    std::map<uint16_t, std::vector<size_t>> assigned_;     // text -> the units that agree on it, the first taken
    std::map<size_t, std::vector<uint16_t>> ambiguousFor_;  // unit -> texts it lost
    std::map<uint16_t, std::vector<size_t>> losers_;        // text -> units that lost it
    // Filled by Apply and read by Report, including units that merely agreed with the one
    // converted.
    std::set<size_t> takenUnits_;
    std::set<size_t> otherContext_;  // unmatched units whose text the table has in other contexts
    std::map<size_t, uint16_t> mismatch_;  // units of the other kind than the text they meet
};

}  // namespace

ImportReport ImportUnits(TextTable &table, const std::vector<IncomingUnit> &units, const ImportSettings &o,
                         const std::string &file, Diagnostics &diagnostics) {
    return Import(table, units, o, file, diagnostics).Run();
}

// Counts of zero are left out, except for the texts without a translation. A result reads "3 of 5
// entries taken (4 texts, 1 of them stale), 2 untranslated; 7 texts have no translation".
std::string DescribeImport(const ImportReport &r) {
    std::string s = std::to_string(r.taken) + " of " + std::to_string(r.units) +
                    (r.units == 1 ? " entry" : " entries") + " taken (" + std::to_string(r.texts) +
                    (r.texts == 1 ? " text" : " texts");
    if (r.stale) s += ", " + std::to_string(r.stale) + " of them stale";
    s += ")";
    auto part = [&](size_t n, const char *what) {
        if (n) s += ", " + std::to_string(n) + " " + what;
    };
    part(r.untranslated, "untranslated");
    part(r.ambiguous, "ambiguous");
    part(r.unmatched, "matching no text");
    part(r.otherContext, "matching texts only in other contexts");
    part(r.plural, "with plural forms");
    part(r.notPlural, "without the plural forms of their text");
    part(r.fuzzyLeftOut, "fuzzy left out");
    part(r.withoutNumber, "naming no text number (--match number)");
    s += "; " + std::to_string(r.stillMissing) + (r.stillMissing == 1 ? " text has" : " texts have") +
         " no translation";
    if (r.formats)
        s += "; the format of " + std::to_string(r.formats) + (r.formats == 1 ? " text" : " texts") +
             " declared from the file's flags";
    return s;
}

ImportReport ImportUnitsAndNote(TextTable &table, const std::vector<IncomingUnit> &units, const ImportSettings &o,
                                const std::string &file, Diagnostics &diagnostics) {
    ImportReport report = ImportUnits(table, units, o, file, diagnostics);
    // ImportUnits has already looked this position up with at(), so the index is valid here. A
    // name that is just the number is not repeated: "position 2: ..." against "position 2
    // (German): ...". If the import throws, no note is written.
    const std::string name = table.languages[o.position].name;
    diagnostics.Note(file, 0, "position " + std::to_string(o.position) +
                                  (name != std::to_string(o.position) ? " (" + name + ")" : "") + ": " +
                                  DescribeImport(report));
    return report;
}

}  // namespace mlgtool
