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

#include <string>

#include "ini_file.h"
#include "text_table.h"

namespace mlgtool {

struct PoExportOptions {
    size_t position = 0;
    size_t reference = 0;
    std::string project;  // Project-Id-Version
};

// Writes the PO file to `path` (atomically; "-" is standard output).
void ExportPo(const TextTable &table, const PoExportOptions &options, const IniConfig *ini, const std::string &path);

struct PoImportOptions {
    long position = -1;     // -1: from the PO header's X-MLG-Position
    bool useFuzzy = false;  // take fuzzy entries too
};

// Reads `poPath` and puts its translations into `table`; returns the
// position filled. Untranslated, obsolete and (unless asked) fuzzy entries
// change nothing. ToolError for PO syntax errors (with the line) and for
// entries the table cannot take.
size_t ImportPo(const std::string &poPath, const PoImportOptions &options, TextTable &table);

// A POSIX locale name for a Windows language ID ("de_DE" for 1031), or "".
std::string LocaleForLanguageId(int32_t id);

}  // namespace mlgtool

#endif
