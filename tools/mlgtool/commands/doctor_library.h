// The system's part of mlgtool doctor: a copy of the library loaded by its
// path, as a host loads it. One implementation per platform:
// doctor_posix.cpp, doctor_win32.cpp.
#ifndef MLGTOOL_COMMANDS_DOCTOR_LIBRARY_H
#define MLGTOOL_COMMANDS_DOCTOR_LIBRARY_H

#include <optional>
#include <string>
#include <vector>

namespace mlgtool {

class LoadedCopy {
  public:
    // Loads the library file `path` (UTF-8). ToolError with the loader's own
    // words when it does not load.
    explicit LoadedCopy(const std::string &path);
    ~LoadedCopy();
    LoadedCopy(const LoadedCopy &) = delete;
    LoadedCopy &operator=(const LoadedCopy &) = delete;

    // The address of export `name`; null when the copy has none.
    void *Export(const char *name) const;
    // The copy's file name as it finds its own (the base of the INI file
    // beside it): resolved, UTF-8.
    std::string FileName() const;
    // The version the copy states of itself ("1.1.0"), or empty when it
    // states none (the DLL has a version resource, the .so its file name).
    std::string Version() const;
    // The INI override in force for this copy, as the copy has it; nothing
    // when none is.
    std::optional<std::string> Override() const;

  private:
    void *handle_ = nullptr;
    std::string path_;
};

// The names in the directory of `path` that equal its file name but for
// ASCII case, the name itself left out: the files a POSIX library would
// take for a missing QVRLANG.INI. Empty on Windows, whose file names ignore
// case anyway.
std::vector<std::string> OtherCaseNames(const std::string &path);

}  // namespace mlgtool

#endif
