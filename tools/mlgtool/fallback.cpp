/*
 * Works out which missing texts a language borrows, copies them in, and records in the MLG file
 * which ones they were. ReadFallbackChains turns the INI lists into chains without loops; PlanFill
 * turns those and a table into a plan naming, for each missing number, the language that owns the
 * text to copy. ApplyFill, DescribeFill and FillMarkBytes work from that plan, which has to be
 * made while the gaps are still open. On the way back ReadFillMarks recovers the list,
 * TextsABuildFills prefers marks to a fresh plan, and DropFilled takes the marked texts out.
 */
#include "fallback.h"

#include <algorithm>

#include "config/language_list.h"
#include "config/value_parse.h"
#include "diag.h"
#include "fileio.h"
#include "library_text.h"
#include "plural_texts.h"
#include "mlg_writer.h"
#include "os.h"
#include "platform/platform.h"
#include "strings/mlg_format.h"

namespace mlgtool {

using namespace qvrcore;

namespace {

// Room for a list of many positions; a value that fills it is refused, not cut.
constexpr uint32_t kChainCapacity = 4096;

// "2", "0x0A": a position, by the library's number forms but strictly (the
// library reads anything else as 0, which would send texts to position 0
// unasked).
bool ParsePosition(const std::string &text, size_t &value) {
    size_t i = 0;
    unsigned base = 10;
    // A bare "0x" stays decimal and fails on its 'x'. A leading zero alone changes nothing, so
    // "010" is ten.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) base = 16, i = 2;
    if (i >= text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        v = v * base + d;
        // Checked after each digit, so v fits 32 bits before the next multiplication and the
        // 64-bit arithmetic cannot wrap, however long the text is.
        if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<size_t>(v);
    return true;
}

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

std::string Name(const TextTable &table, size_t p) {
    const std::string n = p < table.languages.size() ? table.languages[p].name : std::string();
    return "position " + std::to_string(p) + (n.empty() || n == std::to_string(p) ? "" : " (" + n + ")");
}

}  // namespace

std::vector<FallbackChain> ReadFallbackChains(const IniConfig &ini) {
    // Where a key stands only matters for a message: found when one is made.
    auto lineOf = [&ini](const std::string &section) {
        const IniPlaces lines(ReadWholeFile(ini.file));
        const size_t line = lines.Key(section, "FALLBACK");
        return line ? line : lines.Section(section);
    };
    const LibraryText path = ToLibrary(LibraryFilePath(ini.file));
    const LibraryText key = ToLibrary("FALLBACK"), absent = ToLibrary("ERROR");
    const size_t n = ini.languages.size();
    std::vector<FallbackChain> chains(n);
    std::vector<QvrWChar> value(kChainCapacity);
    // One reading of the file for all the sections, as the list load does.
    struct Batch {
        explicit Batch(const QvrWChar *file) { PlatIniBatchBegin(file); }
        // A destructor, because the faults thrown below leave the function early and the batch has
        // to end then too.
        ~Batch() { PlatIniBatchEnd(); }
    } batch(path.c_str());
    for (size_t p = 0; p < n; ++p) {
        QvrWChar section[16];
        FormatSectionName(static_cast<int32_t>(p), section);
        const uint32_t got =
            PlatIniRead(path.c_str(), section, key.c_str(), absent.c_str(), value.data(), kChainCapacity);
        // The library's rule: a key that reads as "ERROR" is absent.
        if (WideCompare(value.data(), absent.c_str()) == 0) continue;
        const std::string sectionName = FromLibrary(section);
        FallbackChain &chain = chains[p];
        // Copied before StripComment edits the buffer in place, so that a message quotes the value
        // together with its comment.
        const std::string raw = FromLibrary(value.data());
        auto fault = [&](const std::string &what) {
            return ToolError(ini.file, lineOf(sectionName), "[" + sectionName + "] FALLBACK \"" + raw + "\": " + what);
        };
        // 4095 characters and their terminator fill the 4096 places, and a longer value cut to fit
        // would look the same, so 4094 is the longest accepted. A trailing comment counts, since
        // it is cut only afterwards.
        if (got + 1 >= kChainCapacity) throw fault("too long (at most " + std::to_string(kChainCapacity - 2) +
                                                   " characters)");
        StripComment(value.data());
        const std::string list = FromLibrary(value.data());
        // A value that is nothing but a comment ends here too. An empty chain in the result
        // therefore means that the key is absent, which AnyChainGiven relies on.
        if (list.empty()) throw fault("not a list of positions (as FALLBACK=2,0)");
        size_t start = 0;
        while (true) {
            // The item without a comma after it is the last, so "2," holds a second, empty item
            // and is refused, as "2,,0" is.
            const size_t comma = list.find(',', start);
            const std::string item = Trim(list.substr(start, comma == std::string::npos ? std::string::npos
                                                                                        : comma - start));
            size_t position = 0;
            if (!ParsePosition(item, position))
                throw fault(item.empty() ? std::string("an empty place in the list of positions (as FALLBACK=2,0)")
                                         : "\"" + item + "\" is not a position (as FALLBACK=2,0)");
            if (position >= n)
                throw fault("position " + std::to_string(position) + " is not in the list (0 to " +
                            std::to_string(n - 1) + ")");
            if (position == p) throw fault("names the language itself: a loop");
            // Values are compared, not spellings: "2,0x2" names position 2 twice.
            if (std::find(chain.positions.begin(), chain.positions.end(), position) != chain.positions.end())
                throw fault("names position " + std::to_string(position) + " twice");
            chain.positions.push_back(position);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    // A loop across languages: each language is visited once, depth first,
    // with a stack of its own (a list may hold 65536 languages in a row).
    std::vector<int> state(n, 0);  // 0 not seen, 1 on the stack, 2 done
    std::vector<std::pair<size_t, size_t>> stack;  // language, its next chain entry
    for (size_t start = 0; start < n; ++start) {
        if (state[start]) continue;
        state[start] = 1;
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            const size_t p = stack.back().first;
            const std::vector<size_t> &next = chains[p].positions;
            if (stack.back().second == next.size()) {
                // Everything reachable from p has been walked without a loop, so later chains that
                // arrive here pass over it. Two languages that share a fallback are thus no loop.
                state[p] = 2;
                stack.pop_back();
                continue;
            }
            // The entry is advanced before anything is pushed, because growing the stack may move
            // its elements; p resumes at its following entry once c is done.
            const size_t c = next[stack.back().second++];
            if (state[c] == 1) {
                std::string loop;
                // State 1 means c is on the stack, so the search down from the top finds it, at
                // index at - 1. The entries from there up are the loop, and p, on top, is the
                // language whose list closes it; the message points at its section.
                size_t at = stack.size();
                while (at > 0 && stack[at - 1].first != c) --at;
                // A long loop is shown by its ends.
                const size_t from = at - 1, length = stack.size() - from;
                for (size_t i = from; i < stack.size(); ++i) {
                    // Ten languages 0 to 9, each naming the next and 9 naming 0, have length 10:
                    // after 0 to 3 comes "...", i moves to 7, and 7, 8, 9 and the closing 0
                    // follow.
                    if (length > 8 && i == from + 4) {
                        loop += "... -> ";
                        i = stack.size() - 3;
                    }
                    loop += std::to_string(stack[i].first) + " -> ";
                }
                loop += std::to_string(c);
                QvrWChar section[16];
                FormatSectionName(static_cast<int32_t>(p), section);
                throw ToolError(ini.file, lineOf(FromLibrary(section)),
                                "[" + FromLibrary(section) + "] FALLBACK: the chains make a loop (" + loop + ")");
            }
            if (state[c] == 0) {
                state[c] = 1;
                stack.emplace_back(c, 0);
            }
        }
    }
    return chains;
}

bool AnyChainGiven(const std::vector<FallbackChain> &chains) {
    for (const FallbackChain &c : chains)
        if (!c.positions.empty()) return true;
    return false;
}

FillPlan PlanFill(const TextTable &table, const std::vector<FallbackChain> &chains, const PluralForms &plural) {
    const size_t n = table.languages.size();
    FillPlan plan(n);
    if (n == 0) return plan;
    auto chainOf = [&](size_t p) -> const std::vector<size_t> & {
        // Static because a reference to it is returned. A position without a chain ends up with
        // position 0 as its only source.
        static const std::vector<size_t> none;
        return p < chains.size() ? chains[p].positions : none;
    };
    // A language is filled after the languages of its chain (the chains hold
    // no loop), so that it takes what they show after their own filling.
    std::vector<size_t> order;
    std::vector<bool> seen(n, false);
    std::vector<std::pair<size_t, size_t>> path;  // language, its next chain entry
    // Starting at 0 puts position 0, after the languages its chain reaches, ahead of the rest,
    // which may fall back to it without naming it.
    for (size_t start = 0; start < n; ++start) {
        if (seen[start]) continue;
        seen[start] = true;
        path.emplace_back(start, 0);
        while (!path.empty()) {
            const size_t p = path.back().first;
            const std::vector<size_t> &next = chainOf(p);
            if (path.back().second == next.size()) {
                // Added once its chain is used up. With 1 naming 3 and 3 naming 2, the order is 0,
                // 2, 3, 1, so 2 is complete when 3 asks it, and 3 when 1 does.
                order.push_back(p);
                path.pop_back();
                continue;
            }
            const size_t c = next[path.back().second++];
            if (c < n && !seen[c]) {
                seen[c] = true;
                path.emplace_back(c, 0);
            }
        }
    }

    // What position p shows for `number` after its filling: its own text, or
    // the filled one (and where that came from); nullptr when none.
    auto shows = [&](size_t p, uint16_t number, FilledText *origin) -> bool {
        if (table.languages[p].texts.count(number)) {
            if (origin) *origin = FilledText{p, number};
            return true;
        }
        auto f = plan[p].find(number);
        if (f == plan[p].end()) return false;
        // The record is copied as it stands, so it names the owner and not the language in
        // between: if 3 takes from 2 a text that 2 was filled with from 1, the origin for 3 is 1.
        // ApplyFill depends on this.
        if (origin) *origin = f->second;
        return true;
    };
    std::set<uint16_t> numbers;
    for (const TableLanguage &l : table.languages)
        for (const auto &t : l.texts) numbers.insert(t.first);
    // Every form of a plural text, also one that no language has yet.
    for (uint16_t first : plural.firsts)
        for (unsigned k = 0; k < 6 && first + k <= 65535; ++k) numbers.insert(static_cast<uint16_t>(first + k));
    // The plural text a number belongs to (its first number and slot), if any.
    auto pluralOf = [&](uint16_t number, uint16_t &first, unsigned &slot) {
        // The nearest first number at or below the given one decides. With firsts 100 and 200, 103
        // is slot 3 of the text at 100, while 106 lies past its six forms and is an ordinary text.
        auto it = plural.firsts.upper_bound(number);
        if (it == plural.firsts.begin()) return false;
        --it;
        if (number - *it > 5) return false;
        first = *it;
        slot = number - *it;
        return true;
    };
    auto inSet = [&](size_t p, unsigned slot) {
        return p < plural.categoryMasks.size() && (plural.categoryMasks[p] >> slot & 1u);
    };

    for (size_t p : order) {
        // Position 0 is the last resort for every language but itself. A chain that already names
        // 0 gets it twice, which does no harm: the second lookup ends as the first did.
        std::vector<size_t> sources = chainOf(p);
        if (p != 0) sources.push_back(0);
        for (uint16_t number : numbers) {
            if (table.languages[p].texts.count(number)) continue;
            uint16_t first = 0;
            unsigned slot = 0;
            const bool isForm = pluralOf(number, first, slot);
            // A form outside the language's categories is never looked up.
            if (isForm && !inSet(p, slot)) continue;
            for (size_t s : sources) {
                FilledText origin;
                if (!isForm) {
                    if (!shows(s, number, &origin)) continue;
                } else {
                    // The first chain language that has the text at all gives
                    // its form of that category, else its "other".
                    bool any = false;
                    // The test does not depend on the slot, so all the missing forms of one text
                    // are sought in the same language s.
                    for (unsigned k = 0; k < 6 && !any; ++k) any = shows(s, static_cast<uint16_t>(first + k), nullptr);
                    if (!any) continue;
                    // For 104, slot 4 of the text at 100, the source gives its own 104 if slot 4
                    // is in its category set and it shows one, else its 101; origin.sourceNumber
                    // then says 101. Where neither exists the search ends, and later languages are
                    // not asked.
                    if (!(inSet(s, slot) && shows(s, number, &origin)) &&
                        !shows(s, static_cast<uint16_t>(first + 1), &origin))
                        break;  // it has the text but neither form: none to take
                }
                plan[p].emplace(number, origin);
                break;
            }
        }
    }
    return plan;
}

FillPlan TextsABuildFills(const TextTable &table, const IniConfig *ini) {
    FillPlan marked(table.languages.size());
    bool any = false;
    for (size_t p = 0; p < table.languages.size(); ++p)
        for (const auto &f : table.languages[p].filled) {
            // Marks hold only the number and the origin position, so the number itself stands in
            // as sourceNumber. This serves counting and reporting; ApplyFill needs a plan from
            // PlanFill, which knows when an "other" form was taken.
            marked[p].emplace(f.first, FilledText{f.second, f.first});
            any = true;
        }
    if (any) return marked;
    return PlanFill(table, ini ? ReadFallbackChains(*ini) : std::vector<FallbackChain>(), PluralFormsOf(table, ini));
}

void ApplyFill(TextTable &table, const FillPlan &plan) {
    for (size_t p = 0; p < plan.size() && p < table.languages.size(); ++p)
        for (const auto &f : plan[p]) {
            // Origins are languages that own the text, so the order in which languages are filled
            // does not matter. The plan must belong to this table: at() throws when the origin
            // lacks the number.
            const TableText &from = table.languages[f.second.from].texts.at(f.second.sourceNumber);
            TableText t;
            t.aux = from.aux;
            t.text = from.text;
            table.languages[p].texts.emplace(f.first, std::move(t));
        }
}

std::string DescribeFill(const TextTable &table, const FillPlan &plan, size_t position) {
    std::map<size_t, size_t> byFrom;
    for (const auto &f : plan[position]) ++byFrom[f.second.from];
    const size_t count = plan[position].size();
    std::string s = Name(table, position) + ": " + std::to_string(count) + (count == 1 ? " text" : " texts") +
                    " filled";
    if (byFrom.empty()) return s;
    s += " (";
    bool firstItem = true;
    for (const auto &b : byFrom) {
        s += (firstItem ? "" : ", ") + std::to_string(b.second) + " from " + Name(table, b.first);
        firstItem = false;
    }
    return s + ")";
}

std::vector<uint8_t> FillMarkBytes(const FillPlan &plan) {
    size_t count = 0;
    for (const auto &p : plan) count += p.size();
    std::vector<uint8_t> bytes(kMlgFillHeaderSize + kMlgFillEntrySize * count);
    std::copy(kMlgFillMagic, kMlgFillMagic + kMlgFillMagicSize, bytes.begin());
    mlgw::PutU32BE(bytes, kMlgFillCountOffset, static_cast<uint32_t>(count));
    size_t at = kMlgFillHeaderSize;
    for (size_t p = 0; p < plan.size(); ++p)
        for (const auto &f : plan[p]) {
            // The number in the origin language is not written: 104 filled from 101 of position 1
            // is listed as 104 from position 1.
            mlgw::PutU16BE(bytes, at, static_cast<uint16_t>(p));
            mlgw::PutU16BE(bytes, at + kMlgFillNumberOffset, f.first);
            mlgw::PutU16BE(bytes, at + kMlgFillFromOffset, static_cast<uint16_t>(f.second.from));
            at += kMlgFillEntrySize;
        }
    return bytes;
}

FillMarks ReadFillMarks(mlgw::MlgBytes &bytes, uint32_t reserved) {
    FillMarks marks;
    const uint64_t size = bytes.Size();
    // The sum is made in 64 bits, so a value near the 32-bit limit cannot wrap round and pass. A
    // value inside the header, zero included, means no list.
    if (reserved < kMlgHeaderSize || uint64_t{reserved} + kMlgFillHeaderSize > size) return marks;
    const uint8_t *head = bytes.Read(reserved, kMlgFillHeaderSize);
    if (!std::equal(kMlgFillMagic, kMlgFillMagic + kMlgFillMagicSize, head)) return marks;
    const uint64_t count = MlgReadU32(head + kMlgFillCountOffset);
    if (count > (size - reserved - kMlgFillHeaderSize) / kMlgFillEntrySize) return marks;  // not whole: no marks
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t *e = bytes.Read(reserved + kMlgFillHeaderSize + kMlgFillEntrySize * i, kMlgFillEntrySize);
        const size_t p = MlgReadU16(e);
        // The result reaches only to the highest position listed, so it may be shorter than the
        // table's language list and callers must check its size before indexing.
        if (marks.size() <= p) marks.resize(p + 1);
        marks[p].emplace(static_cast<uint16_t>(MlgReadU16(e + kMlgFillNumberOffset)),
                         static_cast<size_t>(MlgReadU16(e + kMlgFillFromOffset)));
    }
    return marks;
}

}  // namespace mlgtool

namespace mlgtool {

std::vector<size_t> DropFilled(TextTable &table) {
    std::vector<size_t> dropped(table.languages.size());
    for (size_t p = 0; p < table.languages.size(); ++p) {
        TableLanguage &l = table.languages[p];
        // erase gives 0 for a number the table no longer holds, so the count covers only texts
        // really taken out.
        for (const auto &f : l.filled) dropped[p] += l.texts.erase(f.first);
        // With the marks gone, TextsABuildFills works out a plan from the gaps just opened, and a
        // second call here drops nothing.
        l.filled.clear();
    }
    return dropped;
}

}  // namespace mlgtool

namespace mlgtool {

std::vector<uint8_t> WriteMlgWithFillMarks(const std::vector<mlgw::MlgBlock> &blocks, const FillPlan &filled) {
    size_t count = 0;
    for (const auto &p : filled) count += p.size();
    // The list only names the filled texts; the texts themselves must already be in the blocks.
    if (count == 0) return mlgw::WriteMlg(blocks);
    const std::vector<uint8_t> marks = FillMarkBytes(filled);
    mlgw::MlgWriteOptions options;
    const uint64_t size = mlgw::MlgFileSize(blocks, options);
    if (size + marks.size() >= mlgw::kMaxFileSize)
        throw mlgw::MlgWriteError(std::string("the MLG file with the list of its filled texts reaches ") +
                                  kMlgMaxFileSizeText + ": " + kMlgRefusedSizeMessage);
    // The size of the file without the list is also the offset where the list starts: blocks
    // making 1000 bytes store 1000, and ReadFillMarks looks there. This holds only as long as
    // WriteMlg produces exactly the size MlgFileSize announced.
    options.reserved = static_cast<uint32_t>(size);
    std::vector<uint8_t> bytes = mlgw::WriteMlg(blocks, options);
    bytes.insert(bytes.end(), marks.begin(), marks.end());
    return bytes;
}

}  // namespace mlgtool
