// One language of a string table as a gettext PO file, through libgettextpo.
//
// Export: one entry per text of the reference language, in number order:
//   #. the note of the text (the source's "note" column)
//   #: id:NUMBER
//   #, fuzzy                  a stale translation (translation_state.h)
//   #, c-format               by the text's format (placeholders.h); no-c-format
//                             for a text with a '%' that is no printf string
//   #| msgid "..."            stale: the reference text it was made from
//   msgctxt "CONTEXT"         the text's context, else its key; the number
//                             where that and the reference text are those of
//                             another entry too, or both are empty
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
#include <optional>
#include <string>
#include <vector>

#include "diag.h"
#include "exchange.h"
#include "ini_file.h"
#include "placeholders.h"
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
    // The catalog's languages: the position of the header's Language when
    // there is no --lang, and a check of --lang against it. nullptr: none.
    const IniConfig *ini = nullptr;
    // Take a file that looks like another catalog's or another language's.
    bool force = false;
};

struct PoImportResult {
    size_t position = 0;  // the position filled
    ImportReport report;
};

// Reads `poPath` and puts its translations into `table` (exchange.h gives
// the rules); the summary goes to `diagnostics` as a note. The language is
// the settings' position, else the header's X-MLG-Position, else the
// position whose ID is of the header's Language (with an INI file). Unless
// forced, a file is refused whose Language is another than that of the
// position asked for, and one of another project (its Project-Id-Version
// names another than the catalog's file) of which fewer than a quarter of
// the entries match a text. ToolError for those, for PO syntax errors (with
// the line), a zero byte, CR-only line ends, a charset other than UTF-8, a
// number twice, and entries the table cannot take. Entries with a format
// flag (c-format, python-format, python-brace-format, qt-format) give a
// text the source declares no format for that format, when the file is not
// an mlgtool export.
PoImportResult ImportPo(const std::string &poPath, const ImportPoSettings &settings, TextTable &table,
                        Diagnostics &diagnostics);

// ImportPo in its two steps, so that the table can be read after the PO
// file and libgettextpo's reading of it is gone: the units and what the
// header says (the errors of the file itself), then their import.
struct PoUnits {
    std::string path;
    std::string position, reference, language, project;  // header fields, "" for none
    bool ours = false;                                    // an mlgtool export (X-MLG-Position)
    std::vector<IncomingUnit> units;
    // The header's Plural-Forms ("" for none) and its line in the file.
    std::string pluralForms;
    size_t pluralFormsLine = 0;
};
PoUnits ReadPoUnits(const std::string &poPath, const ImportPoSettings &settings, Diagnostics &diagnostics);
PoImportResult ImportPoUnits(const PoUnits &units, const ImportPoSettings &settings, TextTable &table,
                             Diagnostics &diagnostics);

// One entry of a template (a POT file, or a PO file read as one): what a
// new source takes of it (commands/init.h).
struct TemplateEntry {
    size_t line = 0;
    std::optional<std::string> context;      // msgctxt
    std::string id;                          // msgid
    std::optional<std::string> idPlural;     // msgid_plural
    std::string note;                        // the extracted comments (#.), "" for none
    std::optional<TextFormat> format;        // by the entry's format flag
};

// The entries of the template at `path` in file order, without the header
// and obsolete entries. ToolError naming the file and line for a file
// libgettextpo does not read (a POT that is not well formed), a zero byte,
// CR-only line ends, a charset other than UTF-8.
std::vector<TemplateEntry> ReadPoTemplate(const std::string &path, Diagnostics &diagnostics);

// The line on which each entry of a PO text starts (its msgctxt, else its
// msgid), in file order, the header and obsolete entries included.
std::vector<size_t> PoEntryLines(const std::string &poText);

// gettext's locale name for a Windows language ID, from the name Windows
// gives it (QVRlangW_plural.h): "de_DE" for 1031, "de" for 7, "sr_RS@latin"
// for 9242; "" for an ID that names no locale.
std::string LocaleForLanguageId(int32_t id);

}  // namespace mlgtool

#endif
