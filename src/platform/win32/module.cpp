// The module's own file name.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_layer.h"

namespace {
// Written by the module entry, which the loader runs before any export can be
// called; read only after it.
void *g_module = nullptr;
}  // namespace

void Win32ModuleNote(void *instance) { g_module = instance; }

void *PlatModuleHandle(void) { return g_module; }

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
