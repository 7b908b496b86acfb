// RENDER: copy-through cases, the render choice, the CPU result against the engine's lookup,
// deep frames and the hidden layer's check-out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/lut.h"
#include "core/lut_cpu.h"
#include "host/api/ae_suites.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::appliedHost;
using plugintest::chooseLut;
using plugintest::record;
using plugintest::Rgb;
using standin::Depth;
using standin::Host;
using standin::HostApp;
using standin::RowOrder;
using standin::World;

// The identity colour is put through v*v*(3-2v), which fixes 0, 0.5 and 1 and pulls other values
// apart, e.g. 0.25 becomes 0.15625.
Rgb contrast(int r, int g, int b, int n) {
    const Rgb c = plugintest::identity(r, g, b, n);
    auto s = [](float v) { return v * v * (3 - 2 * v); };
    return {s(c.g), s(c.b), s(c.r)};  // also swaps channels, so a wrong channel order shows
}

// Every sample is the same colour, so the output does not depend on the input or on how it is
// interpolated.
Rgb constant(int, int, int, int) { return {0.25f, 0.5f, 0.75f}; }

// Fills only each row's pixel bytes with 0x5A, the same span that untouched reads back, so any
// write by the render is visible.
World sentinel(int w, int h, Depth depth = Depth::Eight) {
    World out(w, h, depth);
    for (int y = 0; y < h; ++y) std::memset(out.row(y), 0x5A, static_cast<size_t>(w) * World::bytesPerPixel(depth));
    return out;
}

bool untouched(const World& out) {
    const int bytes = out.width() * World::bytesPerPixel(out.depth());
    for (int y = 0; y < out.height(); ++y)
        for (int i = 0; i < bytes; ++i)
            if (out.row(y)[i] != 0x5A) return false;
    return true;
}

// Loads the same cube file the plugin was given, so the expected pixels are computed from the same
// table.
Lut readLut(const std::string& path) {
    std::string blob;
    return Lut::loadFromFile(path, blob, true, 0);
}

// This host was never given an applied instance, only global and parameter setup, so even with the
// CPU choice the output is not written.
TEST(Render, WithoutSequenceDataTheOutputIsLeftAsItWas) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    World in = plugintest::testFrame8(8, 4);
    World out = sentinel(8, 4);
    host.setRenderChoice(2);
    EXPECT_EQ(host.render(in, out), PF_Err_NONE);
    EXPECT_TRUE(untouched(out));
}

// Choices 0 and 3 are outside the popup's two entries and still copy here, because the copy
// happens before the choice matters when no LUT is loaded.
TEST(Render, WithoutALutEveryChoiceCopiesTheInput) {
    auto host = appliedHost();
    for (A_long choice : {0, 1, 2, 3}) {
        World in = plugintest::testFrame8(13, 7);
        World out = sentinel(13, 7);
        host->setRenderChoice(choice);
        EXPECT_EQ(host->render(in, out), PF_Err_NONE) << choice;
        EXPECT_TRUE(out.samePixels(in)) << choice;
    }
}

TEST(Render, EmptyInputIsCopiedThrough) {
    auto host = appliedHost();
    // Choice 2 is the CPU entry and 1 the GPU entry of the "GPU(OpenCL)|CPU" popup.
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("empty-frame.cube", 5, contrast)), PF_Err_NONE);
    host->setRenderChoice(2);
    for (A_long choice : {2, 1})
        for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
            host->setRenderChoice(choice);
            World in(w, h, Depth::Eight);
            World out(w, h, Depth::Eight);
            EXPECT_EQ(host->render(in, out), PF_Err_NONE);
            // The host was asked for one copy of this input into this output, and nothing else.
            const std::vector<standin::PixelRequest> asked = host->lastPixelRequests();
            ASSERT_EQ(asked.size(), 1u) << choice << " " << w << "x" << h;
            EXPECT_EQ(asked[0].kind, standin::PixelRequest::Copy);
            EXPECT_EQ(asked[0].source, in.def()->data);
            EXPECT_EQ(asked[0].destination, out.def()->data);
            // An empty return message shows the empty frame raised no error text.
            EXPECT_STREQ(host->lastOutData().return_msg, "");
        }
}

// With a LUT loaded, choices other than 1 and 2 (including -1) leave the output untouched rather
// than copying it.
TEST(Render, NoRenderChoiceWritesNoOutput) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("none.cube", 5, contrast)), PF_Err_NONE);
    for (A_long choice : {0, 3, -1}) {
        World in = plugintest::testFrame8(9, 5);
        World out = sentinel(9, 5);
        host->setRenderChoice(choice);
        EXPECT_EQ(host->render(in, out), PF_Err_NONE) << choice;
        EXPECT_TRUE(untouched(out)) << choice;
    }
}

