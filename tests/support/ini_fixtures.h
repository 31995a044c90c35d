// The INI fixtures of every test (header only): INI texts built line by line
// or from a list of languages, the INI file beside the module, paths of a
// given length, and a handle that leaves no override behind.
//
// INI texts are written the way the Windows profile functions leave a file
// they have rewritten (CRLF line ends, a final CRLF, no blank lines, no blanks
// around '='), so that a write of "DefaultLanguage" by either INI layer
// changes the value bytes and nothing else, and a test can compare whole
// files.
//
// A test of the core's internals that defines QVR_INI_FIXTURES_INTERNAL
// before including it also gets direct control of the process-shared
// override.
#ifndef QVR_TESTS_SUPPORT_INI_FIXTURES_H
#define QVR_TESTS_SUPPORT_INI_FIXTURES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "test_support.h"

#if defined(QVR_INI_FIXTURES_INTERNAL)
#include <stdexcept>

#include "config/ini_override.h"

using namespace qvrcore;
#endif

namespace qvrtest {
namespace ini {

// The lines, each ended by CRLF.
inline std::string Lines(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &line : lines) out += line + "\r\n";
    return out;
}

// "[main]" with the keys given; nullopt leaves a key out.
inline std::vector<std::string> Main(const std::optional<std::string> &numberLangs,
                                     const std::optional<std::string> &defaultLanguage) {
    std::vector<std::string> out{"[main]"};
    if (numberLangs) out.push_back("NumberLangs=" + *numberLangs);
    if (defaultLanguage) out.push_back("DefaultLanguage=" + *defaultLanguage);
    return out;
}

// The section name of a language position, "Lang%03d".
inline std::string SectionName(int position) {
    std::string digits = std::to_string(position);
    while (digits.size() < 3) digits = "0" + digits;
    return "Lang" + digits;
}

// One language section; nullopt leaves a key out.
inline std::vector<std::string> Lang(int position, const std::optional<std::string> &name,
                                     const std::optional<std::string> &id,
                                     const std::optional<std::string> &acp) {
    std::vector<std::string> out{"[" + SectionName(position) + "]"};
    if (name) out.push_back("NAME=" + *name);
    if (id) out.push_back("ID=" + *id);
    if (acp) out.push_back("ACP=" + *acp);
    return out;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One language section of a list: the values as given.
struct Language {
    std::string name;
    std::string id;
    std::string acp;
};

// "[main]" with both keys, then one section per language.
inline std::string MakeIni(const std::string &numberLangs, const std::string &defaultLanguage,
                           const std::vector<Language> &languages) {
    std::vector<std::string> lines = Main(numberLangs, defaultLanguage);
    for (size_t i = 0; i < languages.size(); ++i)
        lines = lines + Lang(static_cast<int>(i), languages[i].name, languages[i].id, languages[i].acp);
    return Lines(lines);
}

// Two languages: English (1033, 1252) at position 0, Deutsch (0x0407 = 1031,
// 1252) at position 1; "DefaultLanguage" holds `defaultLanguage`.
inline std::string ExampleIni(const std::string &defaultLanguage = "1") {
    return MakeIni("2", defaultLanguage, {{"English", "1033", "1252"}, {"Deutsch // de", "0x0407", "1252 // ANSI"}});
}

// The directory separator of the platform's paths.
inline std::string Separator() {
#if defined(_WIN32)
    return "\\";
#else
    return "/";
#endif
}

// Path of `name` in the directory of the test program, which is also the
// directory of the library: the default home of the INI file.
inline std::string BesideModule(const std::string &name) { return BinDir() + Separator() + name; }

// Removes every spelling of the INI file's name that the tests write beside
// the module, so that no test finds a file another one left (on a file system
// that tells case apart, a file of any spelling would be found).
inline void RemoveIniBesideModule() {
    RemoveFile(BesideModule("QVRLANG.INI"));
    RemoveFile(BesideModule("QVRlang.ini"));
    RemoveFile(BesideModule("qvrlang.ini"));
}

// Writes an INI file beside the module under `name` and removes it (and any
// other spelling) when it goes.
class IniBesideModule {
  public:
    IniBesideModule(const std::string &contents, const std::string &name = "QVRLANG.INI")
        : path_(BesideModule(name)) {
        RemoveIniBesideModule();
        WriteFile(path_, contents);
    }
    ~IniBesideModule() { RemoveIniBesideModule(); }
    IniBesideModule(const IniBesideModule &) = delete;
    IniBesideModule &operator=(const IniBesideModule &) = delete;
    const std::string &Path() const { return path_; }

  private:
    std::string path_;
};

// A path of exactly `units` code units inside `dir` (nothing is created):
// directory components of at most 100 characters, then a file name.
inline std::string PathOfLength(const TempDir &dir, size_t units) {
    std::string path = dir.Root();
    while (path.size() + 1 + 100 + 1 + 8 < units) path += Separator() + std::string(100, 'd');
    std::string name(units - path.size() - 1, 'f');
    if (name.size() > 4) name.replace(name.size() - 4, 4, ".ini");
    return path + Separator() + name;
}

// Through the exports: switches the override off for every process, by a
// switch of `handle` (or of a handle made for it) to `missingPath`, which must
// name no file.
inline void SwitchOverrideOff(TlsHandle handle, const std::string &missingPath) {
    SetInitQVRlagIniFileW(handle, Wide(missingPath).c_str());
}

inline void SwitchOverrideOff(const std::string &missingPath) {
    TlsHandle handle = InitializeQVRlagTls();
    if (handle == QVRLANGW_INVALID_HANDLE) return;
    SwitchOverrideOff(handle, missingPath);
    UnInitializeQVRlagTls(handle);
}

constexpr QvrWChar kUnitSentinel = 0x5A5A;

// Text `number` of the handle's wide lookup, or nullopt when the lookup
// answers 0; then the buffer must still hold its sentinels (`untouched` says
// whether it did).
inline std::optional<WString> LookupW(TlsHandle handle, uint32_t number, bool *untouched = nullptr) {
    QvrWChar buffer[64];
    for (QvrWChar &u : buffer) u = kUnitSentinel;
    if (GetLanguageStringW(handle, number, buffer, 63) != 1) {
        if (untouched != nullptr) {
            *untouched = true;
            for (QvrWChar u : buffer)
                if (u != kUnitSentinel) *untouched = false;
        }
        return std::nullopt;
    }
    return WString(buffer);
}

// GetActiveLanguage's answer, and the ID it stored (`sentinel` when none).
struct ActiveAnswer {
    int32_t result;
    int32_t id;
};
inline ActiveAnswer ActiveLanguage(TlsHandle handle, int32_t sentinel = 0x5A5A5A5A) {
    int32_t id = sentinel;
    int32_t result = GetActiveLanguage(handle, &id);
    return {result, id};
}

#if defined(QVR_INI_FIXTURES_INTERNAL)
// Puts `path` (at most kOverridePathCapacity - 1 units) in force as the
// override for every INI access of the library.
inline void SetOverride(const WString &path) {
    if (WriteIniOverride(path.c_str()) != 1) throw std::length_error("override path too long for the block");
}

inline void SetOverride(const std::string &path) { SetOverride(Wide(path)); }

// Back to the default location, with an empty override path.
inline void ClearOverride() {
    WriteIniOverride(W(""));
    ClearIniOverride();
}

// Whether an override is in force, as every INI access of the library sees it.
inline bool OverrideInForce() {
    QvrWChar path[kOverridePathCapacity];
    return ReadIniOverride(path) == 1;
}

// The path stored in the block, in force or not (for a test that runs alone).
inline WString OverridePath() { return WString(SharedOverride()->overridePath); }
#endif

}  // namespace ini

// A handle of the calling thread, made through the exports. When it goes, the
// shared INI override is switched off again and the handle is released, so
// that no test leaves state behind for the next one.
class Session {
  public:
    Session() : handle_(InitializeQVRlagTls()) {}
    ~Session() {
        if (handle_ == QVRLANGW_INVALID_HANDLE) return;
        SwitchOverrideOff();
        UnInitializeQVRlagTls(handle_);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    TlsHandle handle() const { return handle_; }
    int32_t UseIni(const std::string &path) { return SetInitQVRlagIniFileW(handle_, Wide(path).c_str()); }
    int32_t UseMlg(const std::string &path) { return SetMLGFile(handle_, Wide(path).c_str()); }
    void SwitchOverrideOff() {
        TempDir empty;
        ini::SwitchOverrideOff(handle_, empty.Path("absent.ini"));
    }

    // Text `number` as UTF-8 through GetLanguageStringW, or "<0>" when the
    // lookup answers 0.
    std::string Text(uint32_t number) {
        QvrWChar buffer[512];
        if (GetLanguageStringW(handle_, number, buffer, 511) != 1) return "<0>";
        return ToUtf8(WString(buffer));
    }

  private:
    TlsHandle handle_;
};

}  // namespace qvrtest

#endif
