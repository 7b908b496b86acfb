// The three kernels on the real OpenCL runtime against the plain C++ reference, for every pixel
// format the path colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "plugin/opencl_frame.h"
#include "tests/opencl/path_frame.h"
#include "tests/opencl/reference_grade.h"
#include "tests/opencl/test_image.h"

namespace {

// Colours input into output on state (the process's unless given); returns return_msg.
std::string renderFrame(PF_PixelFormat format, TestImage& input, TestImage& output, const std::vector<float>& lut,
                        int lutSize, float range0, float range1, int blend,
                        OpenCLState& state = processOpenCLState()) {
    HostRecords host;
    PF_LayerDef in = input.world(), out = output.world();
    OpenCLFrame frame = pathFrame(format, in, out, lut, lutSize, blend);
    frame.inputRange0 = range0;
    frame.inputRange1 = range1;
    renderOpenCLFrame(state, installedOpenCLRuntime(), frame, &host.in, &host.out);
    return host.out.return_msg;
}

// The boundary values of a depth and a narrowed input range whose ends are values of them.
struct DepthCase {
    std::vector<double> grid;
    float range0, range1;
};

DepthCase depthCase(Depth depth) {
    if (depth == Depth::U8) return {boundaryGrid(depth), 64 / 255.0f, 191 / 255.0f};
    return {boundaryGrid(depth), 0.25f, 0.75f};
}

struct Layout {
    const char* name;
    int padPixels;
    bool bottomUp;
};
const Layout kLayouts[] = {{"packed", 0, false}, {"bottom-up padded", 3, true}};

class KernelAgreement : public ::testing::TestWithParam<std::tuple<PixelFormatCase, int, int>> {};

TEST_P(KernelAgreement, MatchesReferenceOnBoundaryFrames) {
    const auto& [format, lutSize, blend] = GetParam();
    const DepthCase values = depthCase(format.depth);
    const std::vector<float> lut = randomLut(lutSize, 7u + lutSize);
    for (const Layout& layout : kLayouts) {
        for (const bool narrowed : {false, true}) {
            SCOPED_TRACE(std::string(layout.name) + (narrowed ? ", narrowed range" : ", full range"));
            const float range0 = narrowed ? values.range0 : 0.0f, range1 = narrowed ? values.range1 : 1.0f;
            TestImage input(format.depth, 40, 36, layout.padPixels, layout.bottomUp);
            fillBoundaryFrame(input, values.grid, 11u * lutSize + blend);
            TestImage output(format.depth, 40, 36, layout.padPixels, layout.bottomUp, 0xEE);

            EXPECT_EQ(renderFrame(format.format, input, output, lut, lutSize, range0, range1, blend), "");
            EXPECT_EQ(compareImages(output, referenceOutput(input, lut, lutSize, range0, range1, blend / 255.0f)), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllFormats, KernelAgreement,
    ::testing::Combine(::testing::ValuesIn(kColouredFormats), ::testing::Values(2, 17, 33, 65),
                       ::testing::Values(0, 128, 255)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_lut" + std::to_string(std::get<1>(info.param)) +
               "_blend" + std::to_string(std::get<2>(info.param));
    });

// Every one of the 2^24 8-bit colours through a random table, with the full and a narrowed input
// range and three blends: the 8-bit kernel works on many pixels at once, and a lane that reordered
// a product or a sum, or picked another tetrahedron on a tie, would show on only a few colours.
TEST(EightBitKernel, EveryColourMatchesTheReference) {
    const int side = 4096, lutSize = 33;
    const std::vector<float> lut = randomLut(lutSize, 2024u);
    TestImage input(Depth::U8, side, side);
    auto* in = static_cast<unsigned char*>(input.world().data);
    for (std::size_t i = 0; i < std::size_t(side) * side; ++i) {
        const unsigned char pixel[4] = {static_cast<unsigned char>(i * 7), static_cast<unsigned char>(i >> 16),
                                        static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)};
        std::copy(pixel, pixel + 4, in + 4 * i);
    }
    struct Case {
        float range0, range1;
        int blend;
    };
    const Case cases[] = {{0.0f, 1.0f, 255}, {0.0f, 1.0f, 128}, {64 / 255.0f, 191 / 255.0f, 255}, {64 / 255.0f, 191 / 255.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.range0) + ".." + std::to_string(c.range1) + ", blend " +
                     std::to_string(c.blend));
        TestImage output(Depth::U8, side, side, 0, false, 0xEE);
        ASSERT_EQ(renderFrame(PF_PixelFormat_ARGB32, input, output, lut, lutSize, c.range0, c.range1, c.blend), "");
        const auto* out = static_cast<const unsigned char*>(output.world().data);

        // Each thread checks every threads-th blue value and keeps its first mismatch.
        const ReferenceLut ref{lut.data(), lutSize, c.range0, c.range1};
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<std::string> failures(threads);
        auto check = [&](unsigned first) {
            for (unsigned b = first; b < 256; b += threads)
                for (unsigned g = 0; g < 256; ++g)
                    for (unsigned r = 0; r < 256; ++r) {
                        const std::array<float, 3> rgb = referenceGrade(r / 255.0f, g / 255.0f, b / 255.0f, ref, c.blend / 255.0f);
                        const unsigned char want[4] = {255, referenceChannel8(rgb[0]), referenceChannel8(rgb[1]),
                                                       referenceChannel8(rgb[2])};
                        const unsigned char* got = out + 4 * ((std::size_t(r) << 16) | (g << 8) | b);
                        if (!std::equal(want, want + 4, got)) {
                            failures[first] = "colour " + std::to_string(r) + "," + std::to_string(g) + "," +
                                              std::to_string(b) + " gave " + std::to_string(got[1]) + "," +
                                              std::to_string(got[2]) + "," + std::to_string(got[3]) + ", want " +
                                              std::to_string(want[1]) + "," + std::to_string(want[2]) + "," +
                                              std::to_string(want[3]);
                            return;
                        }
                    }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(check, t);
        for (std::thread& t : pool) t.join();
        for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    }
}

class KernelProperties : public ::testing::TestWithParam<PixelFormatCase> {};

// Blend 0 gives back the clamped input: with the full range the colour comes back unchanged and
// only alpha turns opaque, also for a transparent pixel.
TEST_P(KernelProperties, BlendZeroReturnsTheColourAndMakesAlphaOpaque) {
    const Depth depth = GetParam().depth;
    const std::vector<double> colours =
        depth == Depth::U8 ? std::vector<double>{0, 1, 128, 254, 255}
        : depth == Depth::U16 ? std::vector<double>{0, 1, 16384, 32767, 32768}
                              : std::vector<double>{0.0, 0.125, 0.5, 0.875, 1.0};
    TestImage input(depth, 5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            input.setChannel(x, y, 0, 0);  // transparent
            input.setChannel(x, y, 1, colours[x]);
            input.setChannel(x, y, 2, colours[y]);
            input.setChannel(x, y, 3, colours[(x + y) % 5]);
        }
    TestImage output(depth, 5, 5);
    const std::vector<float> lut = randomLut(17, 3);
    ASSERT_EQ(renderFrame(GetParam().format, input, output, lut, 17, 0.0f, 1.0f, 0), "");
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(output.channel(x, y, 0), whiteOf(depth));
            for (int c = 1; c <= 3; ++c) EXPECT_EQ(output.channel(x, y, c), input.channel(x, y, c)) << x << "," << y;
        }
}

// A LUT beyond white or below black saturates instead of wrapping round.
TEST_P(KernelProperties, IntegerChannelsSaturate) {
    const Depth depth = GetParam().depth;
    std::vector<float> lut = identityLut(2);
    for (std::size_t i = 0; i < lut.size(); i += 4) {
        lut[i] = 2.0f;       // red far above white
        lut[i + 1] = -1.0f;  // green far below black
        lut[i + 2] = 1.0f;   // blue exactly white
    }
    TestImage input(depth, 3, 1);
    for (int x = 0; x < 3; ++x)
        for (int c = 1; c <= 3; ++c) input.setChannel(x, 0, c, whiteOf(depth) * x / 2);
    TestImage output(depth, 3, 1);
    ASSERT_EQ(renderFrame(GetParam().format, input, output, lut, 2, 0.0f, 1.0f, 255), "");
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(output.channel(x, 0, 1), depth == Depth::F32 ? 2.0 : whiteOf(depth));
        EXPECT_EQ(output.channel(x, 0, 2), depth == Depth::F32 ? -1.0 : 0.0);
        EXPECT_EQ(output.channel(x, 0, 3), whiteOf(depth));
    }
}

// The buffers and kernels one frame leaves behind serve the next only where they fit: frames that
// grow, shrink, change depth or LUT size are each coloured as on their own.
TEST(ConsecutiveFrames, EachIsColouredWhateverCameBefore) {
    struct Step {
        PF_PixelFormat format;
        Depth depth;
        int width, height, padPixels;
        bool bottomUp;
        int lutSize;
    };
    const Step steps[] = {
        {PF_PixelFormat_ARGB32, Depth::U8, 16, 8, 0, false, 17},
        {PF_PixelFormat_ARGB32, Depth::U8, 16, 8, 0, false, 65},       // same frame, larger LUT
        {PrPixelFormat_BGRA_4444_32f, Depth::F32, 64, 30, 2, true, 2},  // larger frame, smaller LUT
        {PrPixelFormat_BGRA_4444_16u, Depth::U16, 32, 15, 4, false, 2},
        {PF_PixelFormat_ARGB128, Depth::F32, 16, 15, 2, false, 33},     // same bytes, another depth
        {PrPixelFormat_BGRA_4444_8u, Depth::U8, 5, 3, 0, true, 33},      // much smaller
    };
    OpenCLState state;
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("frame " + std::to_string(i++));
        const std::vector<float> lut = randomLut(step.lutSize, 100u + i);
        TestImage input(step.depth, step.width, step.height, step.padPixels, step.bottomUp);
        fillBoundaryFrame(input, depthCase(step.depth).grid, 50u + i);
        TestImage output(step.depth, step.width, step.height, step.padPixels, step.bottomUp, 0xEE);
        EXPECT_EQ(renderFrame(step.format, input, output, lut, step.lutSize, 0.0f, 1.0f, 180, state), "");
        EXPECT_EQ(compareImages(output, referenceOutput(input, lut, step.lutSize, 0.0f, 1.0f, 180 / 255.0f)), "");
    }
}

