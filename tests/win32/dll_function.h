// For the test programs that load QVRlangW.dll at run time instead of
// linking it.
#ifndef QVR_TESTS_WIN32_DLL_FUNCTION_H
#define QVR_TESTS_WIN32_DLL_FUNCTION_H

#include <windows.h>

#include <cstring>

namespace qvrtest {

// GetProcAddress's answer as the function's own pointer type (null when the
// module has no such export).
template <typename Function>
Function Resolve(HMODULE module, const char *name) {
    FARPROC found = GetProcAddress(module, name);
    Function function;
    static_assert(sizeof function == sizeof found, "function pointers of one size");
    std::memcpy(&function, &found, sizeof function);
    return function;
}

}  // namespace qvrtest

#endif
