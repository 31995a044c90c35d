#include "mlg_check.h"

#include <cstdio>
#include <map>
#include <set>

#include "codepage.h"
#include "json_out.h"
#include "mlg_text.h"
#include "text_marks.h"

namespace mlgtool {

namespace {

std::string Join(const std::vector<std::string> &v) {
    if (v.empty()) return "none";
    std::string out;
    for (const std::string &s : v) out += (out.empty() ? "" : " ") + s;
    return out;
}

std::string CodePoint(std::u16string_view text, size_t i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    std::string out = buf;
    if (cp >= 0x20 && !(cp >= 0xD800 && cp < 0xE000))
        out += " '" + mlgw::Utf16ToUtf8(text.substr(i, cp >= 0x10000 ? 2 : 1)) + "'";
    return out;
}

// Two passes over the blocks: the first reads every block without its texts
// (the faults, which blocks load, the numbers each holds), the second reads
// each block that loads with its texts, checks it and lets it go; only the
// reference block stays, for the comparisons.
class Checker {
  public:
    // `scanner` null: a file whose contents are not examined (`image` holds
    // its header alone).
    Checker(const mlgw::MlgImage &image, mlgw::MlgScanner *scanner, const IniConfig *ini)
        : image_(image), scanner_(scanner), ini_(ini) {}

    CheckReport Run() {
        std::vector<mlgw::MlgFault> faults = image_.faults;
        if (scanner_ && image_.hasBound) {
            blocks_.resize(size_t{image_.bound} + 1);
            where_.resize(65536);
            for (size_t p = 0; p < blocks_.size(); ++p) {
                const mlgw::MlgReadBlock b = scanner_->Block(static_cast<uint16_t>(p), false, faults);
                blocks_[p].loads = b.loads;
                blocks_[p].offset = b.offset;
                if (!b.loads) continue;
                for (const mlgw::MlgReadRecord &r : b.records) {
                    std::vector<uint16_t> &in = where_[r.number];
                    if (in.empty() || in.back() != p) in.push_back(static_cast<uint16_t>(p));
                }
            }
        }
        for (const mlgw::MlgFault &f : faults) {
            Diagnostic d;
            d.code = f.code;
            d.offset = f.offset;
            d.position = f.position;
            d.message = f.message;
            Add(std::move(d));
        }
        if (ini_) CheckIni();
        CheckTexts();
        return std::move(report_);
    }

  private:
    std::string Lang(int p) const {
        std::string s = "position " + std::to_string(p);
        if (ini_ && p >= 0 && static_cast<size_t>(p) < ini_->languages.size())
            s += " (" + ini_->languages[p].name + ")";
        return s;
    }

    void Add(Diagnostic d) {
        (d.severity == Severity::Error ? report_.errors : report_.warnings)++;
        report_.items.push_back(std::move(d));
    }

    void Warning(const char *code, std::optional<uint64_t> offset, int position, long number, std::string message) {
        Diagnostic d;
        d.severity = Severity::Warning;
        d.code = code;
        d.offset = offset;
        d.position = position;
        d.number = number;
        d.message = std::move(message);
        Add(std::move(d));
    }

    void IniFinding(Severity severity, const char *code, size_t line, int position, std::string message) {
        Diagnostic d;
        d.severity = severity;
        d.code = code;
        d.file = ini_->file;
        d.line = line;
        d.position = position;
        d.message = std::move(message);
        Add(std::move(d));
    }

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
            if (!image_.hasBound || p > image_.bound) {
                Diagnostic d;
                d.code = "missing-block";
                d.offset = image_.hasBound ? std::optional<uint64_t>(6) : std::nullopt;
                d.position = static_cast<int>(p);
                d.message = Lang(static_cast<int>(p)) + " has no block: " +
                            (image_.hasBound ? "the language bound is " + std::to_string(image_.bound)
                                             : std::string("the file has no language bound"));
                Add(std::move(d));
            }
        }
        if (image_.hasBound)
            for (size_t p = n; p <= image_.bound; ++p)
                Warning("extra-block", 8 + 4 * uint64_t{p}, static_cast<int>(p), -1,
                        "block of position " + std::to_string(p) + " belongs to no language of " + ini_->file);
    }

