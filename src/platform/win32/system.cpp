// Version query, the message box, giving the processor away.
#include <windows.h>

#include "platform/platform.h"

int PlatVersion(uint32_t *platformId, uint32_t *majorVersion) {
    OSVERSIONINFOW info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;  // 276, the wide record
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (!GetVersionExW(&info)) return 0;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    *platformId = info.dwPlatformId;
    *majorVersion = info.dwMajorVersion;
    return 1;
}

void PlatMessageBox(const QvrWChar *text, const QvrWChar *caption) {
    MessageBoxW(nullptr, text, caption, MB_OK);
}

// Any thread ready on this processor may run, also one of lower priority.
void PlatYield(void) { SwitchToThread(); }
