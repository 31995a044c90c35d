// One language of a string table as an XLIFF file (2.0, or 1.2 for the
// tools that still need it), for translation agencies and their CAT tools;
// read and written through libxml2 (xml_doc.h).
//
// Export: one file element for the language pair (reference -> language),
// one unit per text of the reference, in number order:
//  - the unit id is the text number; the source's key is the unit's name
//    (resname in 1.2) and, with the translator's note and the context, a
//    note of the unit (2.0 category / 1.2 from: "key", "description",
//    "context");
//  - placeholders of the text's format (placeholders.h) are inline codes, so
//    that a CAT tool protects them: 2.0 <ph id dataRef equiv disp/> with the
//    placeholder in the unit's originalData; 1.2 <x id equiv-text/>;
//  - the state: 2.0 segment state "translated", or "initial" for a stale
//    translation and for a text without one (no target then); 1.2 target
//    state "translated" (its unit approved="yes", which 1.2 tools need to
//    count it as done) or "needs-review-translation". A stale translation
//    also gets a note "previous-source" with the reference text it was made
//    from, where that is known;
//  - characters XML cannot carry (controls other than tab, LF, CR; U+FFFE,
//    U+FFFF) are 2.0 <cp hex/>; 1.2 has no such element, so texts holding
//    them are left out, with a warning. Texts with an unpaired surrogate are
//    left out of both;
//  - whitespace is preserved (xml:space="preserve"), 2.0 units are not to be
//    resegmented (canResegment="no").
// The file's own notes "X-MLG-Position" and "X-MLG-Reference" (2.0: notes of
// the file; 1.2: notes of the header) say where the texts belong.
//
// Import: the units of exchange.h. A unit whose id is a text number names
// its text; any other is matched by its name (as a key) and source text.
// Inline codes come back as the text they stand for: 2.0 ph/sc/ec by their
// dataRef into originalData (pc by dataRefStart/End), 1.2 x/bx/ex by the
// source's code of the same id (else equiv-text), 1.2 ph/bpt/ept/it by their
// content; cp as its character; mrk/g/pc contents are taken, sm/em skipped.
// Segments of a unit are joined in order. States: 2.0 "initial" (also a
// segment without state: it is the default) is fuzzy, the others finished;
// 1.2 "translated", "signed-off", "final" and no state are finished, the
// other states fuzzy, and a unit approved="yes" is finished whatever its
// state.
#ifndef MLGTOOL_XLIFF_IO_H
#define MLGTOOL_XLIFF_IO_H

#include <optional>
#include <string>
#include <vector>

#include "diag.h"
#include "exchange.h"
#include "ini_file.h"
#include "text_table.h"

namespace mlgtool {

enum class XliffVersion { V1_2, V2_0 };

struct ExportXliffSettings {
    size_t position = 0;
    size_t reference = 0;
    XliffVersion version = XliffVersion::V2_0;
    std::string original;  // the catalog's file name, for the file element
};

// Writes the XLIFF file to `path` (atomically; "-" is standard output).
// Warnings (texts left out) go to `diagnostics`.
void ExportXliff(const TextTable &table, const ExportXliffSettings &settings, const IniConfig *ini,
                 const std::string &path, Diagnostics &diagnostics);

struct ImportXliffSettings {
    long position = -1;      // -1: from the file's X-MLG-Position note
    bool useFuzzy = false;   // take fuzzy units as finished
    bool keepStates = true;  // the table is a CSV source (exchange.h)
    bool verbose = false;    // a note for each unit that matches no text
    // The catalog's languages: a plural text takes the forms of its
    // language's categories (without, one and other).
    const IniConfig *ini = nullptr;
};

struct XliffImportResult {
    size_t position = 0;
    ImportReport report;
};

// Reads `path` and puts its translations into `table`; the summary goes to
// `diagnostics` as a note. ToolError for a file that is not well-formed
// (with line and column), not XLIFF 2.0 or 1.2, with more than one file
// element, of another catalog, with a text twice, or with inline codes
// that stand for nothing known.
XliffImportResult ImportXliff(const std::string &path, const ImportXliffSettings &settings, TextTable &table,
                              Diagnostics &diagnostics);

// ImportXliff in its two steps, so that the table can be read after the file
// and its tree is gone: the units and the language they are for (the errors
// of the file itself), then their import.
struct XliffUnits {
    std::string path;
    size_t position = 0;                   // --lang, else the X-MLG-Position note
    std::optional<std::string> reference;  // the X-MLG-Reference note
    std::vector<IncomingUnit> units;
};
XliffUnits ReadXliffUnits(const std::string &path, const ImportXliffSettings &settings);
XliffImportResult ImportXliffUnits(const XliffUnits &units, const ImportXliffSettings &settings, TextTable &table,
                                   Diagnostics &diagnostics);

// The BCP 47 tag of a Windows language ID, the name Windows gives it
// (QVRlangW_plural.h: "de-DE" for 1031, "sr-Latn-RS" for 9242), "und" for an
// ID that names no locale.
std::string LanguageTagForId(int32_t id);

}  // namespace mlgtool

#endif
