/*
 * A host whose texts come from its build (CMakeLists.txt): it names them by
 * the constants of texts_texts.h and reads them in French, where two are
 * missing and come from the fallback chain (German, then English). The MLG
 * file is the first argument. Says "host: ok" or names what differed.
 */
#include "QVRlangW.h"
#include "texts_texts.h"

#include <stdio.h>
#include <string.h>

#if !defined(IDS_OPEN) || !defined(IDS_SAVE) || !defined(menu_quit)
#error "texts_texts.h lacks a name"
#endif

static int Same(const QvrWChar *a, const char *b) {
    while (*a != 0 && *a == (unsigned char)*b) ++a, ++b;
    return *a == (unsigned char)*b;
}

static int Fail(const char *what) {
    printf("host: %s\n", what);
    return 1;
}

int main(int argc, char **argv) {
    QvrWChar path[1024], wide[64];
    size_t i;
    TlsHandle h;

    if (argc != 2 || strlen(argv[1]) >= 1024) return Fail("usage: app FILE.mlg");
    for (i = 0; argv[1][i] != 0; ++i) path[i] = (QvrWChar)(unsigned char)argv[1][i];
    path[i] = 0;
    h = InitializeQVRlagTls();
    if (h == QVRLANGW_INVALID_HANDLE) return Fail("no handle");
    if (SetMLGFile(h, path) != 1) return Fail("SetMLGFile");
    if (SetActiveLanguage(h, 1036) != 1) return Fail("SetActiveLanguage 1036 (is QVRLANG.INI beside the library?)");
    if (GetLanguageStringW(h, IDS_OPEN, wide, 63) != 1 || !Same(wide, "Ouvrir")) return Fail("IDS_OPEN in French");
    if (GetLanguageStringW(h, IDS_SAVE, wide, 63) != 1 || !Same(wide, "Speichern"))
        return Fail("IDS_SAVE in French: not filled from German");
    if (GetLanguageStringW(h, menu_quit, wide, 63) != 1 || !Same(wide, "Quit"))
        return Fail("menu_quit in French: not filled from English");
    if (UnInitializeQVRlagTls(h) != 1) return Fail("UnInitializeQVRlagTls");
    printf("host: ok, %d %d %d\n", IDS_OPEN, IDS_SAVE, menu_quit);
    return 0;
}
