// mlgtool: makes, inspects, checks and translates MLG files.
//
// Exit status: 0 success; 1 warnings only (check), a text not found (get),
// or output written with losses (dump); 2 errors, including bad arguments.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "check.h"
#include "diag.h"
#include "fileio.h"
#include "ini_file.h"
#include "listing.h"
#include "mlg_reader.h"
#include "mlg_text.h"
#include "os.h"
#include "po_io.h"
#include "pseudo.h"
#include "text_table.h"

#ifndef MLGTOOL_VERSION
#define MLGTOOL_VERSION "0"
#endif

using namespace mlgtool;

namespace {

struct Options {
    std::string input, output, ini, po, into, format, name;
    long lang = -1;
    long reference = 0;
    unsigned long number = 0;
    bool useFuzzy = false;
};

std::optional<IniConfig> LoadIni(const std::string &path) {
    if (path.empty()) return std::nullopt;
    return ReadIniConfig(path);
}

const IniConfig *Ptr(const std::optional<IniConfig> &ini) { return ini ? &*ini : nullptr; }

std::string BaseName(const std::string &path) {
    std::string base = path.substr(FileNameStart(path));
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

int Build(const Options &o) {
    std::optional<IniConfig> ini = LoadIni(o.ini);
    TextTable table = ReadCsvSource(ReadWholeFile(o.input), o.input, Ptr(ini));
    WriteTableFile(table, o.output, true);
    return 0;
}

int Dump(const Options &o) {
    std::optional<IniConfig> ini = LoadIni(o.ini);
    mlgw::MlgImage image = ReadMlgImage(o.input);
    if (o.lang >= 0 && (!image.hasBound || static_cast<unsigned long>(o.lang) > image.bound))
        throw ToolError(o.input, 0, "no language position " + std::to_string(o.lang) + " (the language bound is " +
                                        (image.hasBound ? std::to_string(image.bound) : std::string("missing")) + ")");
    if (o.format == "listing") {
        WriteFileAtomically(o.output, FormatListing(image, o.input, o.lang));
        return 0;
    }
    const size_t before = WarningCount();
    TextTable table = TableFromMlg(image, o.input, Ptr(ini));
    if (o.lang >= 0) {
        TableLanguage only = std::move(table.languages[o.lang]);
        if (only.name == std::to_string(o.lang) || !ini) only.name = std::to_string(o.lang);
        table.languages.assign(1, std::move(only));
    }
    std::string csv = WriteCsvSource(table);
    WriteFileAtomically(o.output, csv);
    return WarningCount() > before ? 1 : 0;
}

int Check(const Options &o) {
    std::optional<IniConfig> ini = LoadIni(o.ini);
    mlgw::MlgImage image = ReadMlgImage(o.input);
    CheckReport report = CheckMlg(image, Ptr(ini));
    std::string out = o.format == "json" ? FormatCheckJson(report, o.input, image.size)
                                         : FormatCheckText(report, o.input);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return report.ExitStatus();
}

int PoExport(const Options &o) {
    std::optional<IniConfig> ini = LoadIni(o.ini);
    TextTable table = ReadTableFile(o.input, Ptr(ini));
    PoExportOptions e;
    e.position = static_cast<size_t>(o.lang);
    e.reference = static_cast<size_t>(o.reference);
    e.project = BaseName(o.input);
    ExportPo(table, e, Ptr(ini), o.output);
    return 0;
}

int PoImport(const Options &o) {
    std::optional<IniConfig> ini = LoadIni(o.ini);
    bool isMlg = false;
    TextTable table = ReadTableFile(o.into, Ptr(ini), &isMlg);
    PoImportOptions i;
    i.position = o.lang;
    i.useFuzzy = o.useFuzzy;
    ImportPo(o.po, i, table);
    WriteTableFile(table, o.output.empty() ? o.into : o.output, isMlg);
    return 0;
}

int Get(const Options &o) {
    mlgw::MlgImage image = ReadMlgImage(o.input);
    const long p = o.lang < 0 ? 0 : o.lang;
    if (o.number > 65535) throw ToolError("text number " + std::to_string(o.number) + " is not from 0 to 65535");
    for (const mlgw::MlgFault &f : image.faults)
        if (f.position < 0 || f.position == p)
            throw ToolError(o.input, 0, "offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]");
    if (!image.hasBound || static_cast<unsigned long>(p) > image.bound)
        throw ToolError(o.input, 0, "position " + std::to_string(p) + " is above the language bound " +
                                        std::to_string(image.bound));
    const mlgw::MlgReadRecord *found = nullptr;
    size_t count = 0;
    for (const mlgw::MlgReadRecord &r : image.blocks[p].records)
        if (r.number == o.number && count++ == 0) found = &r;
    if (!found) {
        std::fprintf(stderr, "%s: no text %lu in position %ld\n", o.input.c_str(), o.number, p);
        return 1;
    }
    if (count > 1)
        Warn(o.input, 0, "text " + std::to_string(o.number) + " appears " + std::to_string(count) +
                             " times in position " + std::to_string(p) + "; the first is printed");
    size_t replaced = 0;
    std::string text = mlgw::Utf16ToUtf8(found->text, &replaced) + "\n";
    if (replaced) Warn(o.input, 0, "unpaired surrogates printed as U+FFFD");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int Stats(const Options &o) {
    std::optional<IniConfig> ini = LoadIni(o.ini);
    TextTable table = ReadTableFile(o.input, Ptr(ini));
    std::string out;
    if (table.languages.empty()) throw ToolError(o.input, 0, "no language");
    const auto &ref = table.languages[0].texts;
    for (size_t p = 0; p < table.languages.size(); ++p) {
        const TableLanguage &l = table.languages[p];
        std::string name = ini && p < ini->languages.size() ? ini->languages[p].name : l.name;
        out += "position " + std::to_string(p) + (name != std::to_string(p) ? " (" + name + ")" : "") + ": " +
               std::to_string(l.texts.size()) + (l.texts.size() == 1 ? " text" : " texts");
        if (p == 0) {
            out += ", reference\n";
            continue;
        }
        size_t present = 0, extra = 0;
        for (const auto &t : ref) present += l.texts.count(t.first);
        for (const auto &t : l.texts) extra += ref.count(t.first) ? 0 : 1;
        char share[32];
        std::snprintf(share, sizeof share, "%.1f%%", ref.empty() ? 100.0 : 100.0 * present / ref.size());
        out += ", " + std::to_string(ref.size() - present) + " missing, " + share + " translated";
        if (extra) out += ", " + std::to_string(extra) + " not in the reference";
        out += "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int Pseudo(const Options &o) {
    std::optional<IniConfig> ini = LoadIni(o.ini);
    TextTable table = ReadCsvSource(ReadWholeFile(o.input), o.input, Ptr(ini));
    if (table.languages.empty()) throw ToolError(o.input, 0, "no language column to start from");
    size_t target = table.languages.size();
    for (size_t p = 1; p < table.languages.size(); ++p)
        if (table.languages[p].name == o.name) target = p;
    if (target == table.languages.size()) table.languages.push_back(TableLanguage{o.name, {}});
    TableLanguage &pseudo = table.languages[target];
    pseudo.texts.clear();
    for (const auto &t : table.languages[0].texts) {
        TableText p = t.second;
        p.text = PseudoText(t.second.text);
        if (p.text.size() > mlgw::kMaxTextUnits)
            throw ToolError(o.input, t.second.line, "the pseudo-translation of text " + std::to_string(t.first) +
                                                        " would exceed 65535 code units");
        pseudo.texts.emplace(t.first, std::move(p));
    }
    WriteFileAtomically(o.output, WriteCsvSource(table));
    return 0;
}

void AddIni(CLI::App *c, Options &o, const char *what) {
    c->add_option("--ini", o.ini, what)->type_name("FILE");
}

int Run(int argc, char **argv) {
    Options o;
    CLI::App app{"mlgtool: make, inspect, check and translate the MLG string files of QVRlangW.\n"
                 "Exit status: 0 success, 1 warnings (check), text not found (get) or lossy output (dump),\n"
                 "2 errors.",
                 "mlgtool"};
    app.set_version_flag("--version", std::string("mlgtool ") + MLGTOOL_VERSION);
    app.require_subcommand(1, 1);
    // Options are "-x" and "--name" everywhere; CLI11 would take "/name" on
    // Windows too, and an absolute path for an option.
    app.allow_windows_style_options(false);
    app.fallthrough(false);

    CLI::App *build = app.add_subcommand("build", "Make an MLG file from a CSV source (id,aux,<language>...)");
    build->add_option("SOURCE", o.input, "CSV source, UTF-8, RFC 4180")->required()->type_name("CSV");
    build->add_option("-o,--output", o.output, "MLG file to write")->required()->type_name("MLG");
    AddIni(build, o, "match the language columns to the NAMEs of this INI file and write its positions");

    CLI::App *dump = app.add_subcommand("dump", "Write an MLG file back as CSV source, or list its bytes");
    dump->add_option("FILE", o.input, "MLG file")->required()->type_name("MLG");
    dump->add_option("-o,--output", o.output, "output file (default: standard output)")->type_name("FILE");
    dump->add_option("--lang", o.lang, "only this language position")->type_name("POSITION")->check(CLI::Range(0, 65535));
    dump->add_option("--format", o.format, "csv (default) or listing (header, offsets, records)")
        ->check(CLI::IsMember({"csv", "listing"}));
    AddIni(dump, o, "name the language columns after this INI file");

    CLI::App *check = app.add_subcommand("check", "Find every fault the loader would meet, and translation slips");
    check->add_option("FILE", o.input, "MLG file")->required()->type_name("MLG");
    AddIni(check, o, "also check against this INI file's languages and code pages");
    check->add_option("--format", o.format, "text (default) or json")->check(CLI::IsMember({"text", "json"}));

    CLI::App *poExport = app.add_subcommand("po-export", "Write one language as a gettext PO file");
    poExport->add_option("INPUT", o.input, "MLG file or CSV source")->required()->type_name("FILE");
    poExport->add_option("--lang", o.lang, "language position to export")->required()->type_name("POSITION")
        ->check(CLI::Range(0, 65535));
    poExport->add_option("--reference", o.reference, "position of the msgid texts (default 0)")
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    poExport->add_option("-o,--output", o.output, "PO file to write (default: standard output)")->type_name("PO");
    AddIni(poExport, o, "INI file (column names of a CSV source; the PO header's Language)");

    CLI::App *poImport = app.add_subcommand("po-import", "Put the translations of a PO file into a CSV source or MLG file");
    poImport->add_option("PO", o.po, "PO file")->required()->type_name("PO");
    poImport->add_option("--into", o.into, "the CSV source or MLG file to update")->required()->type_name("FILE");
    poImport->add_option("-o,--output", o.output, "where to write the result (default: the --into file)")
        ->type_name("FILE");
    poImport->add_option("--lang", o.lang, "language position (default: the PO header's X-MLG-Position)")
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    poImport->add_flag("--use-fuzzy", o.useFuzzy, "take fuzzy entries too");
    AddIni(poImport, o, "INI file (column names of a CSV source)");

    CLI::App *get = app.add_subcommand("get", "Print one text as UTF-8 (reads the file, writes nothing)");
    get->add_option("FILE", o.input, "MLG file")->required()->type_name("MLG");
    get->add_option("NUMBER", o.number, "text number")->required()->check(CLI::Range(0, 65535));
    get->add_option("--lang", o.lang, "language position (default 0)")->type_name("POSITION")
        ->check(CLI::Range(0, 65535));

    CLI::App *stats = app.add_subcommand("stats", "Texts per language, missing ones and the share translated");
    stats->add_option("FILE", o.input, "MLG file or CSV source")->required()->type_name("FILE");
    AddIni(stats, o, "name the languages after this INI file");

    CLI::App *pseudo = app.add_subcommand("pseudo", "Add a pseudo-translated language column to a CSV source");
    pseudo->add_option("SOURCE", o.input, "CSV source")->required()->type_name("CSV");
    pseudo->add_option("-o,--output", o.output, "CSV file to write")->required()->type_name("CSV");
    o.name = "Pseudo";
    pseudo->add_option("--name", o.name, "header of the new column (default Pseudo; an existing one is replaced)");
    AddIni(pseudo, o, "INI file (column names of the source)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        std::fprintf(stderr, "mlgtool: error: %s\nRun \"mlgtool --help\" or \"mlgtool COMMAND --help\".\n", e.what());
        return 2;
    }
    if (o.output.empty() && (dump->parsed() || poExport->parsed())) o.output = "-";
    if (dump->parsed()) return Dump(o);
    if (build->parsed()) return Build(o);
    if (check->parsed()) return Check(o);
    if (poExport->parsed()) return PoExport(o);
    if (poImport->parsed()) return PoImport(o);
    if (get->parsed()) return Get(o);
    if (stats->parsed()) return Stats(o);
    if (pseudo->parsed()) return Pseudo(o);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    try {
        std::vector<std::string> args = StartProgram(argc, argv);
        std::vector<char *> pointers;
        for (std::string &a : args) pointers.push_back(&a[0]);
        pointers.push_back(nullptr);
        return Run(static_cast<int>(args.size()), pointers.data());
    } catch (const ToolError &e) {
        std::string where = Where(e.file, e.line);
        std::fprintf(stderr, "%s%s\n", where.empty() ? "mlgtool: error: " : (where + "error: ").c_str(), e.what());
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "mlgtool: error: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mlgtool: error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "mlgtool: error: unexpected failure\n");
    }
    return 2;
}
