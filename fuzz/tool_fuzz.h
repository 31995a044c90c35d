// What the targets of mlgtool share (po_import, xliff_import, csv_build,
// check_mlg). Each harnesses a command at the interface the command line
// calls it by (RunPoImport with its options, and so on, or the reader a
// command calls), so that a change of how mlgtool wires its commands leaves
// the targets alone. The files lie in a private directory of /dev/shm
// (tmpfs) when it can be used: the fixture's catalog (tool_fixture.h), the
// input, and the command's output.
//
// Every target checks what the tool promises of any input: the command
// returns or throws ToolError (a message for the user), nothing else; the
// files it reads stay as they were; a failed command leaves no output and
// no temporary file; what a command wrote reads back. LeakSanitizer checks
// that nothing leaks, on the error paths above all.
#ifndef QVR_FUZZ_TOOL_FUZZ_H
#define QVR_FUZZ_TOOL_FUZZ_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "commands/build.h"
#include "diag.h"
#include "fuzz_support.h"
#include "text_table.h"
#include "tool_fixture.h"

namespace qvrfuzz {

struct ToolFiles {
    std::string dir;
    std::string ini;     // the fixture's INI file
    std::string csv;     // the fixture's CSV source
    std::string mlg;     // the MLG file built from it
    std::string input;   // the input of one run
    std::string output;  // what the command writes
    std::string csvBytes, mlgBytes;
    struct stat csvStat {}, mlgStat {};
    bool outputLeft = false;  // the last command succeeded: its output lies there
};

// What a write, a truncation or a rename over a file changes: its inode, its
// size, its times of change. The kernel sets the change time (ctime) of every
// write to the clock, and no call sets it back.
inline bool SameStat(const struct stat &a, const struct stat &b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

inline struct stat StatOf(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) st = {};
    return st;
}

inline std::set<std::string> DirectoryNames(const std::string &dir) {
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(d);
    }
    return names;
}

inline std::string FileOrEmpty(const std::string &path) {
    std::string bytes;
    return ReadBytes(path, bytes) ? bytes : std::string("(none)");
}

// Quiet: the targets judge by results, and a line per input would set the
// pace.
inline mlgtool::Diagnostics QuietDiagnostics() {
    return mlgtool::Diagnostics([](const std::string &) {});
}

inline void RemoveToolFiles(const ToolFiles &f);

// The fixtures made so far, removed when the target exits.
inline std::vector<ToolFiles> &FixturesToRemove() {
    static std::vector<ToolFiles> made;
    return made;
}

// Writes the fixture into a new directory; the MLG file by mlgtool build.
// The directory goes when the process exits.
inline ToolFiles MakeToolFiles(const char *tag) {
    ToolFiles f;
    f.dir = MakeWorkDirectory(tag);
    f.ini = Join(f.dir, "app.ini");
    f.csv = Join(f.dir, "app.csv");
    f.mlg = Join(f.dir, "app.mlg");
    f.input = Join(f.dir, "input");
    f.output = Join(f.dir, "output");
    const std::string ini = ToolFixtureIni(), csv = ToolFixtureCsv();
    FUZZ_CHECK(WriteBytes(f.ini, ini.data(), ini.size()), f.ini);
    FUZZ_CHECK(WriteBytes(f.csv, csv.data(), csv.size()), f.csv);
    mlgtool::BuildOptions build;
    build.source = f.csv;
    build.output = f.mlg;
    build.ini = f.ini;
    mlgtool::Diagnostics quiet = QuietDiagnostics();
    FUZZ_CHECK(mlgtool::RunBuild(build, quiet) == 0, std::string("the fixture does not build"));
    f.csvBytes = FileOrEmpty(f.csv);
    f.mlgBytes = FileOrEmpty(f.mlg);
    // The file system stamps times by a clock that ticks every few
    // milliseconds: a write in the tick of the fixture's own would leave its
    // times as they were. Past that tick, any write shows in them.
    const struct timespec wait = {0, 20 * 1000 * 1000};
    nanosleep(&wait, nullptr);
    f.csvStat = StatOf(f.csv);
    f.mlgStat = StatOf(f.mlg);
    if (FixturesToRemove().empty()) {
        atexit([] {
            for (const ToolFiles &made : FixturesToRemove()) RemoveToolFiles(made);
        });
    }
    FixturesToRemove().push_back(f);
    return f;
}

inline void RemoveToolFiles(const ToolFiles &f) {
    for (const std::string &name : DirectoryNames(f.dir)) RemovePath(Join(f.dir, name.c_str()));
    RemoveDir(f.dir);
}

