/* A C host: every lookup the scan must see, and as many it must not. */
#include "QVRlangW.h"
#include "texts.h"

/* GetLanguageStringW(h, 99, b, n) in a comment, and IDS_GONE too */
// GetLanguageStringA(h, 98, b, n) in a line comment, continued \
   by a splice: GetLanguageStringW(h, 97, b, n) IDS_GONE
static const char *s = "GetLanguageStringW(h, 96, b, n) IDS_GONE \" still inside";
static const char quote = '"', other = '\'';
static const char *wide = L"GetLanguageStringW(h, 95, b, n)";
static const int big = 1'000;  /* a digit separator, not a character literal */

#if 0
GetLanguageStringW(h, 94, b, n); IDS_GONE
#if 1
GetLanguageStringW(h, 93, b, n);
#else
GetLanguageStringW(h, 92, b, n);
#endif
#endif

#ifdef NOT_DEFINED_ANYWHERE
GetLanguageStringW(h, 91, b, n);
#elif defined(ALSO_NOT_DEFINED) || 1
static void f(TlsHandle h, QvrWChar *b, int n) { GetLanguageStringW(h, IDS_OPEN, b, n); }
#else
GetLanguageStringW(h, 90, b, n);
#endif

#define LEVEL 2
#if LEVEL > 1 && !defined(NO_SUCH_NAME)
static void g(TlsHandle h, char *b) { GetLanguageStringA(h, 5, b, 64); }  // expect: bare-number
#else
static void g(TlsHandle h, char *b) { GetLanguageStringA(h, 88, b, 64); }
#endif
#undef LEVEL
#ifdef LEVEL
GetLanguageStringW(h, 87, b, n);
#endif

/* The system's names are read both ways. */
#ifdef _WIN32
static void w(TlsHandle h, QvrWChar *b, int n) { GetLanguageStringW(h, IDS_SAVE, b, n); }
#else
static void w(TlsHandle h, QvrWChar *b, int n) { GetLanguageStringW(h, IDS_GONE, b, n); }  // expect: unknown-name
#endif

static void t(TlsHandle h, QvrWChar *b, int n) {
    GetLanguageStringW(h, IDS_TYPO, b, n);  // expect: unknown-name
    GetLanguageStringW(h, (uint32_t)(7), b, n);  // expect: bare-number
    GetLanguageStringW(h, IDS_OPEN + 1, b, n);
}

/* A macro's body is code where the macro is defined. */
#define TITLE(h, b) GetLanguageStringW(h, 7, b, 64)  // expect: bare-number

#ifdef WITH_EXTRA
static void extra(TlsHandle h, QvrWChar *b, int n) { GetLanguageStringW(h, 86, b, n); }  // expect-with-D: bare-number
#endif
