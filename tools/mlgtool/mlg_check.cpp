#include "mlg_check.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "codepage.h"
#include "json_out.h"
#include "mlg_text.h"
#include "placeholders.h"
#include "plural_texts.h"
#include "text_marks.h"
#include "translation_state.h"

namespace mlgtool {

namespace {

// Writes the character at unit i, which must lie inside the text, as "U+0041 'A'". A high
// surrogate followed by a low one counts as one character: D83D DE00 gives 0x10000 + (0x3D << 10)
// + 0x200 = 0x1F600.
std::string CodePoint(std::u16string_view text, size_t i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    std::string out = buf;
    // Control characters below 0x20 would disturb the message line, and a surrogate without its
    // partner has no UTF-8 form, so these show the number alone.
    if (cp >= 0x20 && !(cp >= 0xD800 && cp < 0xE000))
        out += " '" + mlgw::Utf16ToUtf8(text.substr(i, cp >= 0x10000 ? 2 : 1)) + "'";
    return out;
}

// A text as the checks see it: from an MLG record (with its offset) or a
// CSV row (with its line).
// (24 bytes: a block holds one per text.)
struct CheckText {
    CheckText() = default;
    CheckText(uint16_t number, std::optional<uint64_t> offset, size_t line, uint32_t entry = 0)
        : number(number), hasOffset(offset.has_value()), offsetValue(offset ? static_cast<uint32_t>(*offset) : 0),
          lineValue(static_cast<uint32_t>(line)), entry(entry) {}
    std::optional<uint64_t> offset() const { return hasOffset ? std::optional<uint64_t>(offsetValue) : std::nullopt; }
    size_t line() const { return lineValue; }

    uint16_t number = 0;
    bool hasOffset = false;
    uint32_t offsetValue = 0;  // an MLG file is below 4 GiB
    uint32_t lineValue = 0;
    // Where the text is: an MLG record's index in the block's storage, or
    // the text's place in its CSV column (and in own when all are kept).
    uint32_t entry = 0;
};

// The texts of one block, with what they point into.
struct BlockTexts {
    mlgw::MlgReadBlock storage;   // an MLG block's records
    std::vector<CheckText> texts; // in file order, duplicates included
    // A CSV column: its texts all kept (in own, at ownStart), or made one at
    // a time as they are checked.
    const ColumnStore *column = nullptr;
    std::u16string own;
    std::vector<uint32_t> ownStart;  // per text, and one past the last
    mutable std::u16string scratch;

    // The text of `t`; one made from the column lives until the next call.
    std::u16string_view Text(const CheckText &t) const {
        if (!column) return storage.records[t.entry].text;
        if (!ownStart.empty()) return std::u16string_view(own).substr(ownStart[t.entry], ownStart[t.entry + 1] - ownStart[t.entry]);
        scratch = column->Text(column->At(t.entry));
        return scratch;
    }
};

std::string Clip(std::u16string_view text) {
    std::u16string_view shown = text.size() > 60 ? text.substr(0, 57) : text;
    std::string out = "\"";
    for (char c : mlgw::Utf16ToUtf8(shown)) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out + (shown.size() < text.size() ? "...\"" : "\"");
}

// Two passes over the blocks of an MLG file: the first reads every block
// without its texts (the faults, which blocks load, the numbers each holds),
// the second reads each block that loads with its texts, checks it and lets
// it go; only the reference block stays, for the comparisons. A CSV source
// gives its columns as the blocks.
class Checker {
  public:
    using FormatOf = std::function<FormatChoice(uint16_t number, std::u16string_view reference)>;

    Checker(const IniConfig *ini, const CheckSettings &settings, CheckReport &report, const FillPlan *fill = nullptr)
        : ini_(ini), settings_(settings), fill_(fill), report_(report) {}

