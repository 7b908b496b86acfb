// The process-wide OpenCL device, context and program of the render path, and the device search.
#pragma once

#include <CL/opencl.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the setup sees of the OpenCL runtime: its platforms and their devices by type, and the
// program text to build. The installed runtime is what ships; tests present platforms of their own.
class OpenCLRuntime {
public:
    virtual ~OpenCLRuntime() = default;
    // Platforms in the order the runtime lists them.
    virtual std::size_t platformCount() = 0;
    // Devices of one type (CL_DEVICE_TYPE_GPU or CL_DEVICE_TYPE_CPU) on platform `platform`, an
    // index into the list of the last platformCount(). May throw cl::Error; a failing query counts
    // as yielding none.
    virtual std::vector<cl::Device> devices(std::size_t platform, cl_device_type type) = 0;
    virtual std::string kernelSource() = 0;
};

// The runtime installed on this machine (through the ICD loader), with the three LUT kernels. It
// lists no platform when the OpenCL library cannot be called.
OpenCLRuntime& installedOpenCLRuntime();

// Whether the OpenCL library can be called: where the module links it, whenever the module loaded;
// the Windows DLL binds the system's OpenCL.dll at its first call and checks here first that it
// loads and has every function the render path calls.
bool openCLLibraryPresent();

struct DeviceChoice {
    cl::Device device;
    std::size_t platform = 0;
    cl_device_type type = 0;
};

// GPUs of every platform first, then CPUs; among equals the earlier platform. The first device of
// the first list that is not empty wins; nothing when no platform offers either.
std::optional<DeviceChoice> findDevice(OpenCLRuntime& runtime);

// What one frame uses besides the program, kept for the next frame: allocating frame-sized buffers
// anew at every frame costs more than the copies themselves. A buffer is made again when a frame
// needs another size; everything is dropped after a failed frame.
struct FrameObjects {
    cl::CommandQueue queue;
    std::map<std::string, cl::Kernel> kernels;  // by kernel name
    cl::Buffer lut, source, destination;
    std::size_t lutBytes = 0, imageBytes = 0;
};

struct OpenCLState {
    bool loaded = false;  // setup attempted; cleared after a failed build so the next frame retries
    cl::Device device;
    cl::Context context;
    cl::Program program;  // built for device; empty when no device was found
    FrameObjects frame;   // empty until a frame has been coloured
};

// The one state of the process: made on first use, released when the library is unloaded.
OpenCLState& processOpenCLState();

// Runs the setup when state.loaded is false. Returns false when the frame must end here (the build
// failed, with its log on the standard output and in a message box, or the setup threw); true when
// the frame goes on, also when no device exists (state.program then stays empty). When the setup
// threw, *failure (if given) receives the error for the frame's message: the OpenCL error code, or
// CL_OUT_OF_HOST_MEMORY for an allocation failure; otherwise it is left alone.
bool ensureOpenCLSetup(OpenCLState& state, OpenCLRuntime& runtime, cl_int* failure = nullptr);

// The OpenCL error an exception stands for: its code, or CL_OUT_OF_HOST_MEMORY for anything else
// (in practice a failed allocation). Call from a catch block only.
cl_int currentOpenCLError() noexcept;
