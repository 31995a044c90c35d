// mlgtool: makes, inspects, checks and translates MLG files.
//
// This file only lists the commands (commands/*.h) and runs the one the
// command line names: each command wires its own options (command_line.h)
// and has a run function that gives the exit status. Exit status: 0
// success; 1 warnings only (check), a text not found (get), or output
// written with losses (dump); 2 errors, including bad arguments.
#include <CLI/CLI.hpp>

#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "commands/build.h"
#include "commands/check.h"
#include "commands/doctor.h"
#include "commands/dump.h"
#include "commands/get.h"
#include "commands/header.h"
#include "commands/init.h"
#include "commands/po_export.h"
#include "commands/po_import.h"
#include "commands/pseudo.h"
#include "commands/report.h"
#include "commands/scan.h"
#include "commands/stats.h"
#include "commands/track.h"
#include "commands/xliff_export.h"
#include "commands/xliff_import.h"
#include "diag.h"
#include "os.h"

#ifndef MLGTOOL_VERSION
// Used when the build passes no version, so "mlgtool --version" then prints "mlgtool 0".
#define MLGTOOL_VERSION "0"
#endif

using namespace mlgtool;

namespace {

// The commands, in the order --help lists them; each wires its own options.
const Wiring kCommands[] = {
    WireInit,
    WireBuild,
    WireDump,
    WireCheck,
    WirePoExport,
    WirePoImport,
    WireGet,
    WireStats,
    WirePseudo,
    WireTrack,
    WireXliffExport,
    WireXliffImport,
    WireReport,
    WireHeader,
    WireScan,
    WireDoctor,
};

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
    CommandLine line(app);
    for (Wiring wire : kCommands) wire(line);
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
    if (!line.Chosen()) return 2;
    try {
        return line.Chosen()(diagnostics);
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

// Builds an argv from the strings StartProgram returns and leaves the rest to Run. What Run does
// not handle, such as an exception from StartProgram or from reporting a message, still ends with
// a line on standard error and status 2 instead of std::terminate.
int main(int argc, char **argv) {
    Diagnostics diagnostics;
    try {
        std::vector<std::string> args = StartProgram(argc, argv);
        std::vector<char *> pointers;
        // The pointers refer to the characters inside args, so args must not change until Run
        // returns. &a[0] is valid for an empty argument too, where it is the terminating zero.
        for (std::string &a : args) pointers.push_back(&a[0]);
        // By convention argv ends with a null pointer that argc does not count: two arguments give
        // three pointers and an argc of 2.
        pointers.push_back(nullptr);
        return Run(static_cast<int>(args.size()), pointers.data(), diagnostics);
    } catch (...) {
        WriteStandard(StandardStream::Error, "mlgtool: error: unexpected failure\n");
    }
    return 2;
}
