/*
 * Sets what a loaded copy of the library answers through its exports against what the tool itself
 * reads from the same INI and MLG files. RunDoctor resolves the exports, has ReportIni read the
 * language list, asks the copy for a handle and its active language, and turns that language's ID
 * into a list position, which picks the block ReportMlg compares text by text. One handle serves
 * all these calls and is released after the last of them. Findings gather in a single Report,
 * written once at whichever return is reached, and its count of problems decides the exit status
 * at the end.
 */
#include "commands/doctor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "commands/doctor_library.h"
#include "config/ini_location.h"
#include "fileio.h"
#include "ini_file.h"
#include "library_text.h"
#include "mlg_file.h"
#include "mlg_reader.h"
#include "os.h"
#include "platform/platform.h"

using namespace qvrcore;

namespace mlgtool {

namespace {

// The copy's exports, by the types the header gives them.
struct Exports {
    // The pointers stay null until Find sets them. RunDoctor calls through them only after all
    // five were found.
    decltype(&GetActiveLanguage) getActiveLanguage = nullptr;
    decltype(&GetLanguageStringW) getLanguageStringW = nullptr;
    decltype(&InitializeQVRlagTls) initialize = nullptr;
    decltype(&SetMLGFile) setMlgFile = nullptr;
    decltype(&UnInitializeQVRlagTls) uninitialize = nullptr;
};

// Looks up one export and stores it in `function`. False means the export is absent, and the
// pointer is then null.
template <typename Function>
bool Find(const LoadedCopy &copy, const char *name, Function &function) {
    void *address = copy.Export(name);
    static_assert(sizeof function == sizeof address, "function pointers of one size");
    // The bytes are copied because C++ does not promise a cast from an object pointer to a
    // function pointer; the assertion above makes sure that both have the same size.
    std::memcpy(&function, &address, sizeof function);
    return address != nullptr;
}

// The report: lines for standard output, and the problems found, each with
// what a host's developer does about it.
class Report {
  public:
    // Pads the label and its colon to 11 columns, so that the texts line up: "languages:" takes 10
    // and gets one space. A label over 10 characters would lose its end in the resize, colon
    // first.
    void Line(const std::string &label, const std::string &text) {
        std::string head = label.empty() ? std::string() : label + ":";
        head.resize(11, ' ');
        out_ += head + text + "\n";
    }
    // A further line under the text column of the Line before it.
    void More(const std::string &text) { out_ += std::string(11, ' ') + text + "\n"; }
    // The heading is 11 columns wide too, so the remedy lines up below the problem. Each call
    // raises the count that turns the exit status to 1; an empty remedy adds no line.
    void Problem(const std::string &what, const std::string &remedy) {
        out_ += "problem:   " + what + "\n";
        if (!remedy.empty()) out_ += "           " + remedy + "\n";
        ++problems_;
    }
    int Problems() const { return problems_; }
    const std::string &Text() const { return out_; }

