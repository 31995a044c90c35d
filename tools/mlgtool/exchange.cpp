/*
 * Carries translations between a table of languages and flat lists of units. Export makes one unit
 * per reference text. Import runs in phases that must keep their order: units claim texts by
 * number, key or reference text, the strongest claim on each text wins, the winners are converted,
 * and only then is the table written and each unit accounted for. The ToolErrors thrown here all
 * come before the first write, so they leave the table as it was.
 */
#include "exchange.h"

#include <map>
#include <set>

#include "mlg_text.h"

namespace mlgtool {

namespace {

// Line breaks and tabs are escaped so that a message stays on one line.
std::string Quoted(const std::string &s) {
    std::string out = "\"";
    size_t shown = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so the limit is 60 characters, not
        // bytes, and the cut falls before a whole character.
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

// Gives "3", "3 and 7" or "3, 7 and 9".
std::string JoinNumbers(const std::vector<uint16_t> &numbers) {
    std::string s;
    for (size_t i = 0; i < numbers.size(); ++i)
        s += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    return s;
}

// How a unit came to claim a text; a stronger kind wins.
enum class Claim { Text = 0, Key = 1, Number = 2 };

}  // namespace

bool HasNulOrLoneSurrogate(const std::u16string &t) {
    return t.find(u'\0') != std::u16string::npos || mlgw::FindUnpairedSurrogate(t) != std::u16string::npos;
}

// The units point at texts inside the table, so the table must outlive them and its texts must
// stay in place. A position or reference out of range throws std::out_of_range. Texts that only
// the exported language has yield no unit.
std::vector<ExportUnit> ExportUnits(const TextTable &table, size_t position, size_t reference) {
    std::vector<ExportUnit> units;
    const TableLanguage &ref = table.languages.at(reference);
    const TableLanguage &lang = table.languages.at(position);
    for (const auto &entry : ref.texts) {
        ExportUnit u;
        u.number = entry.first;
        u.info = InfoOf(table, entry.first);
        u.format = FormatOfText(table, entry.first);
        u.source = &entry.second.text;
        auto tr = lang.texts.find(entry.first);
        // Without a translation the unit goes out all the same, with no target set here.
        if (tr != lang.texts.end()) u.target = &tr->second.text;
        // States are asked for only against position 0, the language that the records of origin
        // refer to.
        if (reference == 0) {
            const TranslationStatus s = StatusOf(table, position, entry.first);
            u.stale = s.state == TranslationState::Stale;
            u.previous = s.previous;
        }
        units.push_back(u);
    }
    return units;
}

// Merges units into the language at o.position and returns the counts for the summary. Texts the
// units do not reach keep their translation, and no number is added that the reference lacks.
ImportReport ImportUnits(TextTable &table, const std::vector<IncomingUnit> &units, const ImportSettings &o,
                         const std::string &file, Diagnostics &diagnostics) {
    ImportReport report;
    report.units = units.size();
    const TableLanguage &ref = table.languages.at(o.reference);
    TableLanguage &lang = table.languages.at(o.position);
    // Records of origin refer to position 0, so they are kept only when that is the reference and
    // another language is being filled.
    const bool records = o.keepStates && o.reference == 0 && o.position != 0;
    // Uses at(), so it may be called only for numbers the reference has.
    auto refUtf8 = [&](uint16_t n) { return mlgw::Utf16ToUtf8(ref.texts.at(n).text); };
    // Units a target can take: translated, and fuzzy only where it can stay so.
    auto usable = [&](const IncomingUnit &u) {
        return !u.target.empty() && (!u.fuzzy || o.useFuzzy || o.keepStates);
    };

    // Claims of each text: (kind, unit).
    std::map<uint16_t, std::vector<std::pair<Claim, size_t>>> claims;
    std::vector<bool> matched(units.size(), false);

    // Units that name their text.
    std::map<uint16_t, size_t> named;
    size_t naming = 0, agreeing = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const IncomingUnit &u = units[i];
        if (u.plural) {
            ++report.plural;
            continue;
        }
        if (!u.number) continue;
        const uint16_t n = *u.number;
        // The map keeps the index of the first unit with this number, which gives the error both
        // lines.
        auto seen = named.emplace(n, i);
        if (!seen.second)
            throw ToolError(file, u.line, "text " + std::to_string(n) + " appears twice: on line " +
                                              std::to_string(units[seen.first->second].line) + " and on line " +
                                              std::to_string(u.line));
        ++naming;
        // Such a unit still counts as naming, and so weighs against the file in the test below,
        // but claims nothing and ends up as unmatched.
        if (!ref.texts.count(n)) continue;
        const std::string now = refUtf8(n);
        auto from = lang.madeFrom.find(n);
        // A unit also agrees when its source is an older wording: its previous source equals
        // today's text, or the target's own record says its translation was made from that source.
        // A reference edited since the export therefore does not make the file look foreign.
        if (u.source == now || (u.previousSource && *u.previousSource == now) ||
            (from != lang.madeFrom.end() && mlgw::Utf16ToUtf8(from->second) == u.source))
            ++agreeing;
        claims[n].emplace_back(Claim::Number, i);
        matched[i] = true;
    }
    // At least half must agree: of 5 naming units, 2 are too few (4 < 5) and 3 are enough (6 >=
    // 5). Units that do not agree have claimed their text as well, and keep the claim once the
    // file passes.
    if (naming > 0 && agreeing * 2 < naming)
        throw ToolError(file, 0, "not a translation of " + table.file + ": only " + std::to_string(agreeing) + " of " +
                                     std::to_string(naming) + " entries carry the reference text of the text they "
                                     "name (is it the file of another catalog?); nothing was changed");

