/* The public header compiled as C, and a few calls through it against the
 * shared library: a host written in C can include it, link the library and
 * call the exports with the types the header gives them.
 *
 * A plain program (its own main, no test framework): prints every failed
 * check and exits with 1 when there was one. */
#include "QVRlangW.h"

#include <stdio.h>
#include <string.h>

#if defined(_WIN32)
#define TEXT16(s) L##s
#else
#define TEXT16(s) u##s
#endif

_Static_assert(sizeof(TlsHandle) == 4, "a handle is 32 bits");
_Static_assert(sizeof(QvrWChar) == 2, "texts are UTF-16 code units");
_Static_assert(QVRLANGW_INVALID_HANDLE == 0xFFFFFFFFu, "the failure handle is -1");

/* Each export through a pointer of the type a C host would write for it: a
 * declaration in the header that differs (arguments, result, calling
 * convention) makes these initialisations incompatible. */
static int32_t(QVRLANGW_CALL *const getActive)(TlsHandle, int32_t *) = GetActiveLanguage;
static int32_t(QVRLANGW_CALL *const getStringA)(TlsHandle, uint32_t, char *, int32_t) = GetLanguageStringA;
static int32_t(QVRLANGW_CALL *const getStringW)(TlsHandle, uint32_t, QvrWChar *, int32_t) = GetLanguageStringW;
static TlsHandle(QVRLANGW_CALL *const initialize)(void) = InitializeQVRlagTls;
static int32_t(QVRLANGW_CALL *const setActive)(TlsHandle, int32_t) = SetActiveLanguage;
static int32_t(QVRLANGW_CALL *const setIni)(TlsHandle, const QvrWChar *) = SetInitQVRlagIniFileW;
static int32_t(QVRLANGW_CALL *const setMlg)(TlsHandle, const QvrWChar *) = SetMLGFile;
static int32_t(QVRLANGW_CALL *const show)(void) = ShowQVRlagIniFile;
static int32_t(QVRLANGW_CALL *const release)(TlsHandle) = UnInitializeQVRlagTls;

static int failures = 0;

#define CHECK(condition)                                                              \
    do {                                                                              \
        if (!(condition)) {                                                           \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);      \
            ++failures;                                                               \
        }                                                                             \
    } while (0)

int main(void) {
    enum { kUnits = 8 };
    const QvrWChar sentinel = (QvrWChar)0xBEEF;
    QvrWChar wide[kUnits];
    char ansi[kUnits];
    int i;
    TlsHandle handle;

    CHECK(show != NULL); /* not called: on Windows it opens a box */

    handle = initialize();
    CHECK(handle != QVRLANGW_INVALID_HANDLE);

    /* Null paths are refused. */
    CHECK(setMlg(handle, NULL) == 0);
    CHECK(setIni(handle, NULL) == 0);

    /* A path is recorded without being read; the lookup then finds no file. */
    CHECK(setMlg(handle, TEXT16("no-such-file.mlg")) == 1);
    for (i = 0; i < kUnits; ++i) wide[i] = sentinel;
    CHECK(getStringW(handle, 1, wide, kUnits - 1) == 0);
    for (i = 0; i < kUnits; ++i) CHECK(wide[i] == sentinel);
    memset(ansi, 0x5A, sizeof ansi);
    CHECK(getStringA(handle, 1, ansi, kUnits) == 0);
    for (i = 0; i < kUnits; ++i) CHECK(ansi[i] == 0x5A);

    /* The handle is valid: GetActiveLanguage answers 1 whether or not an INI
     * file gave it a language; no language has the ID -12345. */
    {
        int32_t id = 0;
        CHECK(getActive(handle, &id) == 1);
        CHECK(setActive(handle, -12345) == 0);
    }

    CHECK(release(handle) == 1);
    CHECK(release(handle) == 0);
    CHECK(release(QVRLANGW_INVALID_HANDLE) == 0);
    {
        int32_t id = 77;
        CHECK(getActive(handle, &id) == 0);
        CHECK(id == 77);
    }

    printf("c_header: %d failed check(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
