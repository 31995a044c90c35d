// Helpers of the stress and fault tests (header only): threads on both
// platforms, fixtures whose every text tells where it came from, lookups as
// UTF-8, and the check that an INI file is the fixture with nothing but its
// "DefaultLanguage" value changed.
#ifndef QVR_STRESS_SUPPORT_H
#define QVR_STRESS_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <sched.h>

#include <thread>
#endif

namespace stress {

using qvrtest::WString;

using qvrtest::LetOthersRun;
using qvrtest::RunOnThreads;

// Failures found on a worker thread, reported by the main thread afterwards
// (gtest assertions belong on the main thread). Keeps the first few.
class Failures {
  public:
    void Check(bool ok, const std::string &what) {
        if (ok) return;
        ++count_;
        if (lines_.size() < 20) lines_.push_back(what);
    }
    void Report(const std::string &who) const {
        for (const std::string &line : lines_) ADD_FAILURE() << who << ": " << line;
        if (count_ > lines_.size()) ADD_FAILURE() << who << ": and " << count_ - lines_.size() << " more";
    }

  private:
    std::vector<std::string> lines_;
    size_t count_ = 0;
};

// ---- Fixtures ---------------------------------------------------------------------

// Text `number` of position `position` in the MLG file tagged `tag`. Every
// third one has characters beyond ASCII that code page 1252 holds.
inline std::string TextOf(const std::string &tag, int position, uint32_t number) {
    std::string text = tag + "/" + std::to_string(position) + "/" + std::to_string(number);
    if (number % 3 == 0) text += " Gr\xC3\xB6\xC3\x9F" "e";
    return text;
}

// The same text in code page 1252.
inline std::string AnsiOf(const std::string &tag, int position, uint32_t number) {
    std::string text = tag + "/" + std::to_string(position) + "/" + std::to_string(number);
    if (number % 3 == 0) text += " Gr\xF6\xDF" "e";
    return text;
}

// An MLG file of `positions` blocks, each with the texts of `numbers` (in
// descending order in the file, so that every load sorts).
inline std::vector<uint8_t> TaggedMlg(const std::string &tag, int positions, const std::vector<uint16_t> &numbers) {
    std::vector<mlgw::MlgBlock> blocks(static_cast<size_t>(positions));
    for (int p = 0; p < positions; ++p)
        for (size_t i = numbers.size(); i > 0; --i)
            blocks[size_t(p)].records.push_back(qvrtest::Rec(numbers[i - 1], TextOf(tag, p, numbers[i - 1])));
    return mlgw::WriteMlg(blocks);
}

// Languages of the stress INI files: IDs 100, 101, ..., all in code page 1252.
inline int32_t IdOf(int position) { return 100 + position; }

inline std::string StressIni(int languages, const std::string &defaultLanguage) {
    std::vector<qvrtest::ini::Language> list;
    for (int p = 0; p < languages; ++p)
        list.push_back({"Language " + std::to_string(p), std::to_string(IdOf(p)), "1252"});
    return qvrtest::ini::MakeIni(std::to_string(languages), defaultLanguage, list);
}

// True when `bytes` is StressIni(languages, v) for a v among `values`; the v
// found goes to *value.
inline bool IsStressIniWithDefault(const std::string &bytes, int languages, const std::vector<std::string> &values,
                                   std::string *value = nullptr) {
    for (const std::string &v : values) {
        if (bytes == StressIni(languages, v)) {
            if (value != nullptr) *value = v;
            return true;
        }
    }
    return false;
}

inline std::vector<std::string> PositionValues(int languages) {
    std::vector<std::string> values;
    for (int p = 0; p < languages; ++p) values.push_back(std::to_string(p));
    return values;
}

// ---- Lookups ----------------------------------------------------------------------

// Text `number` as UTF-8 through GetLanguageStringW, or "<0>" when the lookup
// answers 0 (the buffer then must be untouched, or "<written>" shows).
inline std::string WideText(TlsHandle handle, uint32_t number) {
    QvrWChar buffer[256];
    for (QvrWChar &c : buffer) c = 0x5A5A;
    if (GetLanguageStringW(handle, number, buffer, 254) != 1) return buffer[0] == 0x5A5A ? "<0>" : "<written>";
    if (buffer[255] != 0x5A5A) return "<overflow>";
    return qvrtest::ToUtf8(WString(buffer));
}

inline std::string AnsiText(TlsHandle handle, uint32_t number) {
    char buffer[256];
    for (char &c : buffer) c = 'Z';
    if (GetLanguageStringA(handle, number, buffer, 255) != 1) return buffer[0] == 'Z' ? "<0>" : "<written>";
    if (buffer[255] != 'Z') return "<overflow>";
    return std::string(buffer);
}

// The active language's ID, or -1 when none is stored.
inline int32_t ActiveId(TlsHandle handle) {
    int32_t id = -1;
    if (GetActiveLanguage(handle, &id) != 1) return -2;
    return id;
}

// ---- Files ------------------------------------------------------------------------

// Names of the entries of `dir` (without "." and "..").
inline std::vector<std::string> DirectoryEntries(const std::string &dir) {
    std::vector<std::string> names;
#if defined(_WIN32)
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((qvrtest::Wide(dir) + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") names.push_back(qvrtest::ToUtf8(WString(name.begin(), name.end())));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
#else
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
#endif
    return names;
}

// Replaces the file at `path` by `bytes` in one step (written beside it, then
// renamed over it), so that a reader sees the old or the new file whole. On
// Windows the rename fails while the file is open; false then.
inline bool ReplaceWhole(const std::string &path, const std::vector<uint8_t> &bytes) {
    const std::string temp = path + ".new";
    qvrtest::WriteFile(temp, bytes);
#if defined(_WIN32)
    return MoveFileExW(qvrtest::Wide(temp).c_str(), qvrtest::Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return rename(temp.c_str(), path.c_str()) == 0;
#endif
}

}  // namespace stress

#endif
