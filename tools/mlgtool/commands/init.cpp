/*
 * Builds a whole TextTable in memory from the entries of a gettext template and writes it as a new
 * CSV source in one step at the end. The INI file gives the columns, so it is read first; then the
 * output path is tested, the template is read, and the entries take their numbers one after the
 * other. A ToolError thrown before that last step leaves the output path untouched. WireInit binds
 * the options that RunInit then gets.
 */
#include "commands/init.h"

#include <cstdio>

#include "fileio.h"
#include "ini_file.h"
#include "mlg_text.h"
#include "os.h"
#include "plural_texts.h"
#include "po_io.h"
#include "text_table.h"

namespace mlgtool {

namespace {

// fopen takes UTF-8 names on both systems (os_win32.cpp wraps it).
bool Exists(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

int RunInit(const InitOptions &o, Diagnostics &diagnostics) {
    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    if (!ini || ini->languages.empty()) throw ToolError(o.ini, 0, "the INI file lists no language");
    // A source holds a project's translations: never made over an old one.
    if (o.source != "-" && Exists(o.source))
        throw ToolError(o.source, 0, "exists already; init makes a new source (nothing was written)");
    const std::vector<TemplateEntry> entries = ReadPoTemplate(o.from, diagnostics);

    // The rows a plural text has: one and other, and every category some
    // language of the catalog uses.
    qvr::PluralCategorySet slots = qvr::PluralBit(qvr::PluralCategory::one) | qvr::PluralBit(qvr::PluralCategory::other);
    // Position p of the INI file is column p of the table, here and where the columns get their
    // names.
    for (size_t p = 0; p < ini->languages.size(); ++p) slots |= CategoriesOfPosition(&*ini, p);

    TextTable table;
    table.file = o.source;
    table.languages.resize(ini->languages.size());
    for (size_t p = 0; p < ini->languages.size(); ++p) table.languages[p].name = ini->languages[p].name;
    // Wider than uint16_t, so that the range test below sees a number beyond 65535 and not one
    // that has wrapped round to 0.
    unsigned long next = static_cast<unsigned long>(o.first);
    auto text = [&](const std::string &utf8, const TemplateEntry &e) {
        std::u16string t;
        size_t bad = 0;
        if (!mlgw::Utf8ToUtf16(utf8, t, &bad))
            throw ToolError(o.from, e.line, "invalid UTF-8 at byte " + std::to_string(bad));
        if (t.size() > mlgw::kMaxTextUnits)
            throw ToolError(o.from, e.line, "a text of " + std::to_string(t.size()) + " UTF-16 code units (at most " +
                                                std::to_string(mlgw::kMaxTextUnits) + ")");
        TableText out;
        out.text = std::move(t);
        return out;
    };
    for (const TemplateEntry &e : entries) {
        // A plural entry takes its whole block of six numbers even where some categories get no
        // row, so a form is found at a fixed distance from the first number. With next at 65530
        // the last number is 65535 and fits; at 65531 it would be 65536 and the entry is refused.
        const unsigned long count = e.idPlural ? qvr::kPluralCategoryCount : 1;
        if (next + count - 1 > 65535)
            throw ToolError(o.from, e.line, "this entry would need text number " + std::to_string(next + count - 1) +
                                                ", beyond 65535 (nothing was written)");
        const uint16_t n = static_cast<uint16_t>(next);
        TextInfo &info = table.info[n];
        info.line = e.line;
        if (e.context) info.context = e.context, table.hasContexts = true;
        if (!e.note.empty()) info.note = e.note, table.hasNotes = true;
        if (e.format) info.format = e.format, table.hasFormats = true;
        table.languages[0].texts.Set(n, text(e.id, e));
        if (e.idPlural) {
            table.hasPlurals = true;
            for (unsigned slot = 0; slot < qvr::kPluralCategoryCount; ++slot) {
                const qvr::PluralCategory c = static_cast<qvr::PluralCategory>(slot);
                if (!(slots & qvr::PluralBit(c))) continue;
                // For slot 0 this is the same record as `info` above, so the singular's row is
                // marked as a plural form too.
                TextInfo &form = table.info[static_cast<uint16_t>(n + slot)];
                form.plural = c;
                if (e.format) form.format = e.format;
            }
            table.languages[0].texts.Set(static_cast<uint16_t>(n + 1), text(*e.idPlural, e));
        }
        // From 0 on, a plain entry takes 0, a plural one after it 1 to 6, and the next entry
        // starts at 7.
        next += count;
    }
    WriteCsvFile(table, o.source, diagnostics);
    diagnostics.Note(o.source, 0, std::to_string(entries.size()) + (entries.size() == 1 ? " text" : " texts") +
                                      " from " + o.from + ", numbers " + std::to_string(o.first) + " to " +
                                      std::to_string(entries.empty() ? o.first : static_cast<long>(next) - 1) +
                                      "; next: mlgtool po-import each language's PO file --into " + o.source);
    return 0;
}

void WireInit(CommandLine &line) {
    InitOptions &o = line.Command("init", "Make a new CSV source from a gettext template (POT) or PO file", RunInit);
    line.Option("SOURCE", o.source, "CSV source to make (it must not exist)").Required().Type("CSV");
    line.Option("--from", o.from, "the template: a POT file, or a PO file whose msgids are taken")
        .Required()
        .Type("POT");
    line.Ini(o.ini, "the catalog's languages: a column each, the first for the template's English");
    line.Option("--first", o.first, "the first text number (default 0)").Range(0, 65535).Type("N");
}

}  // namespace mlgtool
