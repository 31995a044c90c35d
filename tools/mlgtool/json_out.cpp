#include "json_out.h"

namespace mlgtool {

namespace {

std::string Scalar(const Json &value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// `value` at nesting `level` (0: the document), written where a line is
// already indented for it.
std::string Format(const Json &value, int level) {
    if (!value.is_structured()) return Scalar(value);
    const bool object = value.is_object();
    if (value.empty()) return object ? "{}" : "[]";
    std::string out(1, object ? '{' : '[');
    const bool lines = level < 2;
    const std::string inner(lines ? 2 * (level + 1) : 0, ' ');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        out += first ? (lines ? "\n" : "") : (lines ? ",\n" : ", ");
        first = false;
        out += inner;
        if (object) out += Scalar(Json(it.key())) + ": ";
        out += Format(*it, level + 1);
    }
    if (lines) out += "\n" + std::string(2 * level, ' ');
    return out + (object ? '}' : ']');
}

}  // namespace

std::string FormatJson(const Json &document) { return Format(document, 0) + "\n"; }

}  // namespace mlgtool
