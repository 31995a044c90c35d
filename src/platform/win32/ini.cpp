// INI files: the system's profile API.
#include <windows.h>

#include "platform/platform.h"

uint32_t PlatIniRead(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                     const PlatChar *defaultText, PlatChar *buffer, uint32_t capacity) {
    if (capacity == 0) return 0;
    return GetPrivateProfileStringW(section, key, defaultText, buffer, capacity, path);
}

int PlatIniWrite(const PlatChar *path, const PlatChar *section, const PlatChar *key,
                 const PlatChar *value) {
    if (PlatFaultHit(kPlatFaultIniWrite)) return 0;
    return WritePrivateProfileStringW(section, key, value, path) == TRUE ? 1 : 0;
}
