// mlgtool dump --format listing: the bytes of an MLG file, field by field.
#ifndef MLGTOOL_LISTING_H
#define MLGTOOL_LISTING_H

#include <string>

#include "mlg_reader.h"

namespace mlgtool {

// One line per field: decimal offset, hexadecimal offset, what lies there.
// `position` -1 lists every block, otherwise that one. Faults close the
// listing. Texts are quoted with C escapes for control characters, '"' and
// '\\', and \uXXXX for unpaired surrogates.
std::string FormatListing(const mlgw::MlgImage &image, const std::string &file, long position);

// A text in the quoted form the listing uses.
std::string QuoteText(const std::u16string &text);

}  // namespace mlgtool

#endif