  private:
    std::string out_;
    int problems_ = 0;
};

// All nine are looked for and the absent ones named, though the checks themselves call only the
// five held in Exports.
const char *const kAllExports[] = {"GetActiveLanguage", "GetLanguageStringA", "GetLanguageStringW",
                                   "InitializeQVRlagTls", "SetActiveLanguage", "SetInitQVRlagIniFileW",
                                   "SetMLGFile", "ShowQVRlagIniFile", "UnInitializeQVRlagTls"};

// The INI file in force for the copy and the list the library makes of it;
// nothing when there is none to have.
std::optional<IniConfig> ReportIni(const LoadedCopy &copy, Report &report) {
    // `ini` is the path the report names; `read`, further down, is the file really opened, which
    // differs when only the same name in another case exists.
    std::string ini;
    const std::optional<std::string> override = copy.Override();
    if (override) {
        ini = *override;
        report.Line("INI file", ini);
        report.More("the override in force for this copy (a host's SetInitQVRlagIniFileW; it lasts while a");
        report.More("process has this copy loaded)");
    } else {
        // The path is composed in the library's own character type and with its own capacity, so a
        // file name too long for the library fails here as well.
        const LibraryText module = ToLibrary(copy.FileName());
        QvrWChar path[kIniPathCapacity];
        if (ComposeModuleRelativePath(path, kIniPathCapacity, module.c_str(), PlatPathSeparator(),
                                      kLanguageListIniName) != 1) {
            report.Problem("the copy's file name is too long for the INI path beside it",
                           "move the library to a shorter path, or name an INI file with SetInitQVRlagIniFileW");
            return std::nullopt;
        }
        ini = FromLibrary(path, WideLength(path), TextInvalid::kBytes);
        report.Line("INI file", ini);
        report.More("beside the library; no override in force");
    }
    std::string read = ini;
    try {
        // Opened only to learn whether the file is there, and let go at the end of the try block.
        // ReadIniConfig opens it again by name.
        InputFile probe(ini);
    } catch (const ToolError &e) {
        const std::vector<std::string> others = OtherCaseNames(ini);
        if (others.empty()) {
            report.Problem(std::string("no INI file: ") + e.what(),
                           "put QVRLANG.INI beside the library, or have the host call SetInitQVRlagIniFileW first "
                           "(then SetMLGFile)");
            return std::nullopt;
        }
        // When several names differ only in case, the first one listed is taken.
        read = others.front();
        report.More("absent; read instead: " + read + " (the same name in another case, which the library");
        report.More("takes only when it belongs to the user or to root)");
    }
    try {
        IniConfig config = ReadIniConfig(read);
        report.Line("languages", std::to_string(config.languages.size()) +
                                     (config.hasDefault ? ", DefaultLanguage " + std::to_string(config.defaultLanguage)
                                                        : ", no DefaultLanguage"));
        // The position is the index in the list, the ID a separate number: the copy reports its
        // active language by ID, while the MLG file's blocks go by position.
        for (size_t i = 0; i < config.languages.size(); ++i) {
            const IniLanguage &l = config.languages[i];
            report.More("position " + std::to_string(i) + ": " + l.name + " (ID " + std::to_string(l.id) +
                        ", code page " + std::to_string(l.codePage) + ")");
        }
        if (!config.hasDefault)
            report.Problem(Where(read, 0) + "[main] has no DefaultLanguage: the library loads no language list "
                                            "from this file",
                           "add DefaultLanguage=<position> to [main]");
        // Returned even when DefaultLanguage is absent, because the list still serves to name the
        // active language.
        return config;
    } catch (const ToolError &e) {
        report.Problem(Where(e.file, e.line) + e.what(), "see \"When a host gets 0\" in the README");
        return std::nullopt;
    }
}

// The block of `position` in the MLG file, read by the tool, and what the
// copy finds of it through its exports.
void ReportMlg(const std::string &mlg, const std::optional<long> &position, const Exports &q, TlsHandle handle,
               Report &report) {
    report.Line("MLG file", mlg);
    // An optional, so that the file opened inside the try block lives on for the scanner, which
    // reads from it.
    std::optional<MlgFile> file;
    try {
        file.emplace(mlg);
    } catch (const ToolError &e) {
        report.Problem(std::string("the MLG file does not open: ") + e.what(),
                       "check the path the host gives SetMLGFile (relative paths start at the host's working "
                       "directory)");
        return;
    }
    if (file->TooLarge()) {
        report.Problem("the MLG file is 512 MiB or larger: the library loads nothing of it", "");
        return;
    }
    mlgw::MlgScanner scanner(*file);
    const mlgw::MlgImage &header = scanner.Header();
    for (const mlgw::MlgFault &f : header.faults)
        report.Problem("offset " + std::to_string(f.offset) + ": " + f.message + " [" + f.code + "]",
                       "make the file again with mlgtool build; mlgtool check names every fault");
    // With a faulty header, or no bound in it, there is no telling which blocks exist, so the
    // check ends here.
    if (!header.faults.empty() || !header.hasBound) return;
    report.More("opens; blocks for positions 0 to " + std::to_string(header.bound));
    // Without a position there is no block to compare, and the header is all that gets checked.
    if (!position) return;
    const long p = *position;
    // The bound is the last position itself, not a count: with a bound of 2 the positions 0, 1 and
    // 2 pass and 3 is a problem. RunDoctor passes no negative position, so the lower end needs no
    // test.
    if (p > header.bound) {
        report.Problem("no block for position " + std::to_string(p) + ": the file's blocks end at position " +
                           std::to_string(header.bound),
                       "build the MLG file with the INI file's languages (mlgtool build --ini QVRLANG.INI), "
                       "or choose a language the file has");
        return;
    }
    std::vector<mlgw::MlgFault> faults;
    const mlgw::MlgReadBlock block = scanner.Block(static_cast<uint16_t>(p), true, faults);
    for (const mlgw::MlgFault &f : faults)
        report.Problem("position " + std::to_string(p) + ", offset " + std::to_string(f.offset) + ": " + f.message +
                           " [" + f.code + "]",
                       "make the file again with mlgtool build; mlgtool check names every fault");
    if (!block.loads) return;
    if (block.records.empty()) {
        report.Problem("the block of position " + std::to_string(p) + " holds no text",
                       "fill that language's column of the CSV source and build the file again");
        return;
    }
    // Through the copy: the first record of each number is the one a lookup
    // gives (the loader's sort keeps the file's order among equal numbers).
    const LibraryText path = ToLibrary(LibraryFilePath(mlg));
    // From here on the copy reads the file itself, through the handle. The path goes over in the
    // library's character type.
    if (q.setMlgFile(handle, path.c_str()) != 1) {
        report.Problem("the copy refuses this path in SetMLGFile", "");
        return;
    }
    std::set<uint16_t> seen;
    size_t texts = 0, found = 0, differ = 0;
    for (const mlgw::MlgReadRecord &r : block.records) {
        // Later records of a number already seen are passed over and not counted: records 5, 5 and
        // 7 make two texts.
        if (!seen.insert(r.number).second) continue;
        ++texts;
        // One unit longer than the text and zeroed, so that even an empty text has a buffer with a
        // valid address. The length given to the copy leaves out the extra unit.
        std::vector<QvrWChar> buffer(r.text.size() + 1, 0);
        if (q.getLanguageStringW(handle, r.number, buffer.data(), static_cast<int32_t>(r.text.size())) != 1) continue;
        ++found;
        // Compares just the text's own units. The cast brings the library's character type to 16
        // bits, the width of the units the tool read.
        if (!std::equal(r.text.begin(), r.text.end(), buffer.begin(),
                        [](char16_t a, QvrWChar b) { return a == static_cast<char16_t>(b); }))
            ++differ;
    }
    report.More("position " + std::to_string(p) + ": " + std::to_string(texts) + " texts; the library finds " +
                std::to_string(found) + " of them");
    // The block holds at least one record here, as an empty one returned earlier, so zero found
    // means that the lookups failed and not that there was nothing to find.
    if (found == 0)
        report.Problem("the library finds none of the texts that the file holds for position " + std::to_string(p),
                       "the library cannot read the file by this path; try an absolute path");
    else if (found < texts)
        report.Problem("the library finds only " + std::to_string(found) + " of " + std::to_string(texts) + " texts",
                       "run mlgtool check on the file");
    // Counted among the found texts only, and apart from the test above: with 5 texts, 3 found and
    // 1 of those different, both problems are reported.
    if (differ != 0)
        report.Problem(std::to_string(differ) + " texts differ from the file's as this mlgtool reads it",
                       "the copy reads the format otherwise: compare its version with mlgtool --version");
}

}  // namespace

int RunDoctor(const DoctorOptions &o, Diagnostics &) {
    // Throws a ToolError when the copy cannot be loaded. It is declared before the function
    // pointers, which point into the loaded library and so must not outlive it.
    LoadedCopy copy(o.library);
    Report report;
    const std::string version = copy.Version();
    report.Line("library", copy.FileName() + (version.empty() ? "" : " (version " + version + ")"));

    std::vector<std::string> missing;
    for (const char *name : kAllExports)
        if (copy.Export(name) == nullptr) missing.push_back(name);
    Exports q;
    // The chain stops at the first export not found and leaves the later pointers null, so nothing
    // may be called unless `usable` is true.
    const bool usable = Find(copy, "GetActiveLanguage", q.getActiveLanguage) &&
                        Find(copy, "GetLanguageStringW", q.getLanguageStringW) &&
                        Find(copy, "InitializeQVRlagTls", q.initialize) && Find(copy, "SetMLGFile", q.setMlgFile) &&
                        Find(copy, "UnInitializeQVRlagTls", q.uninitialize);
    if (!missing.empty()) {
        std::string names;
        for (const std::string &n : missing) names += (names.empty() ? "" : ", ") + n;
        report.Problem("the library lacks " + names, "this is not QVRlangW's library, or not a whole copy of it");
    }
    if (!usable) {
        WriteStandardOutput(report.Text());
        return 1;
    }
    // A copy can be usable and still lack one of the other four exports. The checks then go on,
    // but the problem already counted keeps the exit status at 1.
    report.More(missing.empty() ? "loaded; the nine functions found" : "loaded");

    // Nothing here does not end the run: the copy is still asked for its active language, which
    // then cannot be matched to a position.
    const std::optional<IniConfig> config = ReportIni(copy, report);

    // What the copy itself says: a handle, and the language it starts with.
    const TlsHandle handle = q.initialize();
    // No handle was made, so this return has none to release.
    if (handle == QVRLANGW_INVALID_HANDLE) {
        report.Problem("InitializeQVRlagTls gives no handle (no thread-local index or no memory left)", "");
        WriteStandardOutput(report.Text());
        return 1;
    }
    int32_t id = 0;
    const bool active = q.getActiveLanguage(handle, &id) == 1 && [&] {
        // Nothing is written while no language is active: ask twice with two
        // different values in the variable.
        int32_t other = -1;
        // If the copy writes ID 7, both variables become 7 and agree. If it answers 1 without
        // writing, they keep 1 and -1 and differ, so no language counts as active. A real ID of 1
        // still passes, since `other` becomes 1 as well.
        id = 1;
        return q.getActiveLanguage(handle, &id) == 1 && q.getActiveLanguage(handle, &other) == 1 && id == other;
    }();
    std::optional<long> position;
    if (active) {
        std::string name = "not in the list above";
        if (config)
            for (size_t i = 0; i < config->languages.size(); ++i)
                if (config->languages[i].id == id) {
                    // Takes the first entry with this ID; a later one with the same ID is not
                    // considered.
                    position = static_cast<long>(i);
                    name = "position " + std::to_string(i) + ", " + config->languages[i].name;
                    break;
                }
        report.Line("active", "ID " + std::to_string(id) + " (" + name + "), as the library reports it");
        if (config && !position)
            report.Problem("the library's active language is not in the INI file read here: it read another file",
                           "an override of another process may have changed in between; run doctor again");
    } else {
        report.Line("active", "none, as the library reports it: SetActiveLanguage and GetLanguageStringA answer 0");
        // Says nothing more when the INI file or its DefaultLanguage is missing, as ReportIni has
        // already reported that. The test for a negative value comes before the cast, which would
        // turn -1 into a huge number. In a list of three languages 0 to 2 are positions, while 3
        // and -1 are reported.
        if (config && config->hasDefault &&
            (config->defaultLanguage < 0 || static_cast<size_t>(config->defaultLanguage) >= config->languages.size()))
            report.Problem("DefaultLanguage " + std::to_string(config->defaultLanguage) + " is not a position of the "
                           "list (0 to " + std::to_string(config->languages.size() - 1) + ")",
                           "set DefaultLanguage to a position of the list, or have the host call "
                           "SetActiveLanguage with an ID of the list");
        else if (config && config->hasDefault)
            report.Problem("the library has no active language although the INI file read here names one",
                           "it read another file, or none: is the override in force for another user's process?");
    }

    if (!o.mlg.empty()) {
        // Without an active language the library still looks texts up, in
        // the block of DefaultLanguage as read, or of position 0 when there
        // was none to read.
        std::optional<long> lookup = position;
        if (!active) {
            // DefaultLanguage=2 gives position 2, and no INI file or no DefaultLanguage gives 0. A
            // negative value names no block and leaves the lookup empty, so that only the header
            // is checked. The same happens when a language is active but its ID is not in the
            // list.
            lookup = config && config->hasDefault ? config->defaultLanguage : 0;
            if (*lookup < 0) lookup.reset();
        }
        if (!active && lookup)
            report.More("no language is active; checked: position " + std::to_string(*lookup) +
                        " (DefaultLanguage as read, else 0, where the library looks texts up then)");
        ReportMlg(o.mlg, lookup, q, handle, report);
    }
    // Comes after ReportMlg, the last to use the handle.
    q.uninitialize(handle);

    // Printed only when no step counted a problem, so this line and an exit status of 0 go
    // together.
    if (report.Problems() == 0)
        report.Line("ok", "a host of this library gets its texts" +
                              std::string(o.mlg.empty() ? " (give --mlg FILE to check the MLG file too)" : ""));
    WriteStandardOutput(report.Text());
    return report.Problems() == 0 ? 0 : 1;
}

void WireDoctor(CommandLine &line) {
    DoctorOptions &o = line.Command("doctor", "Show what a copy of the library reads: its INI file, the language "
                                    "list, the active language, the MLG file's block (for a host that gets 0)",
                                    RunDoctor);
    line.Option("--library", o.library, "the copy of the library the host loads (libqvrlangw.so.1, QVRlangW.dll)")
        .Required()
        .Type("PATH");
    // Optional: left empty, it makes RunDoctor skip the MLG file and the text lookups.
    line.Option("--mlg", o.mlg, "the MLG file the host names in SetMLGFile").Type("FILE");
}

}  // namespace mlgtool
