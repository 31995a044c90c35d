// The JSON that mlgtool prints, made by nlohmann-json, so that every path and
// text comes out as valid JSON whatever bytes it holds (bytes that are not
// UTF-8 become U+FFFD).
//
// Layout: the outer object has one member per line, indented by two spaces;
// an array directly in it has one element per line, indented by four; every
// container further in is written on one line, members separated by ", ".
#ifndef MLGTOOL_JSON_OUT_H
#define MLGTOOL_JSON_OUT_H

#include <nlohmann/json.hpp>
#include <string>

namespace mlgtool {

using Json = nlohmann::ordered_json;  // members keep the order they were added in

// The document in the layout above, with a line end after it.
std::string FormatJson(const Json &document);

}  // namespace mlgtool

#endif
