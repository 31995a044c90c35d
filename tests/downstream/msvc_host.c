/*
 * A host as an MSVC user builds it: compiled by clang-cl for the MSVC ABI and
 * linked by lld-link against the installed QVRlangW.lib (with /SAFESEH on
 * x86). It needs no C runtime: besides the DLL it calls three KERNEL32
 * functions, declared here. It runs in a directory holding QVRlangW.dll,
 * QVRLANG.INI and sample.mlg (the sample of examples/sample), reads texts in
 * two languages and says "msvc host: ok" on standard output, or names what
 * differed and exits with 1.
 */
#include "QVRlangW.h"

#if QVRLANGW_VERSION < 10000
#error "QVRlangW 1.0 or later expected"
#endif

__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *bytes, unsigned long count,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

static unsigned long Length(const char *text) {
    unsigned long n = 0;
    while (text[n] != 0) ++n;
    return n;
}

static void Say(const char *text) {
    unsigned long written = 0;
    WriteFile(GetStdHandle((unsigned long)-11), text, Length(text), &written, 0);
}

static int SameWide(const QvrWChar *a, const QvrWChar *b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

static int SameBytes(const char *a, const char *b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

static int Fail(const char *what) {
    Say("msvc host: ");
    Say(what);
    Say("\n");
    return 1;
}

static int Run(void) {
    QvrWChar wide[64];
    char ansi[64];
    int32_t id = 0;
    TlsHandle h = InitializeQVRlagTls();
    if (h == QVRLANGW_INVALID_HANDLE) return Fail("no handle");
    if (SetMLGFile(h, L"sample.mlg") != 1) return Fail("SetMLGFile");
    if (SetActiveLanguage(h, 1031) != 1) return Fail("SetActiveLanguage 1031");
    if (GetActiveLanguage(h, &id) != 1 || id != 1031) return Fail("GetActiveLanguage");
    if (GetLanguageStringW(h, 2, wide, 63) != 1 || !SameWide(wide, L"\x00D6&ffnen...")) return Fail("text 2 in German");
    if (GetLanguageStringA(h, 2, ansi, sizeof ansi) != 1 || !SameBytes(ansi, "\xD6&ffnen...")) return Fail("ANSI text 2");
    if (SetActiveLanguage(h, 1041) != 1) return Fail("SetActiveLanguage 1041");
    if (GetLanguageStringW(h, 1, wide, 63) != 1 || !SameWide(wide, L"\x30D5\x30A1\x30A4\x30EB(&F)")) return Fail("text 1 in Japanese");
    if (GetLanguageStringW(h, 9999, wide, 63) != 0) return Fail("a text that is not there");
    if (UnInitializeQVRlagTls(h) != 1) return Fail("UnInitializeQVRlagTls");
    if (UnInitializeQVRlagTls(h) != 0) return Fail("a released handle");
    Say("msvc host: ok " QVRLANGW_VERSION_STRING "\n");
    return 0;
}

void __stdcall HostEntry(void) { ExitProcess((unsigned int)Run()); }
