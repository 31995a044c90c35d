// The file route by the version, the message box, giving the processor away.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_layer.h"

bool Win32WideOpenQualifies(uint32_t platformId, uint32_t majorVersion) {
    return platformId == VER_PLATFORM_WIN32_NT && majorVersion >= 5;
}

int PlatWideFileOpen(void) {
    OSVERSIONINFOW info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;  // 276, the wide record
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    const BOOL known = GetVersionExW(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return known && Win32WideOpenQualifies(info.dwPlatformId, info.dwMajorVersion) ? 1 : 0;
}

void PlatMessageBox(const QvrWChar *text, const QvrWChar *caption) {
    MessageBoxW(nullptr, text, caption, MB_OK);
}

// Any thread ready on this processor may run, also one of lower priority.
void PlatYield(void) { SwitchToThread(); }
