// Module entry of the shared library: the load and unload notifications.
// The module handle is an address inside this module, which is how the
// module's own file is found.
#include "base/context.h"
#include "platform/posix/posix_layer.h"

using namespace qvrcore;

namespace {

__attribute__((constructor)) void ModuleLoaded() {
    ModuleEntryNotification(reinterpret_cast<void *>(&ModuleLoaded));
    PosixModuleNote();
    PosixSharedAttach();
}

__attribute__((destructor)) void ModuleUnloaded() {
    ModuleEntryNotification(reinterpret_cast<void *>(&ModuleLoaded));
    PosixSharedDetach();
    PosixSlotsDetach();
}

}  // namespace
