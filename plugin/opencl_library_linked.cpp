// This build links the OpenCL library into the module: if the module loaded, so did the library.
#include "plugin/opencl_device.h"

bool openCLLibraryPresent() { return true; }
