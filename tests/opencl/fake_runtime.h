// An OpenCL runtime of made-up platforms for the setup tests. Every device it hands out is the
// machine's real CPU device, so a choice can also be built and run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plugin/opencl_device.h"

struct FakePlatform {
    bool gpu = false;
    bool cpu = false;
    bool queriesFail = false;  // every device query of this platform raises an OpenCL error
};

class FakeRuntime : public OpenCLRuntime {
public:
    explicit FakeRuntime(std::vector<FakePlatform> platforms);

    std::size_t platformCount() override;
    std::vector<cl::Device> devices(std::size_t platform, cl_device_type type) override;
    std::string kernelSource() override { return source; }

    std::vector<FakePlatform> platforms;
    std::string source;                                           // the real kernels unless replaced
    bool outOfMemory = false;                                     // every device query fails to allocate
    int platformListings = 0;                                     // calls of platformCount
    std::vector<std::pair<std::size_t, cl_device_type>> queries;  // device queries, in order
};

// The machine's real device (PoCL's CPU device here).
cl::Device realDevice();