    // `scanner` null: a file whose contents are not examined (`image` holds
    // its header alone).
    void Run(const mlgw::MlgImage &image, mlgw::MlgScanner *scanner) {
        image_ = &image;
        std::vector<mlgw::MlgFault> faults = image.faults;
        if (scanner && image.hasBound) {
            for (size_t p = 0; p <= image.bound; ++p) {
                const mlgw::MlgReadBlock b = scanner->Block(static_cast<uint16_t>(p), false, faults);
                blocks_.push_back(BlockState{b.loads, b.offset});
                // Every later entry lies further out: no block, and the
                // fault of the first covers them all.
                if (!b.hasEntry) break;
                if (!b.loads) continue;
                for (const mlgw::MlgReadRecord &r : b.records) holders_.emplace_back(r.number, static_cast<uint16_t>(p));
            }
        }
        // Sorted by number, then position; one entry per block and number.
        std::sort(holders_.begin(), holders_.end());
        holders_.erase(std::unique(holders_.begin(), holders_.end()), holders_.end());
        for (const auto &h : holders_)
            if (held_.empty() || held_.back().number != h.first) held_.push_back(HeldNumber{h.first, 0});
        for (mlgw::MlgFault &f : faults) {
            Diagnostic d;
            d.code = std::move(f.code);
            d.offset = f.offset;
            d.position = f.position;
            d.message = std::move(f.message);
            Add(d);
        }
        if (ini_) CheckIni();
        CheckTexts(
            [&](int p, bool, BlockTexts &out) {
                std::vector<mlgw::MlgFault> again;  // taken in the first pass
                out.storage = scanner->Block(static_cast<uint16_t>(p), true, again);
                const std::vector<mlgw::MlgReadRecord> &records = out.storage.records;
                for (size_t i = 0; i < records.size(); ++i)
                    out.texts.push_back(CheckText(records[i].number, records[i].offset, 0, static_cast<uint32_t>(i)));
            },
            [](uint16_t, std::u16string_view reference) {
                FormatGuess g = DetectFormat(reference);
                return FormatChoice{g.format, false, g.evidence};
            });
    }

    void Run(const TextTable &table) {
        sourceFile_ = table.file;
        table_ = &table;
        pluralSlots_ = PluralSlotsOf(table);
        if (ini_) CheckIni();
        // The columns know which numbers they hold: holders_ stays empty.
        // A number's line is that of the first column with a line for it.
        // Each column is merged into the numbers of those before it, so that
        // the table never holds more than the numbers there are (not one
        // entry per text of every language).
        blocks_.resize(table.languages.size());
        std::vector<HeldNumber> merged;
        for (size_t p = 0; p < table.languages.size(); ++p) {
            blocks_[p].loads = true;
            const ColumnStore &column = table.languages[p].texts.Store();
            const std::deque<ColumnStore::Entry> &entries = column.Sorted();
            merged.clear();
            merged.reserve(held_.size() + entries.size());
            auto e = entries.begin();
            for (size_t i = 0; i < held_.size() || e != entries.end();) {
                // Of equal numbers the earlier column's comes first.
                const bool fromHeld = e == entries.end() || (i < held_.size() && held_[i].number <= e->number);
                const HeldNumber next = fromHeld ? held_[i++] : HeldNumber{e->number, column.LineOf(*e)};
                if (!fromHeld) ++e;
                if (!merged.empty() && merged.back().number == next.number) {
                    if (!merged.back().line) merged.back().line = next.line;
                } else {
                    merged.push_back(next);
                }
            }
            held_.swap(merged);
        }
        std::vector<HeldNumber>().swap(merged);
        CheckTexts(
            [&](int p, bool whole, BlockTexts &out) {
                // The reference's texts all at once, for the comparisons;
                // another language's one at a time.
                const ColumnStore &column = table.languages[p].texts.Store();
                const std::deque<ColumnStore::Entry> &entries = column.Sorted();
                out.column = &column;
                out.texts.reserve(entries.size());
                if (whole) {
                    // A text has at most as many code units as UTF-8 bytes.
                    size_t units = 0;
                    for (const ColumnStore::Entry &e : entries) units += e.size & ~ColumnStore::kUtf16;
                    out.own.reserve(units);
                    out.ownStart.reserve(entries.size() + 1);
                }
                for (size_t i = 0; i < entries.size(); ++i) {
                    if (whole) {
                        out.ownStart.push_back(static_cast<uint32_t>(out.own.size()));
                        out.own += column.Text(entries[i]);
                    }
                    out.texts.push_back(
                        CheckText(entries[i].number, std::nullopt, column.LineOf(entries[i]), static_cast<uint32_t>(i)));
                }
                if (whole) out.ownStart.push_back(static_cast<uint32_t>(out.own.size()));
            },
            [&](uint16_t number, std::u16string_view) { return FormatOfText(table, number); });
        CheckPluralForms();
        for (size_t p = 1; p < table.languages.size(); ++p)
            for (const ColumnStore::Entry &e : table.languages[p].texts.Store().Sorted()) {
                const size_t line = table.languages[p].texts.Store().LineOf(e);
                const TranslationStatus s = StatusOf(table, p, e.number);
                if (s.state != TranslationState::Stale) continue;
                const std::u16string now = table.languages[0].texts.at(e.number).text;
                Warning("stale-translation", CheckText(e.number, std::nullopt, line), static_cast<int>(p),
                        "text " + std::to_string(e.number) + " of " + Lang(static_cast<int>(p)) + " was made from " +
                            (s.previous ? Clip(*s.previous) : std::string("an earlier reference text")) +
                            "; the reference is now " + Clip(now));
            }
    }

