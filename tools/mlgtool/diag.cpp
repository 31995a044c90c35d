/*
 * Builds message lines and passes each to the sink as it arises, counting warnings and errors on
 * the way. The place prefix comes from Where; when that is empty, the tool's name stands in for
 * it.
 */
#include "diag.h"

#include "os.h"

namespace mlgtool {

std::string Where(const std::string &file, size_t line) {
    if (file.empty()) return "";
    if (line == 0) return file + ": ";
    return file + ":" + std::to_string(line) + ": ";
}

std::string FormatMessage(const std::string &file, size_t line, const char *severity, const std::string &message) {
    std::string text = Where(file, line);
    if (text.empty()) text = "mlgtool: ";
    return text + severity + ": " + message;
}

// The sink gets lines without a line end, so the default one adds it.
Diagnostics::Diagnostics()
    : sink_([](const std::string &line) { WriteStandard(StandardStream::Error, line + "\n"); }) {}

Diagnostics::Diagnostics(Sink sink) : sink_(std::move(sink)) {}

void Diagnostics::Warn(const std::string &file, size_t line, const std::string &message) {
    ++warnings_;
    sink_(FormatMessage(file, line, "warning", message));
}

void Diagnostics::Error(const std::string &file, size_t line, const std::string &message) {
    ++errors_;
    sink_(FormatMessage(file, line, "error", message));
}

void Diagnostics::Note(const std::string &file, size_t line, const std::string &message) {
    std::string where = Where(file, line);
    sink_((where.empty() ? std::string("mlgtool: ") : where) + message);
}

}  // namespace mlgtool
