// What each layer implements behind the seam for the calls that tests can
// make fail. The core calls the Plat* function of platform.h, which the seam
// (seam.cpp, one file for both layers) defines as the fault check and then the
// Layer* function of the same name, the way SQLite's os.c wraps each call of
// its VFS: so injection is written once, and each layer is only the system.
// Every Layer* function has the contract of its Plat* namesake in platform.h.
// Calls without a fault kind (PlatSlotGet first of all, on the path of every
// lookup) go straight to the layer under their Plat* names and pay nothing.
#ifndef QVRLANGW_PLATFORM_LAYER_H
#define QVRLANGW_PLATFORM_LAYER_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

void *LayerLocalAlloc(size_t bytes);
void *LayerGlobalAlloc(size_t bytes);
void *LayerGlobalAllocUnfilled(size_t bytes);
uint32_t LayerSlotAlloc(void);
int LayerSlotSet(uint32_t index, void *value);
size_t LayerFileReadAt(PlatFile *file, uint64_t offset, void *buffer, size_t bytes);
int LayerIniWrite(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key, const QvrWChar *value);
int LayerIniReplace(const QvrWChar *path, const QvrWChar *section, const QvrWChar *key, const QvrWChar *absentText,
                    const QvrWChar *value);

#endif  // QVRLANGW_PLATFORM_LAYER_H
