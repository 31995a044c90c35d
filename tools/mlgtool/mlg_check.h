// mlgtool check: every fault the loader would meet, and what else makes a
// language's texts wrong.
#ifndef MLGTOOL_MLG_CHECK_H
#define MLGTOOL_MLG_CHECK_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fallback.h"
#include "ini_file.h"
#include "mlg_reader.h"
#include "text_table.h"

namespace mlgtool {

enum class Severity : uint8_t { Warning, Error };

// One finding, whole.
struct Diagnostic {
    Severity severity = Severity::Error;
    std::string code;
    std::optional<uint64_t> offset;  // in the MLG file
    std::string file;                // the INI file or CSV source, for findings in it
    size_t line = 0;                 // line in `file`
    int position = -1;
    long number = -1;                // text number (16-bit), -1 when none
    std::string message;
};

// The findings of a check in the order they were made, kept compactly: a
// catalog may have one for every missing or stale text of every language
// (110,000 in one of 60,000 texts in 20 languages), and a Diagnostic is 144
// bytes besides its message and its own copy of the file's name. Here a
// finding takes 40 bytes, each code and file is held once, and the messages
// follow one another in pieces of 64 KiB that never move (so that holding
// more never copies what is held).
class Findings {
  public:
    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Diagnostic;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Diagnostic;  // made whole on each access
        const_iterator(const Findings *findings, size_t i) : findings_(findings), i_(i) {}
        Diagnostic operator*() const { return (*findings_)[i_]; }
        const_iterator &operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator &o) const { return i_ == o.i_ && findings_ == o.findings_; }
        bool operator!=(const const_iterator &o) const { return !(*this == o); }

      private:
        const Findings *findings_;
        size_t i_;
    };

    void push_back(const Diagnostic &d);
    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    Diagnostic operator[](size_t i) const;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    // Parts of finding i without the others.
    const std::string &Code(size_t i) const { return codes_[records_[i].code]; }
    Severity SeverityOf(size_t i) const;
    // Lets go of the messages of the findings before `i`, once they are
    // written out (they read as "" from then on).
    void DropMessagesBefore(size_t i);
    // Every finding, and the room they took.
    void clear();

  private:
    struct Record {
        uint64_t offset;      // with kHasOffset
        uint64_t line;
        uint64_t messageEnd;  // one past its message in the pieces; it starts where the one before ends
        int32_t position;
        int32_t number;
        uint16_t code, file;  // in codes_, files_
        uint8_t flags;
    };
    static constexpr uint8_t kError = 1, kHasOffset = 2;
    static constexpr size_t kPiece = size_t{1} << 16;

    static uint16_t Index(std::vector<std::string> &names, const std::string &name);
    uint64_t MessageStart(size_t i) const { return i ? records_[i - 1].messageEnd : 0; }

    std::deque<Record> records_;
    std::vector<std::string> codes_, files_;
    std::vector<std::string> pieces_;  // the messages, kPiece bytes each but the last
    uint64_t messageBytes_ = 0;
    uint64_t droppedBelow_ = 0;        // the messages before this byte are let go
};

// Which findings to show: only `codes` (all when empty), none of `skip`,
// only those of `positions` (all when empty). Errors are always shown: a
// filter never makes a broken file pass.
struct CheckFilter {
    std::set<std::string> codes, skip;
    std::set<int> positions;
    bool Shows(const Diagnostic &d) const;
};

struct CheckReport {
    Findings items;                   // the findings shown, unless they went to `stream`
    size_t errors = 0, warnings = 0;  // of the findings shown
    // Every finding by code, and those `filter` left out.
    std::map<std::string, size_t> byCode;
    std::map<std::string, size_t> hiddenByCode;
    size_t hidden = 0;
    int ExitStatus() const { return errors ? 2 : warnings ? 1 : 0; }

    // Set before the check: which findings to show (null: all), and, for a
    // command that writes them out as they are made, where each one shown
    // goes instead of into `items`.
    const CheckFilter *filter = nullptr;
    std::function<void(const Diagnostic &)> stream;

    // Counts `d` by its code; shows it (counts it, keeps it or streams it)
    // unless the filter leaves it out.
    void Add(const Diagnostic &d);
};

// Errors: the loader's faults (mlg_reader.h gives the codes), and with an INI
// file: "missing-block" (a configured language has no loadable position),
// "ini-no-default" (the library refuses a list without DefaultLanguage).
// Warnings: "extra-block", "ini-default-range", "ini-duplicate-id",
// "unknown-codepage", "duplicate-number", "zero-unit", "unpaired-surrogate",
// "codepage-loss", "missing-text", "placeholder-mismatch",
// "accelerator-mismatch", "blank-mismatch"; on a CSV source with an INI
// file "missing-form" and "unused-form" (plural_texts.h: a plural text's
// forms by each language's categories). Texts are compared with those of
// the reference, the lowest position that loads (normally 0); placeholders
// by the format DetectFormat finds in the reference text (or, where it finds
// none, in the translation), accelerators by `settings`. The blocks are read
// from `scanner` one at a time (at most two are held).
// What the checks take as given where the file says nothing.
struct CheckSettings {
    // The accelerator marker of texts whose source declares none, and of
    // every text of an MLG file (text_marks.h).
    char16_t accelerator = u'&';
};

// The findings go into `report` (CheckReport::Add), after those it holds.
void CheckMlg(mlgw::MlgScanner &scanner, const IniConfig *ini, CheckReport &report,
              const CheckSettings &settings = {});
// A file whose contents are not examined: `header` holds its size and faults.
void CheckMlg(const mlgw::MlgImage &header, const IniConfig *ini, CheckReport &report);

// The same text checks on a CSV source, located by its lines, with the
// placeholder formats and accelerator markers the source declares, and
// "stale-translation" for translations made from another reference text
// (translation_state.h). With an INI file also its findings. `fill`: where a
// build with --fill-missing takes each missing text from, said in its
// "missing-text" finding ("; build --fill-missing fills it from position
// 1 (Deutsch)").
void CheckSource(const TextTable &table, const IniConfig *ini, CheckReport &report,
                 const CheckSettings &settings = {}, const FillPlan *fill = nullptr);

// The line of one finding in the text output (with its line end); `file`
// names the MLG file or source checked.
std::string FormatFindingText(const Diagnostic &d, const std::string &file);
// What follows the findings: a line with the count of each code ("by code:
// missing-text 12, placeholder-mismatch 1"; "(N shown)" where a filter left
// some out), then "N errors, M warnings".
std::string FormatCheckSummary(const CheckReport &report, const std::string &file);
// The findings kept, one per line, then the summary.
std::string FormatCheckText(const CheckReport &report, const std::string &file);
// {"file", "size", "errors", "warnings", "diagnostics": [{"severity",
// "code", "offset", ["file", "line",] "position", "number", "message"}]},
// the findings kept, handed to `sink` a piece at a time (FormatJson's
// layout, json_out.h).
void WriteCheckJson(const CheckReport &report, const std::string &file, uint64_t size,
                    const std::function<void(std::string_view)> &sink);
// The same in one string.
std::string FormatCheckJson(const CheckReport &report, const std::string &file, uint64_t size);

}  // namespace mlgtool

#endif