// Before a command: the input holds `data` (written in place, with no
// buffer of stdio's), and the output of the last command, if it left one,
// is gone.
inline void PrepareRun(ToolFiles &f, const uint8_t *data, size_t size) {
    const int fd = open(f.input.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0, f.input);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        FUZZ_CHECK(n > 0, f.input);
        done += static_cast<size_t>(n);
    }
    FUZZ_CHECK(close(fd) == 0, f.input);
    if (f.outputLeft) RemovePath(f.output);
    f.outputLeft = false;
}

// Runs `command`: true when it returned, false when it threw ToolError
// (whose message goes into `*error`). Anything else it throws is a fault.
template <typename Command>
bool RunTool(Command command, std::string *error) {
    try {
        command();
        return true;
    } catch (const mlgtool::ToolError &e) {
        *error = e.what();
        return false;
    } catch (const std::exception &e) {
        Fail(__FILE__, __LINE__, "the command threw something else than ToolError", e.what());
    }
}

// True when the fixture file `path` holds `bytes`, as it did when made: by
// its stat when that is as it was then (no write since), else by its bytes
// (a command that wrote the same bytes again changed nothing).
inline bool FixtureFileKept(const std::string &path, const std::string &bytes, const struct stat &known) {
    const struct stat now = StatOf(path);
    if (now.st_ino != 0 && SameStat(now, known)) return true;
    // Not taken as the new stat: a write in the same tick as this one would
    // leave it as it is.
    return FileOrEmpty(path) == bytes;
}

// After a command: the fixture's files are as they were, and besides them
// lie the input and, when the command succeeded, its output, nothing else
// (no temporary file).
inline void CheckFilesAfter(ToolFiles &f, bool succeeded, const std::string &error) {
    FUZZ_CHECK(FixtureFileKept(f.csv, f.csvBytes, f.csvStat), "the command changed " + f.csv);
    FUZZ_CHECK(FixtureFileKept(f.mlg, f.mlgBytes, f.mlgStat), "the command changed " + f.mlg);
    static const char *const kNames[] = {"app.ini", "app.csv", "app.mlg", "input", "output"};
    const size_t expected = succeeded ? 5 : 4;
    // The names by one pass over the directory; the list is made only for
    // the message of a fault.
    // The directory stays open: rewinddir reads its entries afresh.
    static DIR *listing = nullptr;
    static std::string listed;
    if (listing == nullptr || listed != f.dir) {
        if (listing != nullptr) closedir(listing);
        listing = opendir(f.dir.c_str());
        listed = f.dir;
    }
    size_t seen = 0;
    bool others = false;
    if (DIR *d = listing) {
        rewinddir(d);
        while (struct dirent *e = readdir(d)) {
            const char *name = e->d_name;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
            const char *const *known = std::find_if(kNames, kNames + expected,
                                                    [name](const char *k) { return strcmp(k, name) == 0; });
            if (known == kNames + expected) others = true;
            else ++seen;
        }
    }
    f.outputLeft = succeeded;
    if (!others && seen == expected) return;
    std::string names;
    for (const std::string &name : DirectoryNames(f.dir)) names += " " + name;
    Fail(__FILE__, __LINE__, "the directory holds more or less than the command leaves",
         std::string(succeeded ? "after success" : "after the error \"" + error + "\"") + " the directory holds" +
             names);
}

// The options the importers share, chosen by bits of the input's hash `h`:
// into the fixture's CSV source or its MLG file (bit 0, the result), with
// or without the INI file (bit 1), the language position (the file's, or
// 1, 2, 0, 7: bits 2 to 4), --use-fuzzy (bit 5), --verbose (bit 8). The
// import writes to a file of its own, so the fixture stays as it is.
template <typename ImportOptions>
bool ChooseImport(uint64_t h, const ToolFiles &f, ImportOptions &o) {
    static const long kPositions[] = {-1, -1, 1, 2, 0, 7};
    const bool intoMlg = (h & 1) != 0;
    o.into = intoMlg ? f.mlg : f.csv;
    o.output = f.output;
    if ((h & 2) != 0) o.ini = f.ini;
    o.position = kPositions[(h >> 2) % 6];
    o.useFuzzy = (h & 0x20) != 0;
    o.verbose = (h & 0x100) != 0;
    return intoMlg;
}

// After an import that succeeded: its output reads back as a table of the
// kind it was made into.
inline void CheckImportReadsBack(const ToolFiles &f, bool intoMlg) {
    std::string again;
    bool isMlg = false;
    const bool reads = RunTool(
        [&] {
            mlgtool::Diagnostics d = QuietDiagnostics();
            mlgtool::ReadTableFile(f.output, nullptr, d, &isMlg);
        },
        &again);
    FUZZ_CHECK(reads && isMlg == intoMlg, "the import's output does not read back: " + again);
}

inline uint64_t Fnv(const uint8_t *data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h ^ (h >> 29);
}

}  // namespace qvrfuzz

#endif
