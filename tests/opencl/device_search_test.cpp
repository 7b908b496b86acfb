// Which device the setup picks from the platforms the runtime lists.
#include <gtest/gtest.h>

#include "tests/opencl/fake_runtime.h"

namespace {

constexpr cl_device_type GPU = CL_DEVICE_TYPE_GPU;
constexpr cl_device_type CPU = CL_DEVICE_TYPE_CPU;
using Query = std::pair<std::size_t, cl_device_type>;

struct SearchCase {
    const char* name;
    std::vector<FakePlatform> platforms;
    bool found;
    std::size_t platform;
    cl_device_type type;
    std::vector<Query> queries;  // the queries made, in order: the search stops at the first hit
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

const SearchCase kSearchCases[] = {
    {"OnlyACpu", {{false, true}}, true, 0, CPU, {{0, GPU}, {0, CPU}}},
    {"CpuPlatformThenGpuPlatform", {{false, true}, {true, false}}, true, 1, GPU, {{0, GPU}, {1, GPU}}},
    {"TwoCpuPlatforms", {{false, true}, {false, true}}, true, 0, CPU, {{0, GPU}, {1, GPU}, {0, CPU}}},
    {"GpusOfEveryPlatformBeforeAnyCpu", {{false, true}, {false, true}, {true, true}}, true, 2, GPU,
     {{0, GPU}, {1, GPU}, {2, GPU}}},
    {"TwoGpuPlatforms", {{true, true}, {true, false}}, true, 0, GPU, {{0, GPU}}},
    {"FailingQueryYieldsNone", {{true, true, true}, {false, true}}, true, 1, CPU,
     {{0, GPU}, {1, GPU}, {0, CPU}, {1, CPU}}},
    {"PlatformWithoutDevices", {{false, false}}, false, 0, 0, {{0, GPU}, {0, CPU}}},
    {"NoPlatform", {}, false, 0, 0, {}},
};

class DeviceSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(DeviceSearch, PicksGpusFirstThenCpusEarlierPlatformFirst) {
    const SearchCase& c = GetParam();
    FakeRuntime runtime(c.platforms);
    const std::optional<DeviceChoice> choice = findDevice(runtime);
    ASSERT_EQ(choice.has_value(), c.found);
    if (c.found) {
        EXPECT_EQ(choice->platform, c.platform);
        EXPECT_EQ(choice->type, c.type);
        EXPECT_NE(choice->device(), nullptr);
    }
    EXPECT_EQ(runtime.queries, c.queries);
}

INSTANTIATE_TEST_SUITE_P(Platforms, DeviceSearch, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstalledRuntime, FindsTheMachinesCpuDevice) {
    const std::optional<DeviceChoice> choice = findDevice(installedOpenCLRuntime());
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->device.getInfo<CL_DEVICE_TYPE>() & CL_DEVICE_TYPE_CPU, CL_DEVICE_TYPE_CPU);
}

// The device the search chose is the one the context and program are made for.
TEST(Setup, BuildsTheProgramForTheChosenDevice) {
    FakeRuntime runtime({{false, true}, {true, false}});
    OpenCLState state;
    ASSERT_TRUE(ensureOpenCLSetup(state, runtime));
    EXPECT_TRUE(state.loaded);
    ASSERT_NE(state.program(), nullptr);
    EXPECT_EQ(state.program.getBuildInfo<CL_PROGRAM_BUILD_STATUS>(state.device), CL_BUILD_SUCCESS);
    EXPECT_EQ(state.context.getInfo<CL_CONTEXT_DEVICES>().size(), 1u);

    // Once made, the setup is not run again.
    ASSERT_TRUE(ensureOpenCLSetup(state, runtime));
    EXPECT_EQ(runtime.platformListings, 1);
}

}  // namespace