  private:
    // Reads the block of `position` into `out`; `whole`: with every text at
    // hand at once (the reference).
    using BlockSource = std::function<void(int position, bool whole, BlockTexts &out)>;

    // The loading positions that hold text `number`: from the first pass of
    // an MLG file, from the columns of a CSV source.
    std::vector<uint16_t> HoldersOf(uint16_t number) const {
        std::vector<uint16_t> in;
        if (!table_) {
            auto at = std::lower_bound(holders_.begin(), holders_.end(), std::make_pair(number, uint16_t{0}));
            for (; at != holders_.end() && at->first == number; ++at) in.push_back(at->second);
            return in;
        }
        for (size_t p = 0; p < table_->languages.size(); ++p)
            if (table_->languages[p].texts.Store().Has(number)) in.push_back(static_cast<uint16_t>(p));
        return in;
    }

    std::string Lang(int p) const {
        std::string s = "position " + std::to_string(p);
        if (ini_ && p >= 0 && static_cast<size_t>(p) < ini_->languages.size())
            s += " (" + ini_->languages[p].name + ")";
        return s;
    }

    void Add(const Diagnostic &d) { report_.Add(d); }

    // A warning about a text: at its offset in an MLG file, on its line in a
    // CSV source.
    void Warning(const char *code, const CheckText &at, int position, std::string message) {
        Diagnostic d;
        d.severity = Severity::Warning;
        d.code = code;
        d.offset = at.offset();
        if (!at.hasOffset && !sourceFile_.empty()) {
            d.file = sourceFile_;
            d.line = at.line();
        }
        d.position = position;
        d.number = at.number;
        d.message = std::move(message);
        Add(d);
    }

    void BlockWarning(const char *code, std::optional<uint64_t> offset, int position, std::string message) {
        Diagnostic d;
        d.severity = Severity::Warning;
        d.code = code;
        d.offset = offset;
        d.position = position;
        d.message = std::move(message);
        Add(d);
    }

    void IniFinding(Severity severity, const char *code, size_t line, int position, std::string message) {
        Diagnostic d;
        d.severity = severity;
        d.code = code;
        d.file = ini_->file;
        d.line = line;
        d.position = position;
        d.message = std::move(message);
        Add(d);
    }

