// Errors and warnings of mlgtool, in the "file:line: error: message" form.
#ifndef MLGTOOL_DIAG_H
#define MLGTOOL_DIAG_H

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace mlgtool {

// An error the user has to fix. `line` 0 means the file as a whole; an empty
// `file` means no file at all (a bad argument, for instance). Thrown where it
// is found; whoever owns a temporary file removes it while the error passes.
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

// The whole line of a message: Where(file, line) (or "mlgtool: " without a
// file), the severity, ": ", the message. No line end.
std::string FormatMessage(const std::string &file, size_t line, const char *severity, const std::string &message);

// The warnings and errors of one run of a command. Each is written out at
// once, as one line (standard error unless another sink is given), and
// counted; a command computes its exit status from the counts.
class Diagnostics {
  public:
    using Sink = std::function<void(const std::string &line)>;

    Diagnostics();  // standard error
    explicit Diagnostics(Sink sink);

    void Warn(const std::string &file, size_t line, const std::string &message);
    void Error(const std::string &file, size_t line, const std::string &message);
    void Error(const ToolError &error) { Error(error.file, error.line, error.what()); }
    // A line without severity ("file: message"), counted as neither.
    void Note(const std::string &file, size_t line, const std::string &message);

    size_t Warnings() const { return warnings_; }
    size_t Errors() const { return errors_; }

  private:
    Sink sink_;
    size_t warnings_ = 0;
    size_t errors_ = 0;
};

}  // namespace mlgtool

#endif
