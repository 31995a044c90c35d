// mlgtool report: one self-contained HTML page about a catalog, for the
// people who manage its translation. Nothing in it comes from the network:
// the style and the script are in the page, the fonts are the browser's own,
// and the page's content security policy lets it load nothing else.
//
// The page is written front to back, a piece at a time, never held as a tree:
//  - a summary table with a bar per language (translated, stale, missing,
//    of the missing those filled from another language, and the texts that
//    lose characters in the language's code page), with the counts as
//    numbers beside it; plain HTML, it needs no script;
//  - the count of each finding code, also plain HTML;
//  - the check findings (mlg_check.h), each with the reference text (its
//    source) and the language's text, in pages; a language and a finding
//    filter above them start from "#lang=P&code=CODE" in the address;
//  - the texts of one language pair at a time, the reference beside one
//    language (the switch starts from "#lang=P"; "#text=N" opens the page
//    of text N), in pages, with a filter by state ("#show=missing") and a
//    search ("#search=WORDS"); a text with findings carries a mark per
//    finding (its code, the message as title).
// A filled text (fallback.h) is no translation: it counts as missing and
// shows as filled, with the language it comes from. Those of an MLG file are
// the ones it lists; those of a source, the ones a build with --fill-missing
// would fill (TextsABuildFills), where the INI file gives FALLBACK chains.
// The findings and the texts are data in the page (JSON in script elements
// of their own, UTF-8 as they are, one block per language), which the page's
// script shows. Past a size they are compressed (deflate, base64), so that a
// catalog of any size makes a page a browser opens; below it a text in the
// file can be found with grep.
//
// Every text, name and message reaches the page through one escaping
// function (for element content, attribute values and JSON strings in script
// elements): it writes well-formed UTF-8 and nothing that ends its context.
#ifndef MLGTOOL_REPORT_HTML_H
#define MLGTOOL_REPORT_HTML_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "fallback.h"
#include "ini_file.h"
#include "mlg_check.h"
#include "text_table.h"

namespace mlgtool {

enum class ReportCompression {
    kAuto,    // compressed once the data come to more than kReportPlainLimit
    kAlways,  // always compressed
    kNever,   // never compressed (searchable with grep at any size)
};

// The bytes of data (texts and findings as JSON) that kAuto writes as they are.
constexpr size_t kReportPlainLimit = size_t{16} << 20;

// The catalog as the page reads it: a language at a time, each twice (for
// the summary, then for its texts), so that a reader of an MLG file holds
// the reference and one other block, never the whole catalog.
class ReportCatalog {
  public:
    virtual ~ReportCatalog() = default;
    virtual size_t Languages() = 0;
    // Position `position` of the catalog as `table->languages[index]`, in a
    // table whose position 0 is the reference; good until the next call.
    // Without `texts`, only the numbers of its texts need be there.
    // `filled`: the language's texts that are filled from another language
    // (fallback.h), no translations; nullptr when none. A number the
    // language has a text for is that text (an MLG file made by build
    // --fill-missing holds it); a number it lacks is the text of position
    // `from` at `sourceNumber` in `table` (what a build would fill).
    struct View {
        const TextTable *table;
        size_t index;
        const std::map<uint16_t, FilledText> *filled = nullptr;
    };
    virtual View Language(size_t position, bool texts) = 0;
};

// A table held whole (a CSV source), with the texts a build with
// --fill-missing would fill (TextsABuildFills), when it is given them.
class TableCatalog : public ReportCatalog {
  public:
    explicit TableCatalog(const TextTable &table, FillPlan fill = FillPlan())
        : table_(table), fill_(std::move(fill)) {}
    size_t Languages() override { return table_.languages.size(); }
    View Language(size_t position, bool) override {
        return {&table_, position, position < fill_.size() && !fill_[position].empty() ? &fill_[position] : nullptr};
    }

  private:
    const TextTable &table_;
    const FillPlan fill_;
};

// An MLG file, a block at a time; warnings of the reader go to `diagnostics`
// once.
class MlgCatalog : public ReportCatalog {
  public:
    MlgCatalog(MlgTableReader &reader, Diagnostics &diagnostics);
    size_t Languages() override { return reader_.Languages(); }
    View Language(size_t position, bool texts) override;

  private:
    View Viewed(size_t index);

    MlgTableReader &reader_;
    Diagnostics &diagnostics_;
    TextTable pair_;  // the reference and the block last read
    std::map<uint16_t, FilledText> filled_[2];  // the texts of each the file lists as filled
};

struct ReportInput {
    std::string file;                  // the catalog, as named on the command line
    ReportCatalog *catalog = nullptr;  // nullptr: its texts could not be read
    std::string unreadable;            // why not
    const IniConfig *ini = nullptr;
    // The findings; the page lets go of them (empties `items`) once they are
    // in it, as they can be much of what it holds.
    CheckReport *check = nullptr;
    ReportCompression compression = ReportCompression::kAuto;
};

// The HTML page, UTF-8, handed to `sink` a piece at a time, front to back:
// the page is never held whole (its data blocks are held until the page
// knows whether to compress them, at most kReportPlainLimit bytes of them).
using ReportSink = std::function<void(std::string_view piece)>;
void WriteReportHtml(const ReportInput &input, const ReportSink &sink);
// The same page in one string.
std::string FormatReportHtml(const ReportInput &input);

// Where an escaped text stands in the page.
enum class HtmlContext {
    kText,       // element content
    kAttribute,  // an attribute value in double quotes
    kJson,       // the inside of a JSON string in a script element
};

// Appends `utf8` to `out`, escaped for `context`: what is not well-formed
// UTF-8 becomes U+FFFD, as do U+FFFE and U+FFFF; control characters other
// than tab and line feed become their pictures (U+2400 on, DEL U+2421);
// '&', '<' and '>' (and '"' in attributes) become references in HTML; in
// JSON '"', '\\', tab and line feed are escaped and '<' becomes \u003c, so
// that no text can end the script element or open a comment in it.
// Non-ASCII characters are written as they are, never as references.
void AppendEscaped(std::string &out, const std::string &utf8, HtmlContext context);

}  // namespace mlgtool

#endif