    // The block of `p` with its texts (its faults were taken in the first pass).
    mlgw::MlgReadBlock ReadBlock(int p) {
        std::vector<mlgw::MlgFault> again;
        return scanner_->Block(static_cast<uint16_t>(p), true, again);
    }

    // first[n]: index of the first record of number n in `b`, or -1.
    static void IndexFirst(const mlgw::MlgReadBlock &b, std::vector<int32_t> &first) {
        first.assign(65536, -1);
        for (size_t i = 0; i < b.records.size(); ++i)
            if (first[b.records[i].number] < 0) first[b.records[i].number] = static_cast<int32_t>(i);
    }

    void CheckTexts() {
        // Blocks that load; the lowest is the reference.
        int ref = -1;
        for (size_t p = 0; p < blocks_.size() && ref < 0; ++p)
            if (blocks_[p].loads) ref = static_cast<int>(p);
        if (ref < 0) return;
        const mlgw::MlgReadBlock refBlock = ReadBlock(ref);
        std::vector<int32_t> refFirst, first;
        IndexFirst(refBlock, refFirst);
        for (int p = ref; p < static_cast<int>(blocks_.size()); ++p) {
            if (!blocks_[p].loads) continue;
            mlgw::MlgReadBlock own;
            if (p != ref) own = ReadBlock(p);
            const mlgw::MlgReadBlock &b = p == ref ? refBlock : own;
            IndexFirst(b, first);
            const int32_t cp = ini_ && static_cast<size_t>(p) < ini_->languages.size()
                                   ? ini_->languages[p].codePage
                                   : 0;
            const bool checkCp = ini_ && static_cast<size_t>(p) < ini_->languages.size() && IsKnownCodePage(cp);
            for (size_t i = 0; i < b.records.size(); ++i) {
                const mlgw::MlgReadRecord &r = b.records[i];
                const std::string what = "text " + std::to_string(r.number) + " of " + Lang(p);
                if (first[r.number] != static_cast<int32_t>(i)) {
                    Warning("duplicate-number", r.offset, p, r.number,
                            what + " appears again (first at offset " +
                                std::to_string(b.records[first[r.number]].offset) + "): lookups find either");
                    continue;
                }
                size_t zero = r.text.find(u'\0');
                if (zero != std::u16string::npos)
                    Warning("zero-unit", r.offset, p, r.number,
                            what + " holds a zero code unit at unit " + std::to_string(zero) +
                                ": the wide lookup ends the text there");
                size_t lone = mlgw::FindUnpairedSurrogate(r.text);
                if (lone != std::u16string::npos) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(r.text[lone]));
                    Warning("unpaired-surrogate", r.offset, p, r.number,
                            what + " holds an unpaired surrogate " + buf + " at unit " + std::to_string(lone));
                } else if (checkCp) {
                    size_t bad = 0;
                    if (CheckCodePage(cp, r.text, &bad) == CodePageResult::Unrepresentable)
                        Warning("codepage-loss", r.offset, p, r.number,
                                what + ": " + CodePoint(r.text, bad) + " at unit " + std::to_string(bad) +
                                    " cannot be written in code page " + std::to_string(cp) +
                                    " (the narrow lookup loses it)");
                }
                if (p != ref && refFirst[r.number] >= 0) Compare(refBlock.records[refFirst[r.number]], r, ref, p, what);
            }
            for (size_t n = 0; n < where_.size(); ++n) {
                const std::vector<uint16_t> &in = where_[n];
                if (in.empty() || first[n] >= 0) continue;
                std::string list;
                for (size_t i = 0; i < in.size(); ++i) list += (i ? ", " : "") + std::to_string(in[i]);
                Warning("missing-text", blocks_[p].offset, p, static_cast<long>(n),
                        "text " + std::to_string(n) + " is missing in " + Lang(p) + " (present in position" +
                            (in.size() > 1 ? "s " : " ") + list + ")");
            }
        }
    }

    void Compare(const mlgw::MlgReadRecord &refRec, const mlgw::MlgReadRecord &r, int ref, int p,
                 const std::string &what) {
        const TextMarks a = MarksOf(refRec.text), b = MarksOf(r.text);
        const std::string refName = "the reference (" + Lang(ref) + ")";
        if (a.ordered != b.ordered || a.numbered != b.numbered) {
            std::vector<std::string> pa = a.ordered, pb = b.ordered;
            pa.insert(pa.end(), a.numbered.begin(), a.numbered.end());
            pb.insert(pb.end(), b.numbered.begin(), b.numbered.end());
            Warning("placeholder-mismatch", r.offset, p, r.number,
                    what + " has placeholders " + Join(pb) + ", " + refName + " " + Join(pa));
        }
        if ((a.accelerators > 0) != (b.accelerators > 0) || a.accelerators != b.accelerators)
            Warning("accelerator-mismatch", r.offset, p, r.number,
                    what + " has " + std::to_string(b.accelerators) + " '&' accelerator(s), " + refName + " " +
                        std::to_string(a.accelerators));
        if (a.leading != b.leading)
            Warning("blank-mismatch", r.offset, p, r.number,
                    what + " starts with " + DescribeBlanks(b.leading) + ", " + refName + " with " +
                        DescribeBlanks(a.leading));
        if (a.trailing != b.trailing)
            Warning("blank-mismatch", r.offset, p, r.number,
                    what + " ends with " + DescribeBlanks(b.trailing) + ", " + refName + " with " +
                        DescribeBlanks(a.trailing));
    }

    struct BlockState {
        bool loads = false;
        uint32_t offset = 0;
    };

    const mlgw::MlgImage &image_;
    mlgw::MlgScanner *scanner_;
    const IniConfig *ini_;
    std::vector<BlockState> blocks_;             // per position, from the first pass
    std::vector<std::vector<uint16_t>> where_;   // per number: the loading positions that hold it
    CheckReport report_;
};

