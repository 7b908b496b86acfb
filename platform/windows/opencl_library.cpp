// The Windows DLL binds OpenCL.dll at its first OpenCL call (a delay-load import), so the plug-in
// loads on a machine without OpenCL. A first call into a library that is missing, or that lacks one
// of the functions, would raise a system exception inside the host; the render path asks here
// before its first call instead. The library is taken from the system folder only, never from the
// host's folder or the current one, and stays loaded for the life of the process: the delay-load
// binding then finds it among the loaded modules and calls into this same copy.
#include <windows.h>

#include "plugin/opencl_device.h"

namespace {

// Every function of the delay-load import library, from the same list (opencl.def).
constexpr const char* kCalledFunctions[] = {
#include "opencl_functions.inc"
};

bool loadSystemOpenCL() {
    HMODULE library = LoadLibraryExW(L"OpenCL.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return false;
    for (const char* name : kCalledFunctions) {
        if (!GetProcAddress(library, name)) {
            FreeLibrary(library);
            return false;
        }
    }
    return true;
}

}  // namespace

bool openCLLibraryPresent() {
    static const bool present = loadSystemOpenCL();
    return present;
}