// Every pixel is the engine's trilinear lookup of the input with the instance's blend; alpha kept.
TEST(Render, CpuChoiceGivesTheEnginesLookupWithTheBlend) {
    // The ranged file makes the lookup rescale inputs from 0.1..0.8 before indexing the table.
    const std::string plain = plugintest::writeCube("cpu.cube", 17, contrast);
    const std::string ranged = plugintest::writeCube("cpu-range.cube", 9, contrast, "LUT_3D_INPUT_RANGE 0.1 0.8\n");
    struct Case {
        std::string lut;
        A_long blend;
        RowOrder order;
        HostApp app;
        int threads;
    };
    // The cases vary blend, row order, host application and threads; blend 128 becomes 128/255,
    // about 0.502.
    const Case cases[] = {
        {plain, 255, RowOrder::TopDown, HostApp::AfterEffects, 0},
        {plain, 128, RowOrder::BottomUp, HostApp::AfterEffects, 0},
        {plain, 0, RowOrder::TopDown, HostApp::Premiere, 1},
        {ranged, 255, RowOrder::TopDown, HostApp::Premiere, 0},
        {ranged, 77, RowOrder::BottomUp, HostApp::AfterEffects, 1},
    };
    for (const Case& c : cases) {
        auto host = appliedHost(c.app);
        host->setIterateThreads(c.threads);
        ASSERT_EQ(chooseLut(*host, c.lut), PF_Err_NONE);
        host->setBlend(c.blend);
        host->setRenderChoice(2);
        World in = plugintest::testFrame8(64, 33, c.order);
        World out = sentinel(64, 33);
        ASSERT_EQ(host->render(in, out), PF_Err_NONE);

        const Lut lut = readLut(c.lut);
        const float blend = static_cast<float>(c.blend) / 255.0f;
        EXPECT_FLOAT_EQ(record(*host)->blend, blend);
        // The expected lookup uses the same range test on the file's range as the parameters it
        // passes to the engine.
        const bool useRange = lutUsesInputRange(lut.getInputRange0(), lut.getInputRange1());
        int mismatches = 0;
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x) {
                PF_Pixel src = in.pixel8(x, y);
                PF_Pixel want{};
                applyLutCPUTrilinear(&src, &want, lut.getData(), lut.getInputRange0(), lut.getInputRange1(),
                                     useRange, lut.getDimSize(), blend);
                const PF_Pixel got = out.pixel8(x, y);
                EXPECT_EQ(got.alpha, src.alpha);
                // Whole pixels are compared, alpha included, and mismatches are counted so that
                // one failure reports the total.
                mismatches += std::memcmp(&got, &want, sizeof got) != 0;
            }
        EXPECT_EQ(mismatches, 0) << c.lut << " blend " << c.blend;
        // Blend 0 reproduces the input exactly, so only a positive blend is required to change the
        // frame.
        if (c.blend > 0) {
            EXPECT_FALSE(out.samePixels(in));
        }
    }
}

// A LUT chosen while a frame renders takes effect at the next frame: the frame in progress keeps
// the table, size and range it started with (never half one LUT and half the other, never a
// table freed under it).
TEST(Render, ALutReplacedMidFrameLeavesThatFrameWithItsOwnLut) {
    // The two files differ in both size (17 against 5) and content, so a frame that mixed them, or
    // read one table with the other's size, would not match.
    const std::string first = plugintest::writeCube("midframe-first.cube", 17, contrast);
    const std::string second = plugintest::writeCube("midframe-second.cube", 5, constant);
    {
        auto host = appliedHost(HostApp::Premiere);
        host->setIterateThreads(1);
        ASSERT_EQ(chooseLut(*host, first), PF_Err_NONE);
        host->setRenderChoice(2);
        World in = plugintest::testFrame8(24, 12);
        World before = sentinel(24, 12);
        ASSERT_EQ(host->render(in, before), PF_Err_NONE);

        PF_Err changeErr = -1;
        // The action runs chooseLut while the next render is in progress; changeErr starts at -1
        // so that it shows whether it ran.
        host->setMidFrameAction([&] { changeErr = chooseLut(*host, second); });
        World during = sentinel(24, 12);
        ASSERT_EQ(host->render(in, during), PF_Err_NONE);
        ASSERT_EQ(changeErr, PF_Err_NONE) << "the mid-frame change did not run";
        // Equal to the frame before the change means the whole frame used the first LUT.
        EXPECT_TRUE(during.samePixels(before)) << "the frame mixed two LUTs";

        World after = sentinel(24, 12);
        ASSERT_EQ(host->render(in, after), PF_Err_NONE);
        // The third render must use the constant LUT, so it differs from the first.
        EXPECT_FALSE(after.samePixels(before)) << "the new LUT was not taken at the next frame";
    }
}

