// INI and MLG fixtures for the tests of the configuration and of the handles:
// INI texts built line by line, the INI file beside the module, and small MLG
// files whose blocks tell which language position was read.
//
// Header only. A test of the core's internals that defines
// QVR_INI_FIXTURES_INTERNAL before including it also gets direct control of
// the process-shared override.
#ifndef QVR_TESTS_SUPPORT_INI_FIXTURES_H
#define QVR_TESTS_SUPPORT_INI_FIXTURES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "mlg_writer.h"
#include "test_support.h"

#if defined(QVR_INI_FIXTURES_INTERNAL)
#include <stdexcept>

#include "config/ini_override.h"
#endif

namespace qvrtest {
namespace ini {

// An INI file in the form the Windows profile API writes itself: every line
// ends with CRLF, the last one too, no blank lines, nothing around '='. A
// rewrite of one value by either INI layer leaves every other byte of such a
// file as it was.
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

// Two languages: English (1033, 1252) at position 0, Deutsch (0x0407 = 1031,
// 1252) at position 1, which is the default.
inline std::string ExampleIni() {
    return Lines(Main("2", "1") + Lang(0, "English", "1033", "1252") +
                 Lang(1, "Deutsch // de", "0x0407", "1252 // ANSI"));
}

inline WString Wide(const std::string &utf8) { return FromUtf8(utf8); }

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

// The text of number 1 in the MLG block of `position`: every block says which
// position it is, so a lookup shows which block was read.
inline std::u16string BlockText(int position) {
    std::string s = "block " + std::to_string(position);
    return std::u16string(s.begin(), s.end());
}

inline WString ToWString(const std::u16string &s) { return WString(s.begin(), s.end()); }

// An MLG file with `blocks` blocks; block k holds text 1 = BlockText(k) and
// text 2 = "two".
inline std::vector<uint8_t> PositionMlg(int blocks) {
    std::vector<mlgw::MlgBlock> out;
    for (int k = 0; k < blocks; ++k) {
        mlgw::MlgBlock block;
        block.records.push_back({0, 1, BlockText(k), std::nullopt});
        block.records.push_back({0, 2, u"two", std::nullopt});
        out.push_back(block);
    }
    return mlgw::WriteMlg(out);
}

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
// switch to `missingPath`, which must name no file.
inline void SwitchOverrideOff(const std::string &missingPath) {
    TlsHandle handle = InitializeQVRlagTls();
    if (handle == QVRLANGW_INVALID_HANDLE) return;
    SetInitQVRlagIniFileW(handle, Wide(missingPath).c_str());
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
    WChar path[kOverridePathCapacity];
    return ReadIniOverride(path) == 1;
}

// The path stored in the block, in force or not (for a test that runs alone).
inline WString OverridePath() { return WString(SharedOverride()->overridePath); }
#endif

}  // namespace ini
}  // namespace qvrtest

#endif
