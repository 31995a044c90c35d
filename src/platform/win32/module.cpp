// The module's own file name.
#include <windows.h>

#include "platform/platform.h"

QvrWChar PlatPathSeparator(void) { return L'\\'; }

int PlatModuleFileName(void *module, QvrWChar *buffer, uint32_t capacity) {
    if (capacity == 0) return 0;
    DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), buffer, capacity);
    // A name that fills the buffer was cut (older systems do not even
    // terminate it): refuse it rather than use a part of it.
    if (n == 0 || n >= capacity) {
        buffer[0] = 0;
        return 0;
    }
    buffer[n] = 0;
    return 1;
}
