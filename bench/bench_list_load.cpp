// The load of a language list: SetInitQVRlagIniFileW on a handle (which loads
// the list from the file) for INI files of 1,001 and 3,000 languages, against
// a baseline measured in the same run: one read of the file and one pass over
// its lines into (name, ID, code page) entries, with the same value rules
// (a "//" comment cut from names, decimal and 0x numbers), written here.
// At the end the ratio library/baseline is printed (bench_support.h; in
// instructions by bench/callgrind.sh); no figure is asserted.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "bench_support.h"

namespace {

using qvrbench::Utf16;

// A language list of `count` languages as an application might ship it.
std::string MakeIni(int count) {
    // The default language is the middle one. For 1001 languages that is index 500, whose ID is
    // 0x400 + 500 = 0x5F4, the number both benchmarks check after loading.
    std::string ini = "; languages of the application\r\n[main]\r\nNumberLangs=" + std::to_string(count) +
                      "\r\nDefaultLanguage=" + std::to_string(count / 2) + "\r\n";
    char line[160];
    for (int i = 0; i < count; ++i) {
        // The index is padded to at least three digits, so 7 gives [Lang007] and 1000 gives
        // [Lang1000]. Each name carries a "//" tail, so a loader has to cut it from every entry.
        snprintf(line, sizeof line, "[Lang%03d]\r\nNAME=Language %d // number %d\r\nID=0x%04X\r\nACP=%d\r\n", i, i, i,
                 0x400 + i, i % 2 ? 1252 : 65001);
        ini += line;
    }
    return ini;
}

// Owns a temporary directory and the INI files written there, one per language count.
struct Fixture {
    std::string dir;
    std::map<int, std::string> files;  // count -> path

    Fixture() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qvr-bench-list-XXXXXX";
        if (mkdtemp(pattern) == nullptr) abort();
        dir = pattern;
    }
    ~Fixture() {
        // The files go first, since rmdir removes only an empty directory.
        for (auto &f : files) unlink(f.second.c_str());
        rmdir(dir.c_str());
    }
    // Writes the file on the first request for a count and returns the same path afterwards. The
    // reference stays valid when other counts are added, because std::map does not move its
    // elements.
    const std::string &File(int count) {
        // A new count gets an empty string here, which marks its file as not yet written.
        std::string &path = files[count];
        if (path.empty()) {
            path = dir + "/list" + std::to_string(count) + ".ini";
            std::string ini = MakeIni(count);
            FILE *f = fopen(path.c_str(), "wb");
            if (f == nullptr || fwrite(ini.data(), 1, ini.size(), f) != ini.size()) abort();
            fclose(f);
        }
        return path;
    }
};

// Built on first use and destroyed at normal program exit, which removes the files.
Fixture &TheFixture() {
    static Fixture fixture;
    return fixture;
}

// ---- the library ---------------------------------------------------------------

void LibraryListLoad(benchmark::State &state, int count) {
    // The file is created here, outside the measured loop.
    const std::u16string path = Utf16(TheFixture().File(count));
    const TlsHandle h = InitializeQVRlagTls();
    bool loaded = true;
    // The call stands left of &&, so it still runs in every iteration after a failure, and one
    // failure keeps the flag false.
    qvrbench::Measure(state, [&] { loaded = SetInitQVRlagIniFileW(h, path.c_str()) == 1 && loaded; });
    if (!loaded) state.SkipWithError("the list did not load");
    int32_t id = 0;
    if (GetActiveLanguage(h, &id) != 1 || id != 0x400 + count / 2) state.SkipWithError("wrong active language");
    // Leave no override behind for the user's other processes.
    SetInitQVRlagIniFileW(h, Utf16(TheFixture().dir + "/absent.ini").c_str());
    UnInitializeQVRlagTls(h);
}

// ---- the baseline ----------------------------------------------------------------

struct Entry {
    std::u16string name;
    int32_t id = 0;
    int32_t codePage = 0;
};

// `active` is an index into `entries`, not a language ID.
struct List {
    std::vector<Entry> entries;
    int32_t active = 0;
};

