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
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace mlgtool {

using Json = nlohmann::ordered_json;  // members keep the order they were added in

// The document in the layout above, with a line end after it.
std::string FormatJson(const Json &document);

// FormatJson of `document` (an object) with one member more at its end,
// `key`, an array of `count` elements that `element` makes one at a time,
// handed to `sink` a piece at a time: the same bytes, without the document
// or its text ever held whole (an array may hold a finding for every text).
void WriteJsonWithArray(const Json &document, const std::string &key, size_t count,
                        const std::function<Json(size_t)> &element,
                        const std::function<void(std::string_view)> &sink);

}  // namespace mlgtool

#endif
