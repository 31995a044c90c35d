// Errors and warnings of mlgtool, in the "file:line: error: message" form.
#ifndef MLGTOOL_DIAG_H
#define MLGTOOL_DIAG_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace mlgtool {

// An error the user has to fix. `line` 0 means the file as a whole; an empty
// `file` means no file at all (a bad argument, for instance).
class ToolError : public std::runtime_error {
  public:
    ToolError(std::string file, size_t line, const std::string &message)
        : std::runtime_error(message), file(std::move(file)), line(line) {}
    explicit ToolError(const std::string &message) : ToolError("", 0, message) {}
    std::string file;
    size_t line;
};

// "file:line: " / "file: " / "" for the place of a message.
std::string Where(const std::string &file, size_t line);

// Prints "mlgtool: warning: ..." style lines on standard error and counts them.
void Warn(const std::string &file, size_t line, const std::string &message);
size_t WarningCount();

}  // namespace mlgtool

#endif
