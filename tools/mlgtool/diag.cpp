#include "diag.h"

#include <cstdio>

namespace mlgtool {

namespace {
size_t g_warnings = 0;
}

std::string Where(const std::string &file, size_t line) {
    if (file.empty()) return "";
    if (line == 0) return file + ": ";
    return file + ":" + std::to_string(line) + ": ";
}

void Warn(const std::string &file, size_t line, const std::string &message) {
    ++g_warnings;
    std::string text = Where(file, line);
    if (text.empty()) text = "mlgtool: ";
    text += "warning: " + message + "\n";
    std::fputs(text.c_str(), stderr);
}

size_t WarningCount() { return g_warnings; }

}  // namespace mlgtool
