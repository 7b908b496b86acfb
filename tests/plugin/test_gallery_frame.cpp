// The frame the LUT Manager window gets: pixel conversions by format and the bottom-up row order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plugin/gallery_frame.h"

namespace {

template <typename Pixel>
PF_LayerDef worldOf(std::vector<Pixel>& pixels, int width, int height) {
    PF_LayerDef world{};
    world.data = pixels.data();
    world.width = width;
    world.height = height;
    world.rowbytes = static_cast<A_long>(width * sizeof(Pixel));
    return world;
}

TEST(GalleryFrame, EightBitPixelBecomesRgbaBytes) {
    std::vector<PF_Pixel8> pixels{{10, 20, 30, 40}};
    PF_LayerDef world = worldOf(pixels, 1, 1);
    for (PrPixelFormat format : {PrPixelFormat_BGRA_4444_8u, PF_PixelFormat_ARGB32})
        EXPECT_EQ(frameForLutManager(&world, format), (std::vector<unsigned char>{20, 30, 40, 10}));
}

TEST(GalleryFrame, TopRowBecomesTheLastRow) {
    // 2 x 3, each pixel's red is its row, green its column.
    std::vector<PF_Pixel8> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) pixels.push_back({255, static_cast<A_u_char>(y), static_cast<A_u_char>(x), 0});
    PF_LayerDef world = worldOf(pixels, 2, 3);
    const std::vector<unsigned char> image = frameForLutManager(&world, PrPixelFormat_BGRA_4444_8u);
    ASSERT_EQ(image.size(), 2u * 3u * 4u);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(image[(row * 2 + x) * 4 + 0], 2 - row);
            EXPECT_EQ(image[(row * 2 + x) * 4 + 1], x);
        }
}

TEST(GalleryFrame, NegativeRowBytesWorldsAreReadTheirWay) {
    std::vector<PF_Pixel8> pixels{{255, 1, 0, 0}, {255, 2, 0, 0}};  // memory: row 1 then row 0
    PF_LayerDef world = worldOf(pixels, 1, 2);
    world.data = &pixels[1];
    world.rowbytes = -static_cast<A_long>(sizeof(PF_Pixel8));
    const std::vector<unsigned char> image = frameForLutManager(&world, PrPixelFormat_BGRA_4444_8u);
    EXPECT_EQ(image[0], 1);  // the bottom row (source row 1) comes first
    EXPECT_EQ(image[4], 2);
}

struct DeepCase {
    const char* name;
    PF_Pixel16 pixel;
    std::vector<unsigned char> expected;
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class SixteenBit : public ::testing::TestWithParam<DeepCase> {};

TEST_P(SixteenBit, HostWhiteIs255Truncated) {
    std::vector<PF_Pixel16> pixels{GetParam().pixel};
    PF_LayerDef world = worldOf(pixels, 1, 1);
    for (PrPixelFormat format : {PrPixelFormat_BGRA_4444_16u, PF_PixelFormat_ARGB64})
        EXPECT_EQ(frameForLutManager(&world, format), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SixteenBit,
    ::testing::Values(DeepCase{"white", {32768, 32768, 32768, 32768}, {255, 255, 255, 255}},
                      DeepCase{"half", {32768, 0, 16384, 0}, {0, 127, 0, 255}},
                      DeepCase{"above_white_saturates", {65535, 40000, 32767, 1}, {255, 254, 0, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GalleryFrame, FloatPixelsLikeSixteenBitWithWhiteAtOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<PF_PixelFloat> pixels{{1.0f, 0.5f, -0.25f, 2.0f}, {nan, 0.999f, 0.01f, 0.0f}};
    PF_LayerDef world = worldOf(pixels, 2, 1);
    for (PrPixelFormat format : {PrPixelFormat_BGRA_4444_32f, PF_PixelFormat_ARGB128})
        EXPECT_EQ(frameForLutManager(&world, format),
                  (std::vector<unsigned char>{127, 0, 255, 255, 254, 2, 0, 0}));
}

TEST(GalleryFrame, NoFrameOrUnknownFormatGivesNothing) {
    std::vector<PF_Pixel8> pixels{{1, 2, 3, 4}};
    PF_LayerDef world = worldOf(pixels, 1, 1);
    EXPECT_TRUE(frameForLutManager(nullptr, PrPixelFormat_BGRA_4444_8u).empty());
    EXPECT_TRUE(frameForLutManager(&world, PF_PixelFormat_INVALID).empty());
    PF_LayerDef empty{};
    EXPECT_TRUE(frameForLutManager(&empty, PrPixelFormat_BGRA_4444_8u).empty());
    world.width = 0;
    EXPECT_TRUE(frameForLutManager(&world, PrPixelFormat_BGRA_4444_8u).empty());
}

}  // namespace
