// The C++ form of the header (constexpr constants in a namespace) compiles
// and holds the source's numbers.
#include "QVRlangW.h"
#include "texts.hpp"

static_assert(app::texts::T_IDS_OPEN == 1 && app::texts::T_IDS_SAVE == 2 && app::texts::T_menu_quit == 3,
              "the numbers of texts.csv");

int main() {
    TlsHandle h = InitializeQVRlagTls();
    if (h == QVRLANGW_INVALID_HANDLE) return 1;
    return UnInitializeQVRlagTls(h) == 1 ? 0 : 1;
}
