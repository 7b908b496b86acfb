// What a frame does when the OpenCL path cannot colour it: no device, a program that does not
// build, a launch that fails, a pixel format it does not know, an output of another size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog_hooks.h"
#include "plugin/opencl_frame.h"
#include "tests/opencl/fake_runtime.h"
#include "tests/opencl/path_frame.h"
#include "tests/opencl/test_image.h"

namespace {

struct Box {
    std::string title, text;
};

// Records the message boxes the path shows instead of putting them on screen.
class RecordedBoxes {
public:
    RecordedBoxes() {
        const KolvaneDialogHooks hooks{this, &RecordedBoxes::onBox, nullptr, nullptr};
        KolvaneSetDialogHooks(&hooks);
    }
    ~RecordedBoxes() { KolvaneSetDialogHooks(nullptr); }
    std::vector<Box> boxes;

private:
    static int onBox(void* ctx, const char* title, const char* text, int, int) {
        static_cast<RecordedBoxes*>(ctx)->boxes.push_back({title, text});
        return 0;
    }
};

constexpr unsigned char kUntouched = 0xEE;

// One 8-bit frame with a LUT, its in_data and out_data; the output starts as kUntouched bytes.
struct Frame {
    explicit Frame(PF_PixelFormat format = PrPixelFormat_BGRA_4444_8u, TestImage out = TestImage(Depth::U8, 8, 6, 0, false, kUntouched))
        : input(Depth::U8, 8, 6), output(std::move(out)), lut(randomLut(17, 5)) {
        fillBoundaryFrame(input, {0, 77, 255}, 1);
        inWorld = input.world();
        outWorld = output.world();
        frame = pathFrame(format, inWorld, outWorld, lut, 17, 200);
    }
    void render(OpenCLState& state, OpenCLRuntime& runtime) {
        host.out = PF_OutData{};
        renderOpenCLFrame(state, runtime, frame, &host.in, &host.out);
    }
    bool outputUntouched() const {
        for (unsigned char b : output.bytes())
            if (b != kUntouched) return false;
        return true;
    }
    TestImage expected() const { return referenceOutput(input, lut, 17, 0.0f, 1.0f, 200 / 255.0f); }

    TestImage input, output;
    std::vector<float> lut;
    PF_LayerDef inWorld{}, outWorld{};
    OpenCLFrame frame;
    HostRecords host;
};

const char* const kBrokenSource = "__kernel void kVignetteCL8u(__global uchar* srcImg) { this is not OpenCL C }";

TEST(BuildFailure, ShowsTheLogWritesNoOutputAndRetriesAtTheNextFrame) {
    RecordedBoxes recorded;
    FakeRuntime runtime({{false, true}});
    runtime.source = kBrokenSource;
    OpenCLState state;
    Frame frame;

    ::testing::internal::CaptureStdout();
    frame.render(state, runtime);
    const std::string printed = ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(recorded.boxes.size(), 1u);
    EXPECT_EQ(recorded.boxes[0].title, "Error building 3DLUT shader");
    const std::string prefix = std::to_string(CL_BUILD_PROGRAM_FAILURE) + " Error building: ";
    EXPECT_EQ(recorded.boxes[0].text.rfind(prefix, 0), 0u) << recorded.boxes[0].text;
    EXPECT_GT(recorded.boxes[0].text.size(), prefix.size()) << "the build log is missing";
    EXPECT_EQ(printed, recorded.boxes[0].text + "\n");
    EXPECT_TRUE(frame.outputUntouched());
    EXPECT_STREQ(frame.host.out.return_msg, "");
    EXPECT_FALSE(state.loaded);

    // Every OpenCL frame tries again, with its message, until the build succeeds.
    ::testing::internal::CaptureStdout();
    frame.render(state, runtime);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorded.boxes.size(), 2u);
    EXPECT_TRUE(frame.outputUntouched());

    runtime.source = installedOpenCLRuntime().kernelSource();
    frame.render(state, runtime);
    EXPECT_EQ(recorded.boxes.size(), 2u);
    EXPECT_TRUE(state.loaded);
    EXPECT_EQ(compareImages(frame.output, frame.expected()), "");
}

std::string openCLMessage(cl_int code) { return "KVN OFX GPU Render Error! OpenCL Error:" + std::to_string(code); }

// Every frame carries the message; the host is asked to display it once per instance and code
// (playback without a device must not raise a dialog a frame).
TEST(NoDevice, EveryFrameReportsTheErrorAndTheSearchIsNotRepeated) {
    RecordedBoxes recorded;
    for (const std::vector<FakePlatform>& platforms : {std::vector<FakePlatform>{}, {{false, false}}}) {
        FakeRuntime runtime(platforms);
        OpenCLState state;
        for (int instance = 0; instance < 2; ++instance) {
            std::vector<cl_int> shown;
            Frame frame;
            frame.frame.shownErrors = &shown;
            for (int i = 0; i < 3; ++i) {
                frame.render(state, runtime);
                EXPECT_EQ(std::string(frame.host.out.return_msg), openCLMessage(CL_DEVICE_NOT_FOUND));
                EXPECT_EQ(bool(frame.host.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE), i == 0)
                    << "instance " << instance << " frame " << i;
                EXPECT_TRUE(frame.outputUntouched());
            }
        }
        EXPECT_EQ(runtime.platformListings, 1);
    }
    EXPECT_TRUE(recorded.boxes.empty());
}