    // The INI file's own findings, and with an MLG file the blocks it has
    // against the languages (a CSV source read with the INI file has a
    // column for each language and no other).
    void CheckIni() {
        const size_t n = ini_->languages.size();
        if (!ini_->hasDefault)
            IniFinding(Severity::Error, "ini-no-default", 0, -1,
                       "[main] has no DefaultLanguage: the library refuses the whole language list");
        else if (ini_->defaultLanguage < 0 || static_cast<size_t>(ini_->defaultLanguage) >= n)
            IniFinding(Severity::Warning, "ini-default-range", ini_->defaultLine, -1,
                       "DefaultLanguage " + std::to_string(ini_->defaultLanguage) +
                           " is no position of the list (0 to " + std::to_string(n - 1) +
                           "): no language is active at start");
        std::map<int32_t, size_t> ids;
        for (size_t p = 0; p < n; ++p) {
            const IniLanguage &l = ini_->languages[p];
            auto seen = ids.emplace(l.id, p);
            if (!seen.second)
                IniFinding(Severity::Warning, "ini-duplicate-id", l.line, static_cast<int>(p),
                           "language ID " + std::to_string(l.id) + " of " + Lang(static_cast<int>(p)) +
                               " is also that of " + Lang(static_cast<int>(seen.first->second)) +
                               ": choosing it by ID selects the first");
            if (!IsKnownCodePage(l.codePage))
                IniFinding(Severity::Warning, "unknown-codepage", l.line, static_cast<int>(p),
                           "code page " + std::to_string(l.codePage) + " of " + Lang(static_cast<int>(p)) +
                               " is unknown: narrow lookups in it fail");
            if (image_ && (!image_->hasBound || p > image_->bound)) {
                Diagnostic d;
                d.code = "missing-block";
                d.offset = image_->hasBound ? std::optional<uint64_t>(6) : std::nullopt;
                d.position = static_cast<int>(p);
                d.message = Lang(static_cast<int>(p)) + " has no block: " +
                            (image_->hasBound ? "the language bound is " + std::to_string(image_->bound)
                                              : std::string("the file has no language bound"));
                Add(d);
            }
        }
        if (image_ && image_->hasBound)
            for (size_t p = n; p <= image_->bound; ++p) {
                // A position whose table entry lies past the end of the file
                // has no block to warn about (its error says so once).
                if (MlgTableEntryOffset(static_cast<uint32_t>(p)) + kMlgTableEntrySize > image_->size) break;
                BlockWarning("extra-block", 8 + 4 * uint64_t{p}, static_cast<int>(p),
                             "block of position " + std::to_string(p) + " belongs to no language of " + ini_->file);
            }
    }

    // The first text of each number in a block: (number, index) sorted by
    // number, as many as the block has numbers.
    class FirstTexts {
      public:
        explicit FirstTexts(const BlockTexts &b) {
            firsts_.reserve(b.texts.size());
            for (size_t i = 0; i < b.texts.size(); ++i) firsts_.emplace_back(b.texts[i].number, static_cast<int32_t>(i));
            // Stable: of equal numbers the first in the block stays first.
            std::stable_sort(firsts_.begin(), firsts_.end(),
                             [](const auto &x, const auto &y) { return x.first < y.first; });
            firsts_.erase(std::unique(firsts_.begin(), firsts_.end(),
                                      [](const auto &x, const auto &y) { return x.first == y.first; }),
                          firsts_.end());
        }
        // The index of the first text of `number`, or -1.
        int32_t operator[](uint16_t number) const {
            auto at = std::lower_bound(firsts_.begin(), firsts_.end(), number,
                                       [](const auto &x, uint16_t n) { return x.first < n; });
            return at != firsts_.end() && at->first == number ? at->second : -1;
        }

      private:
        std::vector<std::pair<uint16_t, int32_t>> firsts_;
    };