    // The others: by key, then by reference text among the texts left.
    std::map<std::string, uint16_t> keys;
    // Where two texts share a key, emplace keeps the one met first. Keys of texts that the
    // reference lacks are passed over.
    for (const auto &i : table.info)
        if (i.second.key && ref.texts.count(i.first)) keys.emplace(*i.second.key, i.first);
    std::set<uint16_t> taken;
    for (const auto &c : claims) taken.insert(c.first);
    for (size_t i = 0; i < units.size(); ++i) {
        const IncomingUnit &u = units[i];
        // A unit with a number is matched by that alone; it never falls back to its key or source.
        if (u.plural || u.number || !u.context) continue;
        auto k = keys.find(*u.context);
        if (k == keys.end()) continue;
        claims[k->second].emplace_back(Claim::Key, i);
        matched[i] = true;
    }
    // Adds the texts just claimed by key. A claimed text is closed to matching by reference text
    // even if its claimant turns out to have no usable translation.
    for (const auto &c : claims) taken.insert(c.first);
    std::map<std::string, std::vector<uint16_t>> byText;
    for (const auto &t : ref.texts)
        if (!taken.count(t.first)) byText[mlgw::Utf16ToUtf8(t.second.text)].push_back(t.first);
    size_t unnamed = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const IncomingUnit &u = units[i];
        if (u.plural || u.number) continue;
        // Counted before the test for a match, so that units matched by key are included too.
        ++unnamed;
        if (matched[i]) continue;
        auto t = byText.find(u.source);
        if (t == byText.end()) continue;
        // One unit claims all the free texts with its source, so a single entry can fill several
        // equal texts.
        for (uint16_t n : t->second) claims[n].emplace_back(Claim::Text, i);
        matched[i] = true;
    }
    size_t anyMatch = 0;
    for (size_t i = 0; i < units.size(); ++i) anyMatch += matched[i] ? 1 : 0;
    // Only for files in which no unit has a number; the test of agreement covers the others.
    if (naming == 0 && unnamed > 0 && anyMatch == 0)
        throw ToolError(file, 0, "no entry matches a text of " + table.file + " by key or reference text (is it the "
                                 "file of another catalog?); nothing was changed");

    // A unit that fits several texts by their reference text alone does not
    // decide between translations the target already keeps apart ("Open" the
    // menu item and "Open" the state): it is ambiguous for all of them.
    std::map<size_t, std::vector<uint16_t>> byTextOnly;  // unit -> the texts it fits by reference text
    for (const auto &c : claims)
        for (const auto &k : c.second)
            if (k.first == Claim::Text) byTextOnly[k.second].push_back(c.first);
    std::set<size_t> keptApart;
    for (const auto &u : byTextOnly) {
        std::set<std::u16string> existing;
        for (uint16_t n : u.second) {
            auto t = lang.texts.find(n);
            if (t != lang.texts.end()) existing.insert(t->second.text);
        }
        // If texts 12 and 40 both read "Open" and hold two different translations, the set has
        // size 2 and the unit is barred from both. With one translation shared by them, or none
        // yet, it may fill both.
        if (existing.size() > 1) keptApart.insert(u.first);
    }

