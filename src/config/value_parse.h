// Cleaning and number reading of INI value texts. Every test looks at one
// UTF-16 code unit at a time; the blank characters are exactly the space, the
// tab and the double quote; "//" starts a comment.
#ifndef QVRLANGW_CONFIG_VALUE_PARSE_H
#define QVRLANGW_CONFIG_VALUE_PARSE_H

#include <stdint.h>

#include "base/wide.h"

namespace qvrcore {

// Collapses every run of blank characters into one space and drops one space
// at each end, in place. Null or empty: nothing happens. Without scratch
// memory the text stays as it was.
void CollapseBlanks(QvrWChar *text);

// Cuts `text` (never null) at its first "//", then CollapseBlanks.
void StripComment(QvrWChar *text);

// Cleans a copy of `text` (never null, left unchanged) and reads it as a
// decimal number, or as hexadecimal after "0x" or "0X". Anything that is not
// a number reads as 0; so does a text holding both prefixes.
int32_t ParseNumberText(const QvrWChar *text);

}  // namespace qvrcore

#endif
