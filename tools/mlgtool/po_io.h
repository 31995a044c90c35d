// One language of a string table as a gettext PO file, through libgettextpo.
//
// Each text number of the reference language is one entry: msgctxt is the
// number in decimal, msgid the reference text, msgstr the translation (empty
// when the language has none). Entries whose reference text holds printf
// placeholders are flagged c-format, so that `msgfmt -c` checks them. The
// header names the language ("Language" from the INI file's ID when it is a
// known one) and records the position in "X-MLG-Position".
#ifndef MLGTOOL_PO_IO_H
#define MLGTOOL_PO_IO_H

#include <gettext-po.h>
#include <string>

#include "diag.h"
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
    long position = -1;     // -1: from the PO header's X-MLG-Position
    bool useFuzzy = false;  // take fuzzy entries too
};

// Reads `poPath` and puts its translations into `table`; returns the
// position filled. Untranslated, obsolete and (unless asked) fuzzy entries
// change nothing. ToolError for PO syntax errors (with the line) and for
// entries the table cannot take.
size_t ImportPo(const std::string &poPath, const ImportPoSettings &settings, TextTable &table, Diagnostics &diagnostics);

// A POSIX locale name for a Windows language ID ("de_DE" for 1031), or "".
std::string LocaleForLanguageId(int32_t id);

}  // namespace mlgtool

#endif
