/*
 * A host as a downstream project writes it, in C: it includes the installed
 * header, links the installed library (found by find_package, pkg-config or
 * add_subdirectory) and reads texts of the sample (examples/sample) in two
 * languages. The sample's QVRLANG.INI lies beside the library; the MLG file
 * is the first argument. Says "host: ok" or names what differed and exits
 * with 1. On Linux it also checks that the library was loaded by its SONAME,
 * libqvrlangw.so.<major>, as a program linked against it records it.
 */
#if defined(__linux__)
#define _GNU_SOURCE /* dl_iterate_phdr */
#endif
#include "QVRlangW.h"

#include <stdio.h>
#include <string.h>

#if QVRLANGW_VERSION < 10000 || QVRLANGW_VERSION != \
    QVRLANGW_VERSION_MAJOR * 10000 + QVRLANGW_VERSION_MINOR * 100 + QVRLANGW_VERSION_PATCH
#error "QVRlangW 1.0 or later expected, with a consistent version number"
#endif

#if defined(__linux__)
#include <link.h>

#define STR2(x) #x
#define STR(x) STR2(x)

static int FindSoname(struct dl_phdr_info *info, size_t size, void *found) {
    const char *name = info->dlpi_name, *slash = strrchr(name, '/');
    (void)size;
    if (strcmp(slash ? slash + 1 : name, "libqvrlangw.so." STR(QVRLANGW_VERSION_MAJOR)) == 0) *(int *)found = 1;
    return 0;
}
#endif

static int SameWide(const QvrWChar *a, const QvrWChar *b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

static int Fail(const char *what) {
    printf("host: %s\n", what);
    return 1;
}

int main(int argc, char **argv) {
    static const QvrWChar german[] = {0xD6, '&', 'f', 'f', 'n', 'e', 'n', '.', '.', '.', 0};
    static const QvrWChar japanese[] = {0x30D5, 0x30A1, 0x30A4, 0x30EB, '(', '&', 'F', ')', 0};
    QvrWChar path[1024], wide[64];
    char ansi[64];
    int32_t id = 0;
    size_t i;
    TlsHandle h;

    if (argc != 2 || strlen(argv[1]) >= 1024) return Fail("usage: host FILE.mlg");
    for (i = 0; argv[1][i] != 0; ++i) {
        if ((unsigned char)argv[1][i] >= 0x80) return Fail("the MLG path must be ASCII");
        path[i] = (QvrWChar)argv[1][i];
    }
    path[i] = 0;

    h = InitializeQVRlagTls();
    if (h == QVRLANGW_INVALID_HANDLE) return Fail("no handle");
    if (SetMLGFile(h, path) != 1) return Fail("SetMLGFile");
    if (SetActiveLanguage(h, 1031) != 1) return Fail("SetActiveLanguage 1031 (is QVRLANG.INI beside the library?)");
    if (GetActiveLanguage(h, &id) != 1 || id != 1031) return Fail("GetActiveLanguage");
    if (GetLanguageStringW(h, 2, wide, 63) != 1 || !SameWide(wide, german)) return Fail("text 2 in German");
    if (GetLanguageStringA(h, 2, ansi, sizeof ansi) != 1 || strcmp(ansi, "\xD6&ffnen...") != 0) return Fail("ANSI text 2");
    if (SetActiveLanguage(h, 1041) != 1) return Fail("SetActiveLanguage 1041");
    if (GetLanguageStringW(h, 1, wide, 63) != 1 || !SameWide(wide, japanese)) return Fail("text 1 in Japanese");
    if (GetLanguageStringW(h, 9999, wide, 63) != 0) return Fail("a text that is not there");
    if (UnInitializeQVRlagTls(h) != 1) return Fail("UnInitializeQVRlagTls");
#if defined(__linux__)
    {
        int found = 0;
        dl_iterate_phdr(FindSoname, &found);
        if (!found) return Fail("libqvrlangw.so." STR(QVRLANGW_VERSION_MAJOR) " is not among the loaded objects");
    }
#endif
    printf("host: ok %s\n", QVRLANGW_VERSION_STRING);
    return 0;
}