// Known answers, worked out by hand rather than by the reference: they share none of its
// arithmetic, so a fault the reference repeats (a swapped axis, a wrong corner, trilinear weights)
// still shows. Integer channels are allowed one step for the truncating store; floats 1e-6.
double knownAnswerTolerance(Depth depth) { return depth == Depth::F32 ? 1e-6 : 1.0; }

// A table of N^3 entries whose entry (r, g, b) is f(r, g, b) / (N - 1), alpha 1.
template <typename F>
std::vector<float> tableOf(int n, F f) {
    std::vector<float> lut;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const std::array<int, 3> e = f(r, g, b);
                for (int c = 0; c < 3; ++c) lut.push_back(static_cast<float>(e[c]) / (n - 1));
                lut.push_back(1.0f);
            }
    return lut;
}

// Colours on the table's lattice (and for 8-bit every 17th value): each component a multiple of
// white / 16.
TestImage latticeFrame(Depth depth) {
    TestImage input(depth, 17, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            input.setChannel(x, y, 0, whiteOf(depth) / 2);
            input.setChannel(x, y, 1, whiteOf(depth) * x / 16);
            input.setChannel(x, y, 2, whiteOf(depth) * y / 16);
            input.setChannel(x, y, 3, whiteOf(depth) * ((x + 2 * y) % 17) / 16);
        }
    return input;
}

