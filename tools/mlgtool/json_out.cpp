#include "json_out.h"

namespace mlgtool {

namespace {

std::string Scalar(const Json &value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// What comes before an element of a container at nesting `level` (the first
// or another), and before its closing bracket: containers of the document
// and directly in it have an element per line, those further in are on one.
std::string Before(int level, bool first) {
    const bool lines = level < 2;
    return std::string(first ? (lines ? "\n" : "") : (lines ? ",\n" : ", ")) +
           std::string(lines ? 2 * (level + 1) : 0, ' ');
}

std::string BeforeClose(int level) { return level < 2 ? "\n" + std::string(2 * level, ' ') : std::string(); }

std::string Key(const std::string &key) { return Scalar(Json(key)) + ": "; }

// `value` at nesting `level` (0: the document), written where a line is
// already indented for it.
std::string Format(const Json &value, int level) {
    if (!value.is_structured()) return Scalar(value);
    const bool object = value.is_object();
    if (value.empty()) return object ? "{}" : "[]";
    std::string out(1, object ? '{' : '[');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        out += Before(level, first);
        first = false;
        if (object) out += Key(it.key());
        out += Format(*it, level + 1);
    }
    out += BeforeClose(level);
    return out + (object ? '}' : ']');
}

}  // namespace

std::string FormatJson(const Json &document) { return Format(document, 0) + "\n"; }

void WriteJsonWithArray(const Json &document, const std::string &key, size_t count,
                        const std::function<Json(size_t)> &element,
                        const std::function<void(std::string_view)> &sink) {
    constexpr size_t kPiece = size_t{1} << 16;
    std::string out(1, '{');
    bool first = true;
    for (auto it = document.begin(); it != document.end(); ++it) {
        out += Before(0, first);
        first = false;
        out += Key(it.key()) + Format(*it, 1);
    }
    out += Before(0, first) + Key(key);
    if (count == 0) {
        out += "[]";
    } else {
        out += '[';
        for (size_t i = 0; i < count; ++i) {
            out += Before(1, i == 0) + Format(element(i), 2);
            if (out.size() >= kPiece) {
                sink(out);
                out.clear();
            }
        }
        out += BeforeClose(1) + "]";
    }
    out += BeforeClose(0) + "}\n";
    sink(out);
}

}  // namespace mlgtool