const char *Name(Severity s) { return s == Severity::Error ? "error" : "warning"; }

}  // namespace

CheckReport CheckMlg(mlgw::MlgScanner &scanner, const IniConfig *ini) {
    return Checker(scanner.Header(), &scanner, ini).Run();
}

CheckReport CheckMlg(const mlgw::MlgImage &header, const IniConfig *ini) { return Checker(header, nullptr, ini).Run(); }

std::string FormatCheckText(const CheckReport &report, const std::string &file) {
    std::string out;
    for (const Diagnostic &d : report.items) {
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
        out += std::string(Name(d.severity)) + ": " + d.message + " [" + d.code + "]\n";
    }
    out += file + ": " + std::to_string(report.errors) + (report.errors == 1 ? " error, " : " errors, ") +
           std::to_string(report.warnings) + (report.warnings == 1 ? " warning\n" : " warnings\n");
    return out;
}

std::string FormatCheckJson(const CheckReport &report, const std::string &file, uint64_t size) {
    Json items = Json::array();
    for (const Diagnostic &d : report.items) {
        Json item;
        item["severity"] = Name(d.severity);
        item["code"] = d.code;
        item["offset"] = d.offset ? Json(*d.offset) : Json();
        if (!d.file.empty()) {
            item["file"] = d.file;
            item["line"] = d.line ? Json(d.line) : Json();
        }
        item["position"] = d.position >= 0 ? Json(d.position) : Json();
        item["number"] = d.number >= 0 ? Json(d.number) : Json();
        item["message"] = d.message;
        items.push_back(std::move(item));
    }
    Json document;
    document["file"] = file;
    document["size"] = size;
    document["errors"] = report.errors;
    document["warnings"] = report.warnings;
    document["diagnostics"] = std::move(items);
    return FormatJson(document);
}

}  // namespace mlgtool
