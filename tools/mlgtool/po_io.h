// One language of a string table as a gettext PO file, through libgettextpo.
//
// Export: one entry per text of the reference language, in number order:
//   #. the note of the text (the source's "note" column)
//   #: id:NUMBER
//   #, fuzzy                  a stale translation (translation_state.h)
//   #, c-format               by the text's format (placeholders.h); no-c-format
//                             for a text with a '%' that is no printf string
//   #| msgid "..."            stale: the reference text it was made from
//   msgctxt "KEY"             the text's key; a text without a key gets the
//                             number when its reference text is empty or not
//                             unique, none otherwise
//   msgid "reference text"
//   msgstr "translation"      empty when there is none
// so that `msgmerge --compendium` can fill texts from the PO files of other
// projects, which match by msgctxt and msgid. The header names the language
// ("Language" from the INI file's ID when it is a known one) and records the
// position in "X-MLG-Position" and the reference in "X-MLG-Reference".
//
// Import: the units of exchange.h, numbered by their "id:" reference (or a
// msgctxt that is a number, as older exports wrote it) when the file is an
// mlgtool export, matched by msgctxt and msgid otherwise.
#ifndef MLGTOOL_PO_IO_H
#define MLGTOOL_PO_IO_H

#include <gettext-po.h>
#include <string>

#include "diag.h"
#include "exchange.h"
#include "ini_file.h"
#include "text_table.h"

namespace mlgtool {

// A libgettextpo file that frees itself.
class PoFile {
  public:
    explicit PoFile(po_file_t file = nullptr) : file_(file) {}
    ~PoFile();
    PoFile(PoFile &&other) noexcept : file_(other.file_) { other.file_ = nullptr; }
    PoFile &operator=(PoFile &&other) noexcept;
    PoFile(const PoFile &) = delete;
    PoFile &operator=(const PoFile &) = delete;
    po_file_t get() const { return file_; }

  private:
    po_file_t file_;
};

// libgettextpo's read of `path` and its write of `file` to `path`. The
// warnings it reports go to `diagnostics`; the errors it reports, fatal ones
// included, come back as one ToolError naming the place of the first (the
// others follow in its message). A fatal report ends libgettextpo's call
// there and then, as its handler contract asks, but not the program.
PoFile ReadPoFile(const std::string &path, Diagnostics &diagnostics);
void WritePoFile(const PoFile &file, const std::string &path, Diagnostics &diagnostics);

struct ExportPoSettings {
    size_t position = 0;
    size_t reference = 0;
    std::string project;  // Project-Id-Version
};

// Writes the PO file to `path` (atomically; "-" is standard output).
// Warnings (texts left out) go to `diagnostics`.
void ExportPo(const TextTable &table, const ExportPoSettings &settings, const IniConfig *ini, const std::string &path,
              Diagnostics &diagnostics);

struct ImportPoSettings {
    long position = -1;           // -1: from the PO header's X-MLG-Position
    bool useFuzzy = false;        // take fuzzy entries as finished
    // "number": entries are numbered by their id: reference; "source":
    // matched by msgctxt and msgid; "auto": number for an mlgtool export
    // (the header has X-MLG-Position), source otherwise.
    std::string match = "auto";
    bool keepStates = true;       // the table is a CSV source (exchange.h)
    bool verbose = false;         // a note for each entry that matches no text
};

struct PoImportResult {
    size_t position = 0;  // the position filled
    ImportReport report;
};

// Reads `poPath` and puts its translations into `table` (exchange.h gives
// the rules); the summary goes to `diagnostics` as a note. ToolError for PO
// syntax errors (with the line), a charset other than UTF-8, a file of
// another catalog, a number twice, and entries the table cannot take.
PoImportResult ImportPo(const std::string &poPath, const ImportPoSettings &settings, TextTable &table,
                        Diagnostics &diagnostics);

// The line on which each entry of a PO text starts (its msgctxt, else its
// msgid), in file order, the header and obsolete entries included.
std::vector<size_t> PoEntryLines(const std::string &poText);

// A POSIX locale name for a Windows language ID ("de_DE" for 1031), or "".
std::string LocaleForLanguageId(int32_t id);

}  // namespace mlgtool

#endif