class KnownAnswers : public ::testing::TestWithParam<PixelFormatCase> {};

TEST_P(KnownAnswers, IdentityTableGivesTheInputBack) {
    const Depth depth = GetParam().depth;
    TestImage input = latticeFrame(depth);
    TestImage output(depth, 17, 17);
    const auto identity = [](int r, int g, int b) { return std::array<int, 3>{r, g, b}; };
    ASSERT_EQ(renderFrame(GetParam().format, input, output, tableOf(17, identity), 17, 0.0f, 1.0f, 255), "");
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            EXPECT_EQ(output.channel(x, y, 0), whiteOf(depth));
            for (int c = 1; c <= 3; ++c)
                EXPECT_NEAR(output.channel(x, y, c), input.channel(x, y, c), knownAnswerTolerance(depth))
                    << x << "," << y << " channel " << c;
        }
}

// Entry (r, g, b) holds (g, b, r): the output's red is the input's green, its green the input's
// blue and its blue the input's red.
TEST_P(KnownAnswers, ChannelRotatingTableRotatesTheColour) {
    const Depth depth = GetParam().depth;
    TestImage input = latticeFrame(depth);
    TestImage output(depth, 17, 17);
    const auto rotate = [](int r, int g, int b) { return std::array<int, 3>{g, b, r}; };
    ASSERT_EQ(renderFrame(GetParam().format, input, output, tableOf(17, rotate), 17, 0.0f, 1.0f, 255), "");
    const double tolerance = knownAnswerTolerance(depth);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            EXPECT_NEAR(output.channel(x, y, 1), input.channel(x, y, 2), tolerance) << x << "," << y;
            EXPECT_NEAR(output.channel(x, y, 2), input.channel(x, y, 3), tolerance) << x << "," << y;
            EXPECT_NEAR(output.channel(x, y, 3), input.channel(x, y, 1), tolerance) << x << "," << y;
        }
}

