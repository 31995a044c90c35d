// mlgtool: makes, inspects, checks and translates MLG files.
//
// This file only wires the command line to the commands (commands/*.h): each
// command has its options, filled here by CLI11, and a run function that
// gives the exit status. Exit status: 0 success; 1 warnings only (check), a
// text not found (get), or output written with losses (dump); 2 errors,
// including bad arguments.
#include <CLI/CLI.hpp>

#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "commands/build.h"
#include "commands/check.h"
#include "commands/doctor.h"
#include "commands/dump.h"
#include "commands/get.h"
#include "commands/po_export.h"
#include "commands/po_import.h"
#include "commands/pseudo.h"
#include "commands/stats.h"
#include "commands/track.h"
#include "commands/report.h"
#include "commands/xliff_export.h"
#include "commands/xliff_import.h"
#include "diag.h"
#include "os.h"

#ifndef MLGTOOL_VERSION
#define MLGTOOL_VERSION "0"
#endif

using namespace mlgtool;

namespace {

using Command = std::function<int(Diagnostics &)>;

// Adds subcommand `name`; when the command line names it, `chosen` becomes
// the run of `options` by `run`.
template <typename Options>
CLI::App *AddCommand(CLI::App &app, const char *name, const char *description, Options &options,
                     int (*run)(const Options &, Diagnostics &), Command &chosen) {
    CLI::App *c = app.add_subcommand(name, description);
    c->callback([&options, run, &chosen] { chosen = [&options, run](Diagnostics &d) { return run(options, d); }; });
    return c;
}

void AddIni(CLI::App *c, std::string &ini, const char *what) { c->add_option("--ini", ini, what)->type_name("FILE"); }

struct AllOptions {
    BuildOptions build;
    DumpOptions dump;
    CheckOptions check;
    PoExportOptions poExport;
    PoImportOptions poImport;
    GetOptions get;
    StatsOptions stats;
    PseudoOptions pseudo;
    TrackOptions track;
    XliffExportOptions xliffExport;
    XliffImportOptions xliffImport;
    ReportOptions report;
    DoctorOptions doctor;
};

void Wire(CLI::App &app, AllOptions &o, Command &chosen) {
    CLI::App *build = AddCommand(app, "build", "Make an MLG file from a CSV source (id,aux,<language>...)", o.build,
                                 RunBuild, chosen);
    build->add_option("SOURCE", o.build.source, "CSV source, UTF-8, RFC 4180")->required()->type_name("CSV");
    build->add_option("-o,--output", o.build.output, "MLG file to write")->required()->type_name("MLG");
    AddIni(build, o.build.ini, "match the language columns to the NAMEs of this INI file and write its positions");

    CLI::App *dump = AddCommand(app, "dump", "Write an MLG file back as CSV source, or list its bytes", o.dump,
                                RunDump, chosen);
    dump->add_option("FILE", o.dump.file, "MLG file")->required()->type_name("MLG");
    dump->add_option("-o,--output", o.dump.output, "output file (default: standard output)")->type_name("FILE");
    dump->add_option("--lang", o.dump.position, "only this language position")->type_name("POSITION")
        ->check(CLI::Range(0, 65535));
    dump->add_option("--format", o.dump.format, "csv (default) or listing (header, offsets, records)")
        ->check(CLI::IsMember({"csv", "listing"}));
    AddIni(dump, o.dump.ini, "name the language columns after this INI file");

    CLI::App *check = AddCommand(app, "check", "Find every fault the loader would meet, and translation slips",
                                 o.check, RunCheck, chosen);
    check->add_option("FILE", o.check.file, "MLG file or CSV source (also reports stale translations)")->required()
        ->type_name("FILE");
    AddIni(check, o.check.ini, "also check against this INI file's languages and code pages");
    check->add_option("--format", o.check.format, "text (default) or json")->check(CLI::IsMember({"text", "json"}));
    check->add_option("--code", o.check.codes, "show only warnings of these codes (errors are always shown)")
        ->type_name("CODE")->delimiter(',');
    check->add_option("--skip", o.check.skip, "show no warnings of these codes")->type_name("CODE")->delimiter(',');
    check->add_option("--lang", o.check.positions, "show only warnings of these language positions")
        ->type_name("POSITION")->delimiter(',')->check(CLI::Range(0, 65535));

    CLI::App *poExport = AddCommand(app, "po-export", "Write one language as a gettext PO file", o.poExport,
                                    RunPoExport, chosen);
    poExport->add_option("INPUT", o.poExport.input, "MLG file or CSV source")->required()->type_name("FILE");
    poExport->add_option("--lang", o.poExport.position, "language position to export")->required()
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    poExport->add_option("--reference", o.poExport.reference, "position of the msgid texts (default 0)")
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    poExport->add_option("-o,--output", o.poExport.output, "PO file to write (default: standard output)")
        ->type_name("PO");
    AddIni(poExport, o.poExport.ini, "INI file (column names of a CSV source; the PO header's Language)");

    CLI::App *poImport = AddCommand(app, "po-import", "Put the translations of a PO file into a CSV source or MLG file",
                                    o.poImport, RunPoImport, chosen);
    poImport->add_option("PO", o.poImport.po, "PO file")->required()->type_name("PO");
    poImport->add_option("--into", o.poImport.into, "the CSV source or MLG file to update")->required()
        ->type_name("FILE");
    poImport->add_option("-o,--output", o.poImport.output, "where to write the result (default: the --into file)")
        ->type_name("FILE");
    poImport->add_option("--lang", o.poImport.position, "language position (default: the PO header's X-MLG-Position)")
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    poImport->add_flag("--use-fuzzy", o.poImport.useFuzzy, "take fuzzy entries as finished translations");
    poImport->add_option("--match", o.poImport.match,
                         "number: by the id: references of an mlgtool export; source: by msgctxt (the keys) and "
                         "msgid (the reference texts), for PO files of other projects; auto (default): number "
                         "when the header has X-MLG-Position")
        ->check(CLI::IsMember({"auto", "number", "source"}));
    poImport->add_flag("--verbose", o.poImport.verbose, "name each entry that matches no text");
    AddIni(poImport, o.poImport.ini, "INI file (column names of a CSV source)");

    CLI::App *get = AddCommand(app, "get", "Print one text as UTF-8 (reads the file, writes nothing)", o.get, RunGet,
                               chosen);
    get->add_option("FILE", o.get.file, "MLG file")->required()->type_name("MLG");
    get->add_option("NUMBER", o.get.number, "text number")->required()->check(CLI::Range(0, 65535));
    get->add_option("--lang", o.get.position, "language position (default 0)")->type_name("POSITION")
        ->check(CLI::Range(0, 65535));

    CLI::App *stats = AddCommand(app, "stats", "Texts per language, missing ones and the share translated", o.stats,
                                 RunStats, chosen);
    stats->add_option("FILE", o.stats.input, "MLG file or CSV source")->required()->type_name("FILE");
    AddIni(stats, o.stats.ini, "name the languages after this INI file");

    CLI::App *pseudo = AddCommand(app, "pseudo", "Add a pseudo-translated language column to a CSV source", o.pseudo,
                                  RunPseudo, chosen);
    pseudo->add_option("SOURCE", o.pseudo.source, "CSV source")->required()->type_name("CSV");
    pseudo->add_option("-o,--output", o.pseudo.output, "CSV file to write")->required()->type_name("CSV");
    pseudo->add_option("--name", o.pseudo.name,
                       "header of the new column (default Pseudo; an existing one is replaced)");
    AddIni(pseudo, o.pseudo.ini, "INI file (column names of the source)");

    CLI::App *track = AddCommand(app, "track", "Record in a CSV source which reference text each translation was "
                                 "made from", o.track, RunTrack, chosen);
    track->add_option("SOURCE", o.track.source, "CSV source")->required()->type_name("CSV");
    track->add_option("-o,--output", o.track.output, "CSV file to write (default: the source)")->type_name("CSV");
    track->add_option("--lang", o.track.positions, "only these language positions (default: all translations)")
        ->type_name("POSITION")->delimiter(',')->check(CLI::Range(1, 65535));
    track->add_option("--accept", o.track.accept,
                      "text numbers whose translations are current again (the reference change needs none new)")
        ->type_name("NUMBER")->delimiter(',')->check(CLI::Range(0, 65535));
    AddIni(track, o.track.ini, "INI file (column names of the source)");

    CLI::App *xliffExport = AddCommand(app, "xliff-export", "Write one language pair as an XLIFF file for CAT tools",
                                       o.xliffExport, RunXliffExport, chosen);
    xliffExport->add_option("INPUT", o.xliffExport.input, "MLG file or CSV source")->required()->type_name("FILE");
    xliffExport->add_option("--lang", o.xliffExport.position, "language position to export")->required()
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    xliffExport->add_option("--reference", o.xliffExport.reference, "position of the source texts (default 0)")
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    xliffExport->add_option("--version", o.xliffExport.version, "XLIFF version: 2.0 (default) or 1.2")
        ->check(CLI::IsMember({"2.0", "1.2"}));
    xliffExport->add_option("-o,--output", o.xliffExport.output, "XLIFF file to write (default: standard output)")
        ->type_name("XLIFF");
    AddIni(xliffExport, o.xliffExport.ini, "INI file (column names of a CSV source; the language tags)");

    CLI::App *xliffImport = AddCommand(app, "xliff-import",
                                       "Put the translations of an XLIFF file into a CSV source or MLG file",
                                       o.xliffImport, RunXliffImport, chosen);
    xliffImport->add_option("XLIFF", o.xliffImport.xliff, "XLIFF 2.0 or 1.2 file")->required()->type_name("XLIFF");
    xliffImport->add_option("--into", o.xliffImport.into, "the CSV source or MLG file to update")->required()
        ->type_name("FILE");
    xliffImport->add_option("-o,--output", o.xliffImport.output, "where to write the result (default: the --into file)")
        ->type_name("FILE");
    xliffImport->add_option("--lang", o.xliffImport.position,
                            "language position (default: the file's X-MLG-Position note)")
        ->type_name("POSITION")->check(CLI::Range(0, 65535));
    xliffImport->add_flag("--use-fuzzy", o.xliffImport.useFuzzy,
                          "take units that need review (initial, needs-review-...) as finished translations");
    xliffImport->add_flag("--verbose", o.xliffImport.verbose, "name each unit that matches no text");
    AddIni(xliffImport, o.xliffImport.ini, "INI file (column names of a CSV source)");

    CLI::App *report = AddCommand(app, "report", "Write a self-contained HTML report of a catalog: progress per "
                                  "language, the check findings, every text side by side", o.report, RunReport, chosen);
    report->add_option("INPUT", o.report.input, "MLG file or CSV source")->required()->type_name("FILE");
    report->add_option("-o,--output", o.report.output, "HTML file to write")->required()->type_name("HTML");
    AddIni(report, o.report.ini, "INI file: language names and code pages (characters lost in each)");

    CLI::App *doctor = AddCommand(app, "doctor", "Show what a copy of the library reads: its INI file, the language "
                                  "list, the active language, the MLG file's block (for a host that gets 0)",
                                  o.doctor, RunDoctor, chosen);
    doctor->add_option("--library", o.doctor.library, "the copy of the library the host loads "
                       "(libqvrlangw.so.1, QVRlangW.dll)")->required()->type_name("PATH");
    doctor->add_option("--mlg", o.doctor.mlg, "the MLG file the host names in SetMLGFile")->type_name("FILE");
}

int Run(int argc, char **argv, Diagnostics &diagnostics) {
    CLI::App app{"mlgtool: make, inspect, check and translate the MLG string files of QVRlangW.\n"
                 "Exit status: 0 success, 1 warnings (check), text not found (get) or lossy output (dump),\n"
                 "2 errors.",
                 "mlgtool"};
    app.set_version_flag("--version", std::string("mlgtool ") + MLGTOOL_VERSION);
    app.require_subcommand(1, 1);
    app.fallthrough(false);
    // Options are "-x" and "--name" on every system; CLI11 would also take
    // "/name" on Windows, and so an absolute path for an option.
    app.allow_windows_style_options(false);
    AllOptions options;
    Command chosen;
    Wire(app, options, chosen);
    // Help and version go out as every other output does (os.h).
    auto print = [&app](const CLI::ParseError &e) {
        std::ostringstream out, err;
        const int status = app.exit(e, out, err);
        WriteStandard(StandardStream::Output, out.str());
        WriteStandard(StandardStream::Error, err.str());
        return status;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return print(e);
    } catch (const CLI::CallForAllHelp &e) {
        return print(e);
    } catch (const CLI::CallForVersion &e) {
        return print(e);
    } catch (const CLI::ParseError &e) {
        diagnostics.Error("", 0, std::string(e.what()) + "\nRun \"mlgtool --help\" or \"mlgtool COMMAND --help\".");
        return 2;
    }
    if (!chosen) return 2;
    try {
        return chosen(diagnostics);
    } catch (const ToolError &e) {
        diagnostics.Error(e);
    } catch (const std::bad_alloc &) {
        diagnostics.Error("", 0, "out of memory");
    } catch (const std::exception &e) {
        diagnostics.Error("", 0, e.what());
    }
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    Diagnostics diagnostics;
    try {
        std::vector<std::string> args = StartProgram(argc, argv);
        std::vector<char *> pointers;
        for (std::string &a : args) pointers.push_back(&a[0]);
        pointers.push_back(nullptr);
        return Run(static_cast<int>(args.size()), pointers.data(), diagnostics);
    } catch (...) {
        WriteStandard(StandardStream::Error, "mlgtool: error: unexpected failure\n");
    }
    return 2;
}