TEST(Render, GpuChoiceRendersThroughOpenCl) {
    // A LUT of one colour: tetrahedral and trilinear interpolation agree on it.
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("gpu.cube", 5, constant)), PF_Err_NONE);
    World in = plugintest::testFrame8(16, 8);
    World cpu = sentinel(16, 8);
    World gpu = sentinel(16, 8);
    host->setRenderChoice(2);
    ASSERT_EQ(host->render(in, cpu), PF_Err_NONE);
    host->setRenderChoice(1);
    ASSERT_EQ(host->render(in, gpu), PF_Err_NONE);
    EXPECT_TRUE(host->dialogs().messageBoxes().empty());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const PF_Pixel a = cpu.pixel8(x, y), b = gpu.pixel8(x, y);
            // A tolerance of 1 per channel allows for rounding differences between the OpenCL and
            // CPU paths.
            EXPECT_NEAR(a.red, b.red, 1);
            EXPECT_NEAR(a.green, b.green, 1);
            EXPECT_NEAR(a.blue, b.blue, 1);
            EXPECT_EQ(b.alpha, 255) << "the OpenCL path writes opaque pixels";
        }
}

// The CPU choice on deep frames: the engine's trilinear lookup of each pixel mixed by the blend,
// read and written at the frame's own depth, alpha copied. Written from the rule, not the code:
// 16-bit white is 32768 and results round and saturate to 0..32768; float values are taken as they
// are (NaN as 0) and written unclamped.
struct DeepExpectation {
    // Held by reference, so the Lut it is built from (the local at the call site) must outlive it.
    const Lut& lut;
    float blend;

    // The LUT colour of one input colour (already scaled to the unit range) and its mix.
    void colour(const float in[3], double out[3]) const {
        // The lookup runs with a blend of 1 and three channels, and the mix is done here in
        // double.
        float looked[3];
        applyLutCPUTrilinear(in, looked, lut.getData(), lut.getInputRange0(), lut.getInputRange1(),
                             lutUsesInputRange(lut.getInputRange0(), lut.getInputRange1()), lut.getDimSize(), 1, 3);
        for (int c = 0; c < 3; ++c)
            out[c] = blend == 1.0f ? double(looked[c]) : looked[c] * blend + in[c] * (1.0 - blend);
    }
    PF_Pixel16 pixel16(PF_Pixel16 p) const {
        // 16-bit values are scaled by 32768, so 32768 maps to 1.0 and 16384 to 0.5.
        const float in[3] = {float(p.red / 32768.0), float(p.green / 32768.0), float(p.blue / 32768.0)};
        double out[3];
        colour(in, out);
        auto store = [](double v) -> uint16_t {
            const double x = std::round(v * 32768.0);
            // E.g. 0.5 stores 16384, 1.2 rounds to 39322 and saturates to 32768, and negatives or
            // NaN store 0.
            return x <= 0 || std::isnan(x) ? 0 : x >= 32768 ? 32768 : uint16_t(x);
        };
        // Alpha is taken from the input pixel unchanged; the fields are in alpha, red, green, blue
        // order.
        return {p.alpha, store(out[0]), store(out[1]), store(out[2])};
    }
    PF_PixelFloat pixelFloat(PF_PixelFloat p) const {
        auto take = [](float v) { return std::isnan(v) ? 0.0f : v; };
        const float in[3] = {take(p.red), take(p.green), take(p.blue)};
        double out[3];
        colour(in, out);
        // Float results are written without clamping, so values below 0 or above 1 survive.
        return {p.alpha, float(out[0]), float(out[1]), float(out[2])};
    }
};

// Fills a 12x7 frame with values outside the unit range so that clamping and NaN handling are
// exercised.
World deepFrame(Depth depth) {
    World in(12, 7, depth);
    const float nan = std::nanf("");
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) {
            if (depth == Depth::Sixteen)
                in.setPixel16(x, y, PF_Pixel16{uint16_t(y * 4000), uint16_t(x * 3000), uint16_t(y * 5461),
                                               uint16_t(x == 11 ? 40000 : 32768 - x * 2500)});
            else
                in.setPixelFloat(x, y, PF_PixelFloat{y * 0.1f, x * 0.1f - 0.2f, y == 3 ? nan : y * 0.2f,
                                                     x == 11 ? 1.5f : 1.0f - x * 0.07f});
        }
    return in;
}

