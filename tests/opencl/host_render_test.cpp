// The OpenCL choice of "Change render:" through the stand-in host with the real module: every depth
// in After Effects and Premiere Pro, against the plain C++ reference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "tests/opencl/host_frames.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    // The process id in the name keeps concurrently running test processes out of each other's
    // folder; create_directories also makes any missing parents.
    TempFolder() : path_(fs::temp_directory_path() / ("kolvane-opencl-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing when the removal fails.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// The boundary values of a depth and a narrowed input range (exact in a .cube file) whose upper end
// one of them reaches exactly.
struct DepthCase {
    std::vector<double> grid;
    float range0, range1;
};

DepthCase depthCase(Depth depth) {
    // For 8-bit the upper end 1.0 is 255/255, a grid value. For the other depths 0.75 is reached
    // exactly, for example 24576/32768 in 16-bit.
    if (depth == Depth::U8) return {boundaryGrid(depth), 0.25f, 1.0f};
    return {boundaryGrid(depth), 0.25f, 0.75f};
}

struct Layout {
    const char* name;
    standin::RowOrder order;
    int extraRowBytes;
};
// The second layout stores rows bottom-up with 48 extra bytes each, so its row stride differs from
// width times pixel size.
const Layout kLayouts[] = {{"top-down", standin::RowOrder::TopDown, 0},
                           {"bottom-up padded", standin::RowOrder::BottomUp, 48}};


using HostCase = std::tuple<standin::HostApp, Depth, int, int>;  // app, depth, LUT size, Blend

class OpenCLThroughHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(OpenCLThroughHost, ColoursLikeTheReference) {
    const auto& [app, depth, lutSize, blend] = GetParam();
    const DepthCase values = depthCase(depth);
    // The seed mixes LUT size and Blend, so each parameter case gets its own table.
    const std::vector<float> lut = randomLut(lutSize, 31u * lutSize + blend);
    TempFolder folder;

    standin::Host host(standin::Module::load(KOLVANE_PLUGIN_PATH), app);
    // The module must accept apply before the Blend and render choice are set on it.
    ASSERT_EQ(host.apply(), PF_Err_NONE);
    host.setBlend(blend);
    host.setRenderChoice(1);

    // One host serves both ranges: each pass writes its own .cube file and chooses it again, so
    // the second render also shows the newly chosen LUT being used.
    for (const bool narrowed : {false, true}) {
        const float range0 = narrowed ? values.range0 : 0.0f, range1 = narrowed ? values.range1 : 1.0f;
        const std::string cube = folder.file(narrowed ? "narrowed.cube" : "full.cube");
        writeCubeFile(cube, lut, lutSize, range0, range1);
        ASSERT_EQ(chooseLut(host, cube), "");

        for (const Layout& layout : kLayouts) {
            SCOPED_TRACE(std::string(layout.name) + (narrowed ? ", narrowed range" : ", full range"));
            TestImage source(depth, 40, 36);
            // With 40 by 36 = 1440 pixels, the 1000 or 1331 grid combinations (10 or 11 values
            // cubed) all fit in one frame; the bool adds 0 or 1 to the seed.
            fillBoundaryFrame(source, values.grid, 7u * lutSize + blend + narrowed);
            standin::World input(40, 36, hostDepth(depth), layout.order, layout.extraRowBytes);
            standin::World output(40, 36, hostDepth(depth), layout.order, layout.extraRowBytes);
            copyPixels(source, input);

            ASSERT_EQ(host.render(input, output), PF_Err_NONE);
            // An empty return_msg and no message boxes mean the render reported no error to the
            // host.
            EXPECT_STREQ(host.lastOutData().return_msg, "");
            EXPECT_TRUE(host.dialogs().messageBoxes().empty());
            // Blend is passed on the 0..1 scale, so 128 becomes about 0.502.
            EXPECT_EQ(compareImages(pixelsOf(output), referenceOutput(source, lut, lutSize, range0, range1, blend / 255.0f)),
                      "");
        }
    }
}

// 2 apps times 3 depths times 4 LUT sizes times 3 blends give 72 cases.
INSTANTIATE_TEST_SUITE_P(
    AppsDepthsLutsBlends, OpenCLThroughHost,
    ::testing::Combine(::testing::Values(standin::HostApp::AfterEffects, standin::HostApp::Premiere),
                       ::testing::Values(Depth::U8, Depth::U16, Depth::F32), ::testing::Values(2, 17, 33, 65),
                       ::testing::Values(0, 128, 255)),
    [](const auto& info) {
        // Names read as app, depth, LUT size and Blend, for example ..._8u_lut17_blend128.
        return std::string(standin::appName(std::get<0>(info.param))) + "_" + depthName(std::get<1>(info.param)) + "_lut" +
               std::to_string(std::get<2>(info.param)) + "_blend" + std::to_string(std::get<3>(info.param));
    });

}  // namespace
