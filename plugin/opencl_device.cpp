#include "plugin/opencl_device.h"

#include <cstdio>

#include "bridge/message_box.h"
#include "plugin/opencl_kernels.h"

namespace {

class InstalledRuntime : public OpenCLRuntime {
public:
    std::size_t platformCount() override {
        platforms.clear();
        if (!openCLLibraryPresent()) return 0;  // every frame then fails as without a device
        // The ICD loader reports "no platform" as an error; it means the same as an empty list.
        try {
            cl::Platform::get(&platforms);
        } catch (const cl::Error&) {
            platforms.clear();
        }
        return platforms.size();
    }

    std::vector<cl::Device> devices(std::size_t platform, cl_device_type type) override {
        std::vector<cl::Device> found;
        if (platform < platforms.size()) platforms[platform].getDevices(type, &found);
        return found;
    }

    std::string kernelSource() override { return kLutKernelSource; }

private:
    std::vector<cl::Platform> platforms;
};

std::vector<cl::Device> devicesOrNone(OpenCLRuntime& runtime, std::size_t platform, cl_device_type type) {
    try {
        return runtime.devices(platform, type);
    } catch (const cl::Error&) {
        return {};
    }
}

void reportBuildFailure(cl_int result, const std::string& log) {
    const std::string message = std::to_string(result) + " Error building: " + log;
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    showMessage("Error building 3DLUT shader", message);
}

}  // namespace

OpenCLRuntime& installedOpenCLRuntime() {
    static InstalledRuntime runtime;
    return runtime;
}

std::optional<DeviceChoice> findDevice(OpenCLRuntime& runtime) {
    const std::size_t n = runtime.platformCount();
    for (std::size_t k = 0; k < 2 * n; ++k) {
        const cl_device_type type = k < n ? CL_DEVICE_TYPE_GPU : CL_DEVICE_TYPE_CPU;
        const std::size_t platform = k < n ? k : k - n;
        std::vector<cl::Device> found = devicesOrNone(runtime, platform, type);
        if (!found.empty()) return DeviceChoice{found.front(), platform, type};
    }
    return std::nullopt;
}

OpenCLState& processOpenCLState() {
    static OpenCLState state;
    return state;
}

cl_int currentOpenCLError() noexcept {
    try {
        throw;
    } catch (const cl::Error& e) {
        return e.err() != CL_SUCCESS ? e.err() : CL_OUT_OF_HOST_MEMORY;
    } catch (...) {
        return CL_OUT_OF_HOST_MEMORY;
    }
}

bool ensureOpenCLSetup(OpenCLState& state, OpenCLRuntime& runtime, cl_int* failure) {
    if (state.loaded) return true;
    state.loaded = true;
    state.frame = FrameObjects{};
    try {
        const std::optional<DeviceChoice> choice = findDevice(runtime);
        if (!choice) return true;  // not searched again in this process; every frame reports it

        state.device = choice->device;
        state.context = cl::Context(state.device);
        // The compiler is handed the text with its terminating NUL counted in the length.
        const std::string text = runtime.kernelSource();
        state.program = cl::Program(state.context, std::string(text.c_str(), text.size() + 1));
        const cl_device_id id = state.device();
        const cl_int result = clBuildProgram(state.program(), 1, &id, nullptr, nullptr, nullptr);
        if (result != CL_SUCCESS) {
            reportBuildFailure(result, state.program.getBuildInfo<CL_PROGRAM_BUILD_LOG>(state.device));
            state.loaded = false;
            return false;
        }
        return true;
    } catch (...) {
        if (failure) *failure = currentOpenCLError();
        state.loaded = false;
        return false;
    }
}
