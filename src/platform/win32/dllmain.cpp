// Module entry of the DLL: every notification records the module handle.
#include <windows.h>

#include "base/context.h"

using namespace qvrcore;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reason;
    (void)reserved;
    return ModuleEntryNotification(instance) == 1 ? TRUE : FALSE;
}