// A setup that runs out of memory is reported like any OpenCL failure, and retried at the next
// frame; another error code of the same instance is displayed again.
TEST(SetupOutOfMemory, IsReportedAndTheNextFrameTriesAgain) {
    RecordedBoxes recorded;
    FakeRuntime runtime({{false, true}});
    runtime.outOfMemory = true;
    OpenCLState state;
    std::vector<cl_int> shown{CL_DEVICE_NOT_FOUND};
    Frame frame;
    frame.frame.shownErrors = &shown;
    frame.render(state, runtime);
    EXPECT_EQ(std::string(frame.host.out.return_msg), openCLMessage(CL_OUT_OF_HOST_MEMORY));
    EXPECT_TRUE(frame.host.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_TRUE(frame.outputUntouched());
    EXPECT_FALSE(state.loaded);

    frame.render(state, runtime);
    EXPECT_EQ(std::string(frame.host.out.return_msg), openCLMessage(CL_OUT_OF_HOST_MEMORY));
    EXPECT_FALSE(frame.host.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);

    runtime.outOfMemory = false;
    frame.render(state, runtime);
    EXPECT_STREQ(frame.host.out.return_msg, "");
    EXPECT_EQ(compareImages(frame.output, frame.expected()), "");
    EXPECT_TRUE(recorded.boxes.empty());
}

// Kernels of the right names that take one argument too few: setting the ninth fails.
const char* const kEightArgumentSource = R"CLC(
__kernel void kVignetteCL8u(__global uchar* srcImg, __global uchar* dstImg, const int height, const int rowBytes,
                            __global const float4* p_LUT, const int p_LutSize, const float p_InputRange0,
                            const float p_InputRange1) {}
)CLC";

TEST(LaunchError, GoesIntoTheMessageTextAndLeavesTheOutputAlone) {
    RecordedBoxes recorded;
    FakeRuntime runtime({{false, true}});
    runtime.source = kEightArgumentSource;
    OpenCLState state;
    Frame frame;
    frame.render(state, runtime);
    EXPECT_EQ(std::string(frame.host.out.return_msg),
              "KVN OFX GPU Render Error! OpenCL Error:" + std::to_string(CL_INVALID_ARG_INDEX));
    EXPECT_TRUE(frame.host.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_TRUE(frame.outputUntouched());
    EXPECT_TRUE(recorded.boxes.empty());
}

// A frame the runtime refuses (here: an input without rowbytes) is reported, and the next frame
// is coloured as usual.
TEST(FailedFrame, TheNextFrameIsColoured) {
    OpenCLState state;
    Frame good;
    good.render(state, installedOpenCLRuntime());
    ASSERT_STREQ(good.host.out.return_msg, "");

    Frame refused;
    refused.inWorld.rowbytes = 0;
    refused.render(state, installedOpenCLRuntime());
    EXPECT_EQ(std::string(refused.host.out.return_msg).rfind("KVN OFX GPU Render Error! OpenCL Error:-", 0), 0u)
        << refused.host.out.return_msg;
    EXPECT_TRUE(refused.outputUntouched());

    Frame next;
    next.render(state, installedOpenCLRuntime());
    EXPECT_STREQ(next.host.out.return_msg, "");
    EXPECT_EQ(compareImages(next.output, next.expected()), "");
}

TEST(UnknownPixelFormat, WritesNothingAndSaysNothing) {
    RecordedBoxes recorded;
    for (const PF_PixelFormat format : {PF_PixelFormat_INVALID, PF_PixelFormat{0}, PF_PixelFormat{0x61726762}}) {
        Frame frame(format);
        frame.render(processOpenCLState(), installedOpenCLRuntime());
        EXPECT_TRUE(frame.outputUntouched()) << std::hex << format;
        EXPECT_STREQ(frame.host.out.return_msg, "");
        EXPECT_EQ(frame.host.out.out_flags, 0);
    }
    EXPECT_TRUE(recorded.boxes.empty());
}

// An output world of another layout receives the rows both worlds have, each where its own rowbytes
// put it, and nothing beyond them.
struct OutputShape {
    const char* name;
    int height;
    int padPixels;
    bool bottomUp;
};
void PrintTo(const OutputShape& shape, std::ostream* os) { *os << shape.name; }
const OutputShape kOutputShapes[] = {
    {"SameShape", 6, 0, false},         {"WiderRows", 6, 5, false},  {"FewerRows", 3, 0, false},
    {"MoreRowsAndPadding", 11, 2, false}, {"BottomUp", 6, 0, true},   {"BottomUpFewerRows", 4, 1, true},
};

class OutputOfAnotherShape : public ::testing::TestWithParam<OutputShape> {};

TEST_P(OutputOfAnotherShape, ReceivesTheOverlappingRowsOnly) {
    const OutputShape& shape = GetParam();
    Frame frame(PrPixelFormat_BGRA_4444_8u, TestImage(Depth::U8, 8, shape.height, shape.padPixels, shape.bottomUp, kUntouched));
    frame.render(processOpenCLState(), installedOpenCLRuntime());
    ASSERT_STREQ(frame.host.out.return_msg, "");

    const TestImage expected = frame.expected();
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c) {
                const double want = y < 6 ? expected.channel(x, y, c) : kUntouched;
                ASSERT_EQ(frame.output.channel(x, y, c), want) << "pixel " << x << "," << y << " channel " << c;
            }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OutputOfAnotherShape, ::testing::ValuesIn(kOutputShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
