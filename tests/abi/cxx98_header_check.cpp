// The public header in a C++ host built as C++98 (no char16_t, no u""
// literals there): it compiles, its types have the sizes of the ABI, and the
// exports link and answer through it.
//
// A plain program (its own main, no test framework, which needs a newer
// C++): prints every failed check and exits with 1 when there was one.
#include "QVRlangW.h"

#include <stdio.h>
#include <string.h>

namespace {

int failures = 0;

void Check(bool condition, int line, const char *what) {
    if (condition) return;
    printf("%s:%d: check failed: %s\n", __FILE__, line, what);
    ++failures;
}

#define CHECK(condition) Check((condition), __LINE__, #condition)

// A text of ASCII characters as UTF-16 code units.
void Units(const char *ascii, QvrWChar *out) {
    size_t i = 0;
    for (; ascii[i] != 0; ++i) out[i] = static_cast<QvrWChar>(ascii[i]);
    out[i] = 0;
}

// Compile-time checks without static_assert: an array of negative size fails.
typedef char HandleIs32Bits[sizeof(TlsHandle) == 4 ? 1 : -1];
typedef char TextUnitIs16Bits[sizeof(QvrWChar) == 2 ? 1 : -1];
typedef char TextUnitIsUnsigned[static_cast<QvrWChar>(-1) > 0 ? 1 : -1];
// The failure handle is a constant expression of the handle's type.
typedef char InvalidHandleIsAllOnes[QVRLANGW_INVALID_HANDLE == 0xFFFFFFFFu ? 1 : -1];
typedef char InvalidHandleIsAHandle[sizeof(QVRLANGW_INVALID_HANDLE) == sizeof(TlsHandle) ? 1 : -1];

}  // namespace

// The exports are called directly, as such a host calls them: the library
// itself is C++11 and declares them with char16_t, and a call through a
// pointer of this unit's types is what a function-type sanitizer objects to.
int main() {
    TlsHandle handle = InitializeQVRlagTls();
    CHECK(handle != QVRLANGW_INVALID_HANDLE);

    QvrWChar path[32];
    Units("no-such-file.mlg", path);
    CHECK(SetMLGFile(handle, path) == 1);
    QvrWChar text[8];
    for (int i = 0; i < 8; ++i) text[i] = static_cast<QvrWChar>(0xBEEF);
    CHECK(GetLanguageStringW(handle, 1, text, 7) == 0);
    CHECK(text[0] == 0xBEEF);

    char bytes[8];
    memset(bytes, 0x5A, sizeof bytes);
    CHECK(GetLanguageStringA(handle, 1, bytes, sizeof bytes) == 0);
    CHECK(bytes[0] == 0x5A);

    int32_t id = 0;
    CHECK(GetActiveLanguage(handle, &id) == 1);
    CHECK(UnInitializeQVRlagTls(handle) == 1);

    printf("cxx98_header: %d failed check(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