TEST(Render, DeepFramesWithTheCpuChoiceAreColouredAtTheirOwnDepth) {
    const std::string plain = plugintest::writeCube("deep.cube", 5, contrast);
    // The range -0.1..1.2 reaches past both ends of the unit interval, so out-of-range inputs land
    // inside the table.
    const std::string ranged = plugintest::writeCube("deep-range.cube", 7, contrast, "LUT_3D_INPUT_RANGE -0.1 1.2\n");
    // 2 applications x 2 depths x 3 blends x 2 LUTs gives 24 cases, each on a fresh host.
    for (HostApp app : {HostApp::AfterEffects, HostApp::Premiere})
        for (Depth depth : {Depth::Sixteen, Depth::Float})
            for (A_long blend : {255, 100, 0})
                for (const std::string& path : {plain, ranged}) {
                    SCOPED_TRACE(std::string(standin::appName(app)) + (depth == Depth::Float ? " float" : " 16-bit") +
                                 " blend " + std::to_string(blend) + " " + path);
                    auto host = appliedHost(app);
                    ASSERT_EQ(chooseLut(*host, path), PF_Err_NONE);
                    host->setRenderChoice(2);
                    host->setBlend(blend);
                    World in = deepFrame(depth);
                    World out = sentinel(12, 7, depth);
                    EXPECT_EQ(host->render(in, out), PF_Err_NONE);
                    const Lut lut = readLut(path);
                    const DeepExpectation want{lut, float(blend) / 255.0f};
                    int mismatches = 0;
                    for (int y = 0; y < 7; ++y)
                        for (int x = 0; x < 12; ++x) {
                            if (depth == Depth::Sixteen) {
                                const PF_Pixel16 got = out.pixel16(x, y), exp = want.pixel16(in.pixel16(x, y));
                                mismatches += std::memcmp(&got, &exp, sizeof got) != 0;
                            } else {
                                const PF_PixelFloat got = out.pixelFloat(x, y), exp = want.pixelFloat(in.pixelFloat(x, y));
                                // Alpha must match exactly, while colours may differ by under 1e-6
                                // to allow for float rounding.
                                mismatches += !(got.alpha == exp.alpha && std::abs(got.red - exp.red) < 1e-6f &&
                                                std::abs(got.green - exp.green) < 1e-6f &&
                                                std::abs(got.blue - exp.blue) < 1e-6f);
                            }
                        }
                    EXPECT_EQ(mismatches, 0);
                    if (blend > 0) {
                        EXPECT_FALSE(out.samePixels(in));
                    }
                }
}

// The depth comes from the world itself: without the world suite (no pixel-format code) a deep
// frame is still coloured, not handed to the 8-bit iterator.
TEST(Render, DeepFramesAreColouredWhenThePixelFormatQueryFails) {
    // Each depth first renders on an unfaulted host to get the reference frame, then on a fresh
    // host that lacks both suites.
    const std::string path = plugintest::writeCube("deep-noformat.cube", 5, contrast);
    for (Depth depth : {Depth::Sixteen, Depth::Float}) {
        World in = deepFrame(depth);
        World expected = sentinel(12, 7, depth);
        auto reference = appliedHost(HostApp::Premiere);
        ASSERT_EQ(chooseLut(*reference, path), PF_Err_NONE);
        reference->setRenderChoice(2);
        ASSERT_EQ(reference->render(in, expected), PF_Err_NONE);

        // The first render of this instance: no pixel-format code was ever learnt.
        auto host = appliedHost(HostApp::Premiere);
        ASSERT_EQ(chooseLut(*host, path), PF_Err_NONE);
        host->setRenderChoice(2);
        host->faults().missingSuites = {kPFWorldSuite, kPFPixelFormatSuite};
        World out = sentinel(12, 7, depth);
        // The command still reports an error for the missing suites, but the pixels must equal the
        // reference.
        EXPECT_NE(host->render(in, out), PF_Err_NONE);
        host->faults().missingSuites.clear();
        EXPECT_FALSE(out.samePixels(in));
        EXPECT_TRUE(out.samePixels(expected));
    }
}