    // Each text goes to the unit of the strongest claim; among units of one
    // kind they must agree, finished ones before fuzzy ones.
    std::map<uint16_t, std::vector<size_t>> assigned;  // text -> the units that agree on it, the first taken
    std::map<size_t, std::vector<uint16_t>> ambiguousFor;  // unit -> texts it lost
    // Entered before the contest, so that these units are reported even though their claims are
    // not counted in it.
    for (size_t k : keptApart) ambiguousFor[k] = byTextOnly[k];
    for (const auto &c : claims) {
        Claim best = Claim::Text;
        bool any = false;
        // Claims that cannot be used are ignored when the strongest kind is sought, so a numbered
        // unit with an empty target gives way to a translated one that matches by key.
        auto counts = [&](const std::pair<Claim, size_t> &k) {
            return usable(units[k.second]) && !(k.first == Claim::Text && keptApart.count(k.second));
        };
        for (const auto &k : c.second)
            if (counts(k) && (!any || k.first > best)) best = k.first, any = true;
        // Without a usable claim the text keeps whatever translation it has.
        if (!any) continue;
        std::vector<size_t> finished, fuzzy;
        for (const auto &k : c.second)
            if (k.first == best && counts(k))
                (units[k.second].fuzzy && !o.useFuzzy ? fuzzy : finished).push_back(k.second);
        const std::vector<size_t> &pick = finished.empty() ? fuzzy : finished;
        bool agree = true;
        // Only the targets are compared; of units that agree, the first supplies the text, its
        // source and the line for errors.
        for (size_t k : pick) agree = agree && units[k].target == units[pick[0]].target;
        if (agree) {
            assigned[c.first] = pick;
            continue;
        }
        // Each unit of a disagreement loses this text, but may still win another.
        for (size_t k : pick) ambiguousFor[k].push_back(c.first);
    }

    // Take them; nothing has changed before this point but what is thrown
    // here leaves the table half done, so convert everything first.
    struct Put {
        uint16_t number;
        std::u16string text, madeFrom;
        bool stale;
    };
    std::vector<Put> puts;
    std::set<size_t> takenUnits;
    for (const auto &a : assigned) {
        const IncomingUnit &u = units[a.second.front()];
        // All units that agree count as taken, not just the one whose text is used; otherwise the
        // duplicates would be missing from the summary.
        takenUnits.insert(a.second.begin(), a.second.end());
        Put p{a.first, {}, {}, false};
        size_t bad = 0;
        if (!mlgw::Utf8ToUtf16(u.target, p.text, &bad))
            throw ToolError(file, u.line, "text " + std::to_string(a.first) + ": invalid UTF-8 at byte " +
                                              std::to_string(bad));
        // The limit applies to UTF-16 code units, so it can be tested only after the conversion.
        if (p.text.size() > mlgw::kMaxTextUnits)
            throw ToolError(file, u.line, "text " + std::to_string(a.first) + " has " + std::to_string(p.text.size()) +
                                              " UTF-16 code units (at most 65535)");
        const std::string now = refUtf8(a.first);
        if (u.fuzzy && !o.useFuzzy) {
            // A previous source equal to today's reference would make the record say that the
            // translation is current, so it is not used. Without a usable one the record stays
            // empty.
            const std::string *prev = u.previousSource && *u.previousSource != now ? &*u.previousSource : nullptr;
            if (prev && !mlgw::Utf8ToUtf16(*prev, p.madeFrom)) p.madeFrom.clear();
            p.stale = true;
        } else {
            if (!mlgw::Utf8ToUtf16(u.source, p.madeFrom, &bad))
                throw ToolError(file, u.line, "text " + std::to_string(a.first) + ": invalid UTF-8 at byte " +
                                                  std::to_string(bad) + " of its source");
            // The record takes the source the translator saw, not today's text; if they differ,
            // the translation is stale from the start.
            p.stale = u.source != now;
            if (p.stale && !records)
                diagnostics.Warn(file, u.line, "text " + std::to_string(a.first) + ": the reference text has changed "
                                               "since the export; taken as it is, with nothing to mark it stale "
                                               "(msgmerge brings the file up to date)");
        }
        puts.push_back(std::move(p));
    }
    for (Put &p : puts) {
        TableText t;
        auto existing = lang.texts.find(p.number);
        // A text that is new to the language takes its aux from the reference; an existing one
        // keeps its own.
        t.aux = existing != lang.texts.end() ? existing->second.aux : ref.texts.at(p.number).aux;
        t.text = std::move(p.text);
        lang.texts[p.number] = std::move(t);
        if (records) {
            lang.madeFrom[p.number] = std::move(p.madeFrom);
            lang.tracked = true;
            if (p.stale) ++report.stale;
        } else {
            // An old record would describe the translation just replaced, so it goes.
            lang.madeFrom.erase(p.number);
        }
        ++report.texts;
    }
    report.taken = takenUnits.size();

