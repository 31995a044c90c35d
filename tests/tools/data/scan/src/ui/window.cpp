// A C++ host through the C++ layer, with raw strings.
#include "texts.h"

const char *r = R"x(GetLanguageStringW(h, 85, b, n) )" IDS_GONE )x";
const char *r2 = u8R"(h.text(84) IDS_GONE)";
const char *r3 = R"(
  h.text(83);
)";

void k(qvr::Handle &h, qvr::Handle *p) {
    h.text(IDS_FILES);  // expect: stale-header
    p->plural(3, 5);  // expect: bare-number
    h.ansi(static_cast<uint32_t>(2));  // expect: bare-number
    h.text(IDS_LATER);
}

#if __cplusplus >= 201103L
int modern = 1;
#endif