TEST(Render, PixelFormatOfTheSourceFrameIsKeptForTheButtons) {
    struct Case {
        HostApp app;
        Depth depth;
        PrPixelFormat format;
    };
    const Case cases[] = {
        {HostApp::AfterEffects, Depth::Eight, PF_PixelFormat_ARGB32},
        {HostApp::AfterEffects, Depth::Float, PF_PixelFormat_ARGB128},
        {HostApp::Premiere, Depth::Eight, PrPixelFormat_BGRA_4444_8u},
        {HostApp::Premiere, Depth::Sixteen, PrPixelFormat_BGRA_4444_16u},
    };
    for (const Case& c : cases) {
        auto host = appliedHost(c.app);
        // Before any render the record holds this starting code rather than any frame's format.
        EXPECT_EQ(record(*host)->pixelFormat, 0x66646162u);
        World in(6, 4, c.depth);
        World out(6, 4, c.depth);
        // No LUT or render choice is set here; the render alone must record the source frame's
        // format and size.
        ASSERT_EQ(host->render(in, out), PF_Err_NONE);
        const PluginData* data = record(*host);
        EXPECT_EQ(data->pixelFormat, c.format);
        EXPECT_EQ(data->sourceWorld->width, 6);
        EXPECT_EQ(data->sourceWorld->height, 4);
        // A nonzero rowbytes shows the source world was copied in, not left empty.
        EXPECT_NE(data->sourceWorld->rowbytes, 0);
    }
}

TEST(Render, InPremiereWithoutThePixelFormatSuiteTheWorldSuitesCodeStands) {
    auto host = appliedHost(HostApp::Premiere);
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("noformat.cube", 3, contrast)), PF_Err_NONE);
    host->setRenderChoice(2);
    host->faults().missingSuites = {kPFPixelFormatSuite};
    World in = plugintest::testFrame8(5, 5);
    World out = sentinel(5, 5);
    EXPECT_EQ(host->render(in, out), PF_Err_NONE);
    host->faults().missingSuites.clear();
    // Without the pixel-format suite in Premiere, the code read through the world suite is what
    // stays recorded, and rendering goes ahead without a dialog.
    EXPECT_EQ(record(*host)->pixelFormat, PF_PixelFormat_ARGB32);
    EXPECT_FALSE(out.samePixels(in));
    EXPECT_TRUE(host->dialogs().messageBoxes().empty());
}

TEST(Render, HiddenLayerStaysCheckedOutFromOneRenderToTheNext) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("checkout.cube", 3, contrast)), PF_Err_NONE);
    host->setRenderChoice(2);
    for (int i = 0; i < 4; ++i) {
        World in = plugintest::testFrame8(5, 5);
        World out(5, 5, Depth::Eight);
        ASSERT_EQ(host->render(in, out), PF_Err_NONE);
        // After every render, including the first, exactly one check-out is outstanding, so each
        // render releases the previous one before checking out again.
        EXPECT_EQ(host->outstandingCheckouts(), 1);
    }
    EXPECT_EQ(host->failedCheckins(), 0) << "nothing is checked in before the first check-out";
}

TEST(Render, MissingWorldSuiteFailsTheCommandYetTheFrameIsColoured) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("noworld.cube", 3, contrast)), PF_Err_NONE);
    host->setRenderChoice(2);
    host->faults().missingSuites = {kPFWorldSuite};
    World in = plugintest::testFrame8(5, 5);
    World out = sentinel(5, 5);
    EXPECT_NE(host->render(in, out), PF_Err_NONE);
    host->faults().missingSuites.clear();
    // The output was written, not left as sentinel, and differs from the input, so the LUT was
    // applied in spite of the error.
    EXPECT_FALSE(untouched(out));
    EXPECT_FALSE(out.samePixels(in)) << "the check-out succeeded, so the LUT is applied";
}

TEST(Render, MissingIteratorSuiteIsShownAnd516) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("noiter.cube", 3, contrast)), PF_Err_NONE);
    host->setRenderChoice(2);
    host->faults().missingSuites = {kPFIterate8Suite};
    World in = plugintest::testFrame8(5, 5);
    World out = sentinel(5, 5);
    // The missing 8-bit iterator makes the render return 516 and show one message box.
    EXPECT_EQ(host->render(in, out), 516);
    host->faults().missingSuites.clear();
    ASSERT_EQ(host->dialogs().messageBoxes().size(), 1u);
    // The handle was unlocked on the way out: the next render works.
    EXPECT_EQ(host->render(in, out), PF_Err_NONE);
    // The second render both succeeds and colours the frame, which shows that nothing stayed
    // locked after the failure.
    EXPECT_FALSE(out.samePixels(in));
}

}  // namespace