    // The reverse of ambiguousFor, used to find the other units that lost the same text.
    std::map<uint16_t, std::vector<size_t>> losers;  // text -> units that lost it
    for (const auto &a : ambiguousFor)
        for (uint16_t n : a.second) losers[n].push_back(a.first);
    // The tests run in a fixed order and each unit stops at the first that fits, so none is
    // counted under two headings. An empty target, for example, is untranslated even if the unit
    // is fuzzy.
    for (size_t i = 0; i < units.size(); ++i) {
        const IncomingUnit &u = units[i];
        if (u.plural) {
            diagnostics.Warn(file, u.line, DescribeUnit(u) + " has plural forms, which MLG texts have not; left out "
                                           "(carry each form as a text number of its own)");
            continue;
        }
        if (!matched[i]) {
            ++report.unmatched;
            if (o.verbose) diagnostics.Note(file, u.line, DescribeUnit(u) + " matches no text of " + table.file);
            continue;
        }
        if (u.target.empty()) {
            ++report.untranslated;
            continue;
        }
        if (!usable(u)) {
            ++report.fuzzyLeftOut;
            continue;
        }
        auto lost = ambiguousFor.find(i);
        // A unit that won at least one text is not reported as ambiguous for those it lost. One
        // that was merely beaten by a stronger claim, or by a finished unit, is in neither set and
        // passes without a warning.
        if (lost == ambiguousFor.end() || takenUnits.count(i)) continue;
        ++report.ambiguous;
        // Holds line numbers, not units, so the list comes out sorted and without repeats.
        std::set<size_t> rivals;
        for (uint16_t n : lost->second)
            for (size_t j : losers[n])
                if (j != i) rivals.insert(units[j].line);
        std::string lines;
        for (size_t line : rivals) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        // A disagreement involves at least two units, so an empty set means the unit was barred
        // because the target keeps its texts apart.
        const std::string why = rivals.empty()
                                    ? "which are translated differently already"
                                    : "which other entries (line" + std::string(rivals.size() > 1 ? "s " : " ") +
                                          lines + ") translate differently";
        diagnostics.Warn(file, u.line, DescribeUnit(u) + " fits text" + (lost->second.size() > 1 ? "s " : " ") +
                                           JoinNumbers(lost->second) + ", " + why +
                                           "; left out (give the texts keys equal to the entries' contexts)");
    }
    // Counted after the writes, over all reference texts, so texts that were missing before and
    // are not in the file are included.
    for (const auto &r : ref.texts) report.stillMissing += lang.texts.count(r.first) ? 0 : 1;
    return report;
}

// Reads like "3 of 5 entries taken (4 texts, 1 of them stale), 2 untranslated; 7 texts have no
// translation". Texts can outnumber entries, as one entry may fill several.
std::string DescribeImport(const ImportReport &r) {
    std::string s = std::to_string(r.taken) + " of " + std::to_string(r.units) +
                    (r.units == 1 ? " entry" : " entries") + " taken (" + std::to_string(r.texts) +
                    (r.texts == 1 ? " text" : " texts");
    if (r.stale) s += ", " + std::to_string(r.stale) + " of them stale";
    s += ")";
    // Counts of zero are left out of the sentence.
    auto part = [&](size_t n, const char *what) {
        if (n) s += ", " + std::to_string(n) + " " + what;
    };
    part(r.untranslated, "untranslated");
    part(r.ambiguous, "ambiguous");
    part(r.unmatched, "matching no text");
    part(r.plural, "with plural forms");
    part(r.fuzzyLeftOut, "fuzzy left out");
    s += "; " + std::to_string(r.stillMissing) + (r.stillMissing == 1 ? " text has" : " texts have") +
         " no translation";
    return s;
}

ImportReport ImportUnitsAndNote(TextTable &table, const std::vector<IncomingUnit> &units, const ImportSettings &o,
                                const std::string &file, Diagnostics &diagnostics) {
    ImportReport report = ImportUnits(table, units, o, file, diagnostics);
    // Plain indexing is enough, as ImportUnits has already reached this position through at().
    const std::string name = table.languages[o.position].name;
    diagnostics.Note(file, 0, "position " + std::to_string(o.position) +
                                  (name != std::to_string(o.position) ? " (" + name + ")" : "") + ": " +
                                  DescribeImport(report));
    return report;
}

}  // namespace mlgtool
