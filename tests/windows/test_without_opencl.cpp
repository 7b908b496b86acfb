// The plug-in DLL on a machine without OpenCL: ctest runs this program with Wine's OpenCL.dll
// disabled (a DLL override). The DLL still loads, and "Change render:" on the GPU fails every frame
// as on a machine without an OpenCL device, with the host asked to show the message once per
// instance.
#include <gtest/gtest.h>

#include <string>

#include "host/standin/standin.h"
#include "tests/windows/windows_test_support.h"

namespace {

const char* const kNoDevice = "KVN OFX GPU Render Error! OpenCL Error:-1";

// A 2-sample LUT that inverts red.
const char* const kInvertRedCube = "LUT_3D_SIZE 2\n1 0 0\n0 0 0\n1 1 0\n0 1 0\n1 0 1\n0 0 1\n1 1 1\n0 1 1\n";

bool systemOpenCLLoads() {
    HMODULE library = LoadLibraryExW(L"OpenCL.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library) FreeLibrary(library);
    return library != nullptr;
}

class WithoutOpenCL : public ::testing::Test {
protected:
    void SetUp() override {
        // With OpenCL.dll present these tests would prove nothing.
        ASSERT_FALSE(systemOpenCLLoads()) << "OpenCL.dll loads: run this program with WINEDLLOVERRIDES=opencl=d";
        wintest::writeFile(lut, kInvertRedCube);
    }
    wintest::ScratchFolder folder{"no-opencl"};
    std::string lut = folder / "invert red.cube";
};

// A world of the depth with every channel of every pixel at value, in the depth's own units.
standin::World filledWorld(standin::Depth depth, int value) {
    standin::World world(8, 4, depth);
    for (int y = 0; y < world.height(); ++y) {
        for (int x = 0; x < world.width(); ++x) {
            const auto v = static_cast<A_u_char>(value);
            switch (depth) {
                case standin::Depth::Eight: world.setPixel8(x, y, PF_Pixel{v, v, v, v}); break;
                case standin::Depth::Sixteen: world.setPixel16(x, y, PF_Pixel16{v, v, v, v}); break;
                case standin::Depth::Float: world.setPixelFloat(x, y, PF_PixelFloat{value / 255.0f, value / 255.0f,
                                                                                    value / 255.0f, value / 255.0f}); break;
            }
        }
    }
    return world;
}

TEST_F(WithoutOpenCL, GpuFramesFailAsWithoutADeviceShownOncePerInstance) {
    std::shared_ptr<standin::Module> module;
    ASSERT_NO_THROW(module = standin::Module::load(wintest::pluginPath()));
    standin::Host first(module), second(module);
    for (standin::Host* host : {&first, &second}) {
        ASSERT_EQ(host->apply(), PF_Err_NONE);
        host->dialogs().answerNextChooser(lut);
        ASSERT_EQ(host->pressButton("Choose LUT File"), PF_Err_NONE);
        host->setRenderChoice(1);
    }
    // Frames of the two instances in turn, each frame at another depth: every frame fails, and each
    // instance asks for the message to be shown at its first frame only.
    const standin::Depth depths[] = {standin::Depth::Eight, standin::Depth::Sixteen, standin::Depth::Float};
    for (int frame = 0; frame < 3; ++frame) {
        for (standin::Host* host : {&first, &second}) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " of the " + (host == &first ? "first" : "second") +
                         " instance");
            standin::World input = filledWorld(depths[frame], 40);
            standin::World output = filledWorld(depths[frame], 7);
            ASSERT_EQ(host->render(input, output), PF_Err_NONE);
            EXPECT_STREQ(host->lastOutData().return_msg, kNoDevice);
            EXPECT_EQ((host->lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) != 0, frame == 0);
            EXPECT_TRUE(output.samePixels(filledWorld(depths[frame], 7))) << "the output was written";
        }
    }
    EXPECT_TRUE(module->dialogs().messageBoxes().empty());
}

TEST_F(WithoutOpenCL, FxhostLoadsTheDllAndReportsTheMissingDevice) {
    const std::string frame = folder / "frame.pam";
    wintest::writeFile(frame, std::string("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n") +
                                  std::string("\x10\x20\x30\xff\x40\x50\x60\xff", 8));
    const wintest::FxhostRun run = wintest::runFxhost(
        folder, "render --in \"" + frame + "\" --lut \"" + lut + "\" --render gpu --out \"" + (folder / "out.pam") + "\"");
    EXPECT_EQ(run.exitCode, 1u) << run.output;  // fxhost's own failure: the frame was not coloured
    EXPECT_NE(run.output.find(std::string("fxhost: rendering: ") + kNoDevice), std::string::npos) << run.output;
}

}  // namespace
