// Module entry of the shared library: the load and unload notifications.
// The layer keeps the module's handle (PosixModuleNote), the base address of
// this module, which is how the module's own file is found.
#include "platform/posix/posix_layer.h"

namespace {

__attribute__((constructor)) void ModuleLoaded() {
    PosixModuleNote();
    PosixSharedAttach();
}

__attribute__((destructor)) void ModuleUnloaded() {
    PosixSharedDetach();
    PosixSlotsDetach();
}

}  // namespace
