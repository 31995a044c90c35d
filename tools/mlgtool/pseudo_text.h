// Pseudo-translation: a text a tester can tell from an untranslated one.
#ifndef MLGTOOL_PSEUDO_TEXT_H
#define MLGTOOL_PSEUDO_TEXT_H

#include <string>

#include "text_marks.h"

namespace mlgtool {

// ASCII letters become accented look-alikes, the text is lengthened by about
// a third with '~' and wrapped in brackets. Placeholders of every format
// (placeholders.h), character references ("&amp;"), the accelerator marker
// (text_marks.h) with the character after it, and the blanks and line
// breaks at both ends stay as they are: "  &Open %s\n" becomes
// "  [&Oƥéñ %s~~]\n", "{name}" stays "{name}".
std::u16string PseudoText(const std::u16string &text, char16_t marker = u'&');

}  // namespace mlgtool

#endif