    void CheckTexts(const BlockSource &read, const FormatOf &formatOf) {
        // Blocks that load; the lowest is the reference.
        int ref = -1;
        for (size_t p = 0; p < blocks_.size() && ref < 0; ++p)
            if (blocks_[p].loads) ref = static_cast<int>(p);
        if (ref < 0) return;
        BlockTexts refBlock;
        read(ref, true, refBlock);
        const FirstTexts refFirst(refBlock);
        for (int p = ref; p < static_cast<int>(blocks_.size()); ++p) {
            if (!blocks_[p].loads) continue;
            BlockTexts own;
            if (p != ref) read(p, false, own);
            const BlockTexts &b = p == ref ? refBlock : own;
            const FirstTexts first(b);
            const int32_t cp = ini_ && static_cast<size_t>(p) < ini_->languages.size()
                                   ? ini_->languages[p].codePage
                                   : 0;
            const bool checkCp = ini_ && static_cast<size_t>(p) < ini_->languages.size() && IsKnownCodePage(cp);
            for (size_t i = 0; i < b.texts.size(); ++i) {
                const CheckText &r = b.texts[i];
                const std::u16string_view text = b.Text(r);
                const std::string what = "text " + std::to_string(r.number) + " of " + Lang(p);
                if (first[r.number] != static_cast<int32_t>(i)) {
                    Warning("duplicate-number", r, p,
                            what + " appears again (first at offset " +
                                std::to_string(b.texts[first[r.number]].offset().value_or(0)) +
                                "): lookups find the first, not this one");
                    continue;
                }
                size_t zero = text.find(u'\0');
                if (zero != std::u16string::npos)
                    Warning("zero-unit", r, p,
                            what + " holds a zero code unit at unit " + std::to_string(zero) +
                                ": the wide lookup ends the text there");
                size_t lone = mlgw::FindUnpairedSurrogate(text);
                if (lone != std::u16string::npos) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(text[lone]));
                    Warning("unpaired-surrogate", r, p,
                            what + " holds an unpaired surrogate " + buf + " at unit " + std::to_string(lone));
                } else if (checkCp) {
                    size_t bad = 0;
                    if (CheckCodePage(cp, text, &bad) == CodePageResult::Unrepresentable)
                        Warning("codepage-loss", r, p,
                                what + ": " + CodePoint(text, bad) + " at unit " + std::to_string(bad) +
                                    " cannot be written in code page " + std::to_string(cp) +
                                    " (the narrow lookup loses it)");
                }
                // A form of a plural text is compared with the reference's
                // form of its number, else with the reference's "other" form
                // (Russian "few" with the English plural).
                const bool form = !pluralSlots_.empty() && pluralSlots_[r.number] >= 0;
                const qvr::PluralCategory category =
                    form ? static_cast<qvr::PluralCategory>(pluralSlots_[r.number]) : qvr::PluralCategory::other;
                const uint16_t pluralFirst = form ? static_cast<uint16_t>(r.number - pluralSlots_[r.number]) : 0;
                long refNumber = r.number;
                if (form && refFirst[r.number] < 0 && pluralFirst < 65535) refNumber = pluralFirst + 1;
                if (p != ref && refFirst[refNumber] >= 0) {
                    // The format again for each language rather than kept
                    // for every text: detection is quick, a cache is not small.
                    const std::u16string_view reference = refBlock.Text(refBlock.texts[refFirst[refNumber]]);
                    const FormatChoice format = formatOf(r.number, reference);
                    PlaceholderLeeway leeway;
                    if (form && PluralCategoryTakesOneCount(PluralIdOfPosition(ini_, static_cast<size_t>(p)), category))
                        leeway = CountLeeway(reference, format.format);
                    Compare(reference, text, r, format, ref, p, what, leeway);
                }
            }
            // The numbers other blocks hold and this one lacks.
            for (const HeldNumber &held : held_) {
                const uint16_t n = held.number;
                if (first[n] >= 0) continue;
                // The forms of plural texts are checked by the language's
                // categories (CheckPluralForms).
                if (!pluralSlots_.empty() && pluralSlots_[n] >= 0) continue;
                const std::vector<uint16_t> in = HoldersOf(n);
                if (in.empty()) continue;
                std::string list;
                for (size_t i = 0; i < in.size(); ++i) list += (i ? ", " : "") + std::to_string(in[i]);
                const CheckText at(n, blocks_[p].offset, held.line);
                std::string message = "text " + std::to_string(n) + " is missing in " + Lang(p) +
                                      " (present in position" + (in.size() > 1 ? "s " : " ") + list + ")";
                if (fill_ && static_cast<size_t>(p) < fill_->size()) {
                    auto f = (*fill_)[p].find(static_cast<uint16_t>(n));
                    if (f != (*fill_)[p].end())
                        message += "; build --fill-missing fills it from " + Lang(static_cast<int>(f->second.from));
                }
                Warning("missing-text", at, p, std::move(message));
            }
        }
    }