// Reads "0x05F4" as 1524 and "1252" as decimal. Text without leading digits gives 0, so a missing
// ID or ACP becomes 0.
int32_t Number(const std::string &text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) return static_cast<int32_t>(strtol(text.c_str() + i + 2, nullptr, 16));
    return static_cast<int32_t>(strtol(text.c_str() + i, nullptr, 10));
}

// Returns the range [b, e) of `s` without spaces and tabs at either end; a blank range gives an
// empty string.
std::string Trim(const std::string &s, size_t b, size_t e) {
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Returns false when the file cannot be opened or NumberLangs is not between 1 and the number of
// section slots. `list.active` changes only if the file has DefaultLanguage, so the caller passes
// a fresh list.
bool LoadBaseline(const std::string &path, List &list) {
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::string bytes;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
    fclose(f);

    int section = -2;  // -1: [main], n: [Langnnn]
    int32_t count = 0;
    // Values stay raw text until the whole file is read, so the sections may come in any order
    // relative to NumberLangs.
    std::vector<std::string> names, ids, codePages;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t eol = bytes.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = bytes.size();
        std::string line = Trim(bytes, pos, eol);
        // CR LF counts as one line end. On a last line without an end, pos passes the size and the
        // test below reads nothing.
        pos = eol + 1;
        if (pos < bytes.size() && bytes[eol] == '\r' && bytes[pos] == '\n') ++pos;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // For "[main]" the bracket is at 5, so four characters are taken from position 1.
            std::string name = line.substr(1, line.rfind(']') - 1);
            section = name == "main" ? -1 : name.compare(0, 4, "Lang") == 0 ? atoi(name.c_str() + 4) : -2;
            // The cast keeps the comparison signed; otherwise -1 and -2 would turn into huge
            // values and force a resize. Skipped section numbers leave empty strings.
            if (section >= static_cast<int>(names.size())) {
                names.resize(section + 1);
                ids.resize(section + 1);
                codePages.resize(section + 1);
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || section == -2) continue;
        std::string key = Trim(line, 0, eq), value = Trim(line, eq + 1, line.size());
        if (section == -1) {
            if (key == "NumberLangs") count = Number(value);
            if (key == "DefaultLanguage") list.active = Number(value);
        } else if (key == "NAME") {
            names[section] = value;
        } else if (key == "ID") {
            ids[section] = value;
        } else if (key == "ACP") {
            codePages[section] = value;
        }
    }
    // This bound keeps the indexing below inside all three vectors, which are resized together.
    if (count <= 0 || static_cast<size_t>(count) > names.size()) return false;
    list.entries.assign(static_cast<size_t>(count), Entry());
    for (int32_t i = 0; i < count; ++i) {
        std::string name = names[i];
        size_t comment = name.find("//");
        // "Language 7 // number 7" becomes "Language 7", the space before the comment trimmed too.
        if (comment != std::string::npos) name = Trim(name, 0, comment);
        list.entries[i].name = Utf16(name);
        list.entries[i].id = Number(ids[i]);
        list.entries[i].codePage = Number(codePages[i]);
    }
    return true;
}

void BaselineListLoad(benchmark::State &state, int count) {
    const std::string &path = TheFixture().File(count);
    List list;
    bool loaded = true;
    qvrbench::Measure(state, [&] {
        // A fresh list each time, so releasing the previous entries is part of the measured work.
        list = List();
        loaded = LoadBaseline(path, list) && loaded;
        benchmark::DoNotOptimize(list.entries.data());
    });
    // The size is tested before the entry is indexed, so a failed load never reaches the element
    // access.
    if (!loaded || list.entries.size() != static_cast<size_t>(count) || list.entries[list.active].id != 0x400 + count / 2)
        state.SkipWithError("wrong baseline list");
}

}  // namespace

int main(int argc, char **argv) {
    for (int count : {1001, 3000, 20000}) {
        const std::string tail = "/" + std::to_string(count);
        // `count` is captured by value, so the body does not depend on the loop variable.
        qvrbench::Add("listLoad/library" + tail, 3, [count](benchmark::State &s) { LibraryListLoad(s, count); },
                      benchmark::kMillisecond);
        qvrbench::Add("listLoad/onepass" + tail, 3, [count](benchmark::State &s) { BaselineListLoad(s, count); },
                      benchmark::kMillisecond);
    }
    return qvrbench::RunAll(argc, argv);
}