// Three equal fractions: (1 - f) C000 + f C111, whatever the six other corners hold (trilinear
// weights would mix them all in).
TEST_P(KnownAnswers, EqualFractionsMixOnlyTheFirstAndLastCorner) {
    const Depth depth = GetParam().depth;
    std::vector<float> lut(8 * 4, 5.0f);
    const float first[3] = {0.1f, 0.2f, 0.3f}, last[3] = {0.9f, 0.8f, 0.7f};
    for (int c = 0; c < 3; ++c) {
        lut[c] = first[c];       // entry 0: (r, g, b) = (0, 0, 0)
        lut[7 * 4 + c] = last[c];  // entry 7: (1, 1, 1)
    }
    // f = 0.2 on the 8-bit scale (51 / 255), 0.25 on the others.
    const double raw = depth == Depth::U8 ? 51.0 : whiteOf(depth) / 4;
    const double f = raw / whiteOf(depth);
    TestImage input(depth, 2, 1);
    for (int x = 0; x < 2; ++x)
        for (int c = 1; c <= 3; ++c) input.setChannel(x, 0, c, raw);
    TestImage output(depth, 2, 1);
    ASSERT_EQ(renderFrame(GetParam().format, input, output, lut, 2, 0.0f, 1.0f, 255), "");
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(output.channel(x, 0, c + 1), ((1 - f) * first[c] + f * last[c]) * whiteOf(depth),
                        knownAnswerTolerance(depth))
                << "channel " << c + 1;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, KnownAnswers, ::testing::ValuesIn(kColouredFormats),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(AllFormats, KernelProperties, ::testing::ValuesIn(kColouredFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
