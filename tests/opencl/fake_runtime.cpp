#include "tests/opencl/fake_runtime.h"

#include <new>
#include <stdexcept>

#include "plugin/opencl_kernels.h"

FakeRuntime::FakeRuntime(std::vector<FakePlatform> platforms_) : platforms(std::move(platforms_)), source(kLutKernelSource) {}

std::size_t FakeRuntime::platformCount() {
    ++platformListings;
    return platforms.size();
}

std::vector<cl::Device> FakeRuntime::devices(std::size_t platform, cl_device_type type) {
    queries.emplace_back(platform, type);
    if (outOfMemory) throw std::bad_alloc();
    const FakePlatform& p = platforms.at(platform);
    if (p.queriesFail) throw cl::Error(CL_INVALID_PLATFORM, "clGetDeviceIDs");
    const bool has = type == CL_DEVICE_TYPE_GPU ? p.gpu : p.cpu;
    if (!has) return {};
    return {realDevice()};
}

cl::Device realDevice() {
    const std::optional<DeviceChoice> choice = findDevice(installedOpenCLRuntime());
    if (!choice) throw std::runtime_error("no OpenCL device on this machine");
    return choice->device;
}