    // The forms of the plural texts of a CSV source against each language's
    // categories: a form of its set that it lacks ("missing-form", with a
    // count that takes it), a form outside its set that it has
    // ("unused-form": lookups never take it). Only with an INI file, which
    // gives the languages' IDs.
    void CheckPluralForms() {
        if (!table_ || !ini_) return;
        for (const auto &t : PluralTextsOf(*table_)) {
            const uint16_t first = t.first;
            const TextInfo *info = InfoOf(*table_, first);
            const size_t firstLine = info ? info->line : 0;
            for (size_t p = 0; p < table_->languages.size() && p < blocks_.size(); ++p) {
                const uint32_t id = PluralIdOfPosition(ini_, p);
                const qvr::PluralCategorySet set = CategoriesOfPosition(ini_, p);
                const ColumnStore &texts = table_->languages[p].texts.Store();
                for (unsigned rank = 0; rank < qvr::kPluralCategoryCount; ++rank) {
                    const qvr::PluralCategory c = qvr::PluralCategoryInCldrOrder(rank);
                    const unsigned slot = qvr::PluralSlot(c);
                    if (first + slot > 65535) continue;
                    const uint16_t n = static_cast<uint16_t>(first + slot);
                    const bool has = texts.Has(n);
                    const bool inSet = (set & qvr::PluralBit(c)) != 0;
                    if (has == inSet) continue;
                    const TextInfo *row = InfoOf(*table_, n);
                    const size_t line = has ? texts.LineOf(*texts.Find(n)) : row && row->line ? row->line : firstLine;
                    const std::string name = std::string("\"") + qvr::PluralCategoryName(c) + "\"";
                    if (!has)
                        Warning("missing-form", CheckText(n, std::nullopt, line), static_cast<int>(p),
                                "plural text " + std::to_string(first) + " lacks its " + name + " form in " +
                                    Lang(static_cast<int>(p)) + " (text " + std::to_string(n) + ", for counts such as " +
                                    SampleCount(id, c) + ")");
                    else
                        Warning("unused-form", CheckText(n, std::nullopt, line), static_cast<int>(p),
                                "text " + std::to_string(n) + " is the " + name + " form of plural text " +
                                    std::to_string(first) + ", which " + Lang(static_cast<int>(p)) +
                                    " never takes (its categories: " + CategoryList(set) + "); lookups ignore it");
                }
            }
        }
    }

    void Compare(std::u16string_view reference, std::u16string_view text, const CheckText &r,
                 const FormatChoice &declared, int ref, int p, const std::string &what,
                 const PlaceholderLeeway &leeway = {}) {
        const std::string refName = "the reference (" + Lang(ref) + ")";
        const FormatChoice format = FormatForComparison(declared, text);
        const std::string differs = format.inTranslation ? AddedPlaceholders(text, format.format)
                                                         : ComparePlaceholders(reference, text, format.format, leeway);
        if (!differs.empty())
            Warning("placeholder-mismatch", r, p,
                    what + " against " + refName + ": " + differs + " (" + DescribeFormat(format) + ")");
        const char16_t marker =
            table_ ? AcceleratorOfText(*table_, r.number, settings_.accelerator) : settings_.accelerator;
        const TextMarks a = MarksOf(reference, marker), b = MarksOf(text, marker);
        if (a.accelerators != b.accelerators)
            Warning("accelerator-mismatch", r, p,
                    what + " has " + std::to_string(b.accelerators) + " '" + AcceleratorName(marker) +
                        "' accelerator(s), " + refName + " " + std::to_string(a.accelerators));
        if (a.leading != b.leading)
            Warning("blank-mismatch", r, p,
                    what + " starts with " + DescribeBlanks(b.leading) + ", " + refName + " with " +
                        DescribeBlanks(a.leading));
        if (a.trailing != b.trailing)
            Warning("blank-mismatch", r, p,
                    what + " ends with " + DescribeBlanks(b.trailing) + ", " + refName + " with " +
                        DescribeBlanks(a.trailing));
    }

    struct BlockState {
        bool loads = false;
        std::optional<uint64_t> offset;  // an MLG block's; none for a CSV column
    };

