// Module entry of the DLL: every notification hands over the module handle,
// which the layer keeps.
#include <windows.h>

#include "platform/win32/win32_layer.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reason;
    (void)reserved;
    Win32ModuleNote(instance);
    return TRUE;
}
