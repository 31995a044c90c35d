// Helpers shared by the test programs, native and under Wine.
#ifndef QVR_TEST_SUPPORT_H
#define QVR_TEST_SUPPORT_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "QVRlangW.h"

// A UTF-16 literal of the platform's code unit type.
#if defined(_WIN32)
#define W(s) L##s
#else
#define W(s) u##s
#endif

namespace qvrtest {

// Whether the test runs as a Windows program (under Wine or on Windows), for
// the few tests whose premise only one kind of system has.
#if defined(_WIN32)
inline constexpr bool kWindowsProgram = true;
#else
inline constexpr bool kWindowsProgram = false;
#endif

using WString = std::basic_string<QvrWChar>;

// UTF-8 <-> UTF-16 for test data (unpaired surrogates are kept as they are).
WString FromUtf8(const std::string &utf8);
std::string ToUtf8(const WString &text);
// The platform's UTF-16 string of a UTF-8 path or text.
inline WString Wide(const std::string &utf8) { return FromUtf8(utf8); }

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    // Full path (UTF-8, '/' or '\\' as the platform uses) of `name` inside.
    std::string Path(const std::string &name) const;
    const std::string &Root() const { return root_; }

  private:
    std::string root_;
};

// Opens `path` (UTF-8) as fopen does with `mode`; null when it cannot.
FILE *OpenStream(const std::string &path, const char *mode);
void WriteFile(const std::string &path, const std::string &bytes);
void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes);
std::string ReadFile(const std::string &path);
bool FileExists(const std::string &path);
void RemoveFile(const std::string &path);

// Runs body(0) ... body(count - 1), each on a thread of its own (a system
// thread on Windows), and waits for all of them.
void RunOnThreads(int count, const std::function<void(int)> &body);
// Gives the processor to another thread.
void LetOthersRun();

// The bytes as upper-case hex pairs separated by spaces ("47 72 F6").
std::string Hex(const std::string &bytes);

// Directory holding the test programs (and the library next to them).
std::string BinDir();
// The project's source directory (from QVR_TEST_SOURCE_DIR).
std::string SourceDir();

}  // namespace qvrtest

#endif