    const mlgw::MlgImage *image_ = nullptr;  // an MLG file's header; nullptr for a CSV source
    const IniConfig *ini_;
    const CheckSettings settings_;
    const FillPlan *fill_;                    // CSV: what a build with --fill-missing fills, or nullptr
    const TextTable *table_ = nullptr;        // a CSV source; nullptr for an MLG file
    std::string sourceFile_;                  // the CSV source; "" for an MLG file
    // A number that some loading block holds; for a CSV source its row.
    struct HeldNumber {
        uint16_t number;
        size_t line;
    };

    std::vector<BlockState> blocks_;          // per position from the first pass, up to the last with an entry
    // MLG: (number, loading position that holds it), sorted. Sized by the
    // file's records, not by the 65536 numbers there could be.
    std::vector<std::pair<uint16_t, uint16_t>> holders_;
    std::vector<HeldNumber> held_;            // the numbers held, ascending
    std::vector<int8_t> pluralSlots_;         // CSV: per number, its slot in a plural text (PluralSlotsOf)
    CheckReport &report_;
};

const char *Name(Severity s) { return s == Severity::Error ? "error" : "warning"; }

}  // namespace

uint16_t Findings::Index(std::vector<std::string> &names, const std::string &name) {
    // A check names a few codes and files, and mostly the one named last.
    for (size_t i = names.size(); i-- > 0;)
        if (names[i] == name) return static_cast<uint16_t>(i);
    if (names.size() > 0xFFFF) throw std::length_error("more than 65,536 codes or files in one check");
    names.push_back(name);
    return static_cast<uint16_t>(names.size() - 1);
}

void Findings::push_back(const Diagnostic &d) {
    Record r;
    r.offset = d.offset.value_or(0);
    r.line = d.line;
    r.position = d.position;
    r.number = static_cast<int32_t>(d.number);
    r.code = Index(codes_, d.code);
    r.file = Index(files_, d.file);
    r.flags = static_cast<uint8_t>((d.severity == Severity::Error ? kError : 0) | (d.offset ? kHasOffset : 0));
    // The message after the one before, across pieces where it must.
    for (size_t at = 0; at < d.message.size();) {
        if (pieces_.empty() || pieces_.back().size() == kPiece) {
            pieces_.emplace_back();
            pieces_.back().reserve(kPiece);
        }
        std::string &piece = pieces_.back();
        const size_t n = std::min(d.message.size() - at, kPiece - piece.size());
        piece.append(d.message, at, n);
        at += n;
    }
    messageBytes_ += d.message.size();
    r.messageEnd = messageBytes_;
    records_.push_back(r);
}

Diagnostic Findings::operator[](size_t i) const {
    const Record &r = records_.at(i);
    Diagnostic d;
    d.severity = r.flags & kError ? Severity::Error : Severity::Warning;
    d.code = codes_[r.code];
    if (r.flags & kHasOffset) d.offset = r.offset;
    d.file = files_[r.file];
    d.line = static_cast<size_t>(r.line);
    d.position = r.position;
    d.number = r.number;
    const uint64_t start = MessageStart(i);
    if (start >= droppedBelow_) {
        d.message.reserve(static_cast<size_t>(r.messageEnd - start));
        for (uint64_t at = start; at < r.messageEnd;) {
            const std::string &piece = pieces_[static_cast<size_t>(at / kPiece)];
            const size_t from = static_cast<size_t>(at % kPiece);
            const size_t n = static_cast<size_t>(std::min<uint64_t>(r.messageEnd - at, kPiece - from));
            d.message.append(piece, from, n);
            at += n;
        }
    }
    return d;
}

Severity Findings::SeverityOf(size_t i) const {
    return records_.at(i).flags & kError ? Severity::Error : Severity::Warning;
}

void Findings::DropMessagesBefore(size_t i) {
    const uint64_t keep = i < records_.size() ? MessageStart(i) : messageBytes_;
    for (uint64_t k = droppedBelow_ / kPiece; k < keep / kPiece; ++k) std::string().swap(pieces_[static_cast<size_t>(k)]);
    droppedBelow_ = std::max(droppedBelow_, keep - keep % kPiece);
}

void Findings::clear() { *this = Findings(); }

bool CheckFilter::Shows(const Diagnostic &d) const {
    return d.severity == Severity::Error ||
           ((codes.empty() || codes.count(d.code)) && !skip.count(d.code) &&
            (positions.empty() || positions.count(d.position)));
}

void CheckReport::Add(const Diagnostic &d) {
    ++byCode[d.code];
    if (filter && !filter->Shows(d)) {
        ++hidden;
        ++hiddenByCode[d.code];
        return;
    }
    (d.severity == Severity::Error ? errors : warnings)++;
    if (stream) stream(d);
    else items.push_back(d);
}

void CheckMlg(mlgw::MlgScanner &scanner, const IniConfig *ini, CheckReport &report, const CheckSettings &settings) {
    Checker(ini, settings, report).Run(scanner.Header(), &scanner);
}

void CheckMlg(const mlgw::MlgImage &header, const IniConfig *ini, CheckReport &report) {
    Checker(ini, CheckSettings{}, report).Run(header, nullptr);
}

void CheckSource(const TextTable &table, const IniConfig *ini, CheckReport &report, const CheckSettings &settings,
                 const FillPlan *fill) {
    Checker(ini, settings, report, fill).Run(table);
}

std::string FormatFindingText(const Diagnostic &d, const std::string &file) {
    std::string out;
    if (!d.file.empty()) {
        out += d.file + (d.line ? ":" + std::to_string(d.line) : "") + ": ";
    } else if (d.offset) {
        char buf[64];
        std::snprintf(buf, sizeof buf, ": offset %llu (0x%llx): ", static_cast<unsigned long long>(*d.offset),
                      static_cast<unsigned long long>(*d.offset));
        out += file + buf;
    } else {
        out += file + ": ";
    }
    return out + Name(d.severity) + ": " + d.message + " [" + d.code + "]\n";
}

std::string FormatCheckSummary(const CheckReport &report, const std::string &file) {
    std::string out;
    if (!report.byCode.empty()) {
        // Most frequent first, so that the few that matter are not lost
        // behind the many.
        std::vector<std::pair<size_t, std::string>> order;
        for (const auto &c : report.byCode) order.emplace_back(c.second, c.first);
        std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        out += file + ": by code:";
        for (size_t i = 0; i < order.size(); ++i) {
            out += (i ? ", " : " ") + order[i].second + " " + std::to_string(order[i].first);
            auto hidden = report.hiddenByCode.find(order[i].second);
            if (hidden != report.hiddenByCode.end())
                out += " (" + std::to_string(order[i].first - hidden->second) + " shown)";
        }
        out += "\n";
    }
    out += file + ": " + std::to_string(report.errors) + (report.errors == 1 ? " error, " : " errors, ") +
           std::to_string(report.warnings) + (report.warnings == 1 ? " warning" : " warnings");
    if (report.hidden) out += " (" + std::to_string(report.hidden) + " more not shown)";
    return out + "\n";
}

std::string FormatCheckText(const CheckReport &report, const std::string &file) {
    std::string out;
    for (const Diagnostic &d : report.items) out += FormatFindingText(d, file);
    return out + FormatCheckSummary(report, file);
}

void WriteCheckJson(const CheckReport &report, const std::string &file, uint64_t size,
                    const std::function<void(std::string_view)> &sink) {
    Json document;
    document["file"] = file;
    document["size"] = size;
    document["errors"] = report.errors;
    document["warnings"] = report.warnings;
    auto item = [&](size_t i) {
        const Diagnostic d = report.items[i];
        Json j;
        j["severity"] = Name(d.severity);
        j["code"] = d.code;
        j["offset"] = d.offset ? Json(*d.offset) : Json();
        if (!d.file.empty()) {
            j["file"] = d.file;
            j["line"] = d.line ? Json(d.line) : Json();
        }
        j["position"] = d.position >= 0 ? Json(d.position) : Json();
        j["number"] = d.number >= 0 ? Json(d.number) : Json();
        j["message"] = d.message;
        return j;
    };
    WriteJsonWithArray(document, "diagnostics", report.items.size(), item, sink);
}

std::string FormatCheckJson(const CheckReport &report, const std::string &file, uint64_t size) {
    std::string out;
    WriteCheckJson(report, file, size, [&out](std::string_view piece) { out += piece; });
    return out;
}

}  // namespace mlgtool
