// The scaled frame, the folder tile and the icon placement of the LUT Manager.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gallery/images.h"
#include "gallery/thumbnails.h"

namespace {

struct SizeCase {
    const char* name;
    int width, height, thumbWidth, thumbHeight;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ThumbSizes : public ::testing::TestWithParam<SizeCase> {};

// The scaled frame fits a 512 x 512 box: a frame taller than wide gets a narrow picture, never a
// tall one, and no side is ever 0 pixels.
TEST_P(ThumbSizes, FitTheBoxWithTheSinglePrecisionFactor) {
    const SizeCase& c = GetParam();
    const ThumbSize size = thumbSizeFor(c.width, c.height);
    EXPECT_EQ(size.width, c.thumbWidth);
    EXPECT_EQ(size.height, c.thumbHeight);
}

INSTANTIATE_TEST_SUITE_P(Frames, ThumbSizes,
                         ::testing::Values(SizeCase{"hd", 1920, 1080, 512, 288}, SizeCase{"w1700", 1700, 1000, 511, 301},
                                           SizeCase{"narrow", 256, 100, 512, 200}, SizeCase{"w1000", 1000, 195, 512, 99},
                                           SizeCase{"exact", 512, 288, 512, 288}, SizeCase{"square", 512, 512, 512, 512},
                                           SizeCase{"portraitHd", 1080, 1920, 288, 512},
                                           SizeCase{"h1700", 1000, 1700, 301, 511}, SizeCase{"column", 1, 100, 5, 512},
                                           SizeCase{"sliver", 2, 40, 25, 512}, SizeCase{"pixel", 1, 1, 512, 512},
                                           SizeCase{"line", 100000, 1, 512, 1}, SizeCase{"pole", 1, 100000, 1, 512},
                                           SizeCase{"empty", 0, 100, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte frame whose every pixel names its own column and row.
std::vector<unsigned char> indexedFrame(int width, int height) {
    std::vector<unsigned char> frame(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(x >> 8);
            p[2] = static_cast<unsigned char>(y);
            p[3] = 7;
        }
    return frame;
}

struct BudgetCase {
    const char* name;
    ThumbSize size;
    size_t tiles;
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class TextureBudget : public ::testing::TestWithParam<BudgetCase> {};

// The textures of a grid fit the budget together: the size as asked for when they do, otherwise
// nearly the largest of its shape that does, in whole 64-byte rows, never without a texel.
TEST_P(TextureBudget, TheLargestSizeThatFitsAllTiles) {
    const BudgetCase& c = GetParam();
    const ThumbSize fitted = withinBudget(c.size, c.tiles);
    const auto bytes = [&c](ThumbSize s) { return static_cast<double>(c.tiles) * s.width * s.height * 4; };
    ASSERT_GE(fitted.width, 1);
    ASSERT_GE(fitted.height, 1);
    if (bytes(c.size) <= kTextureBudgetBytes) {
        EXPECT_EQ(fitted, c.size);
        return;
    }
    if (bytes({1, 1}) > kTextureBudgetBytes) {
        EXPECT_EQ(fitted, (ThumbSize{1, 1}));  // less than a texel each: one each all the same
        return;
    }
    EXPECT_LE(bytes(fitted), static_cast<double>(kTextureBudgetBytes));
    if (fitted.width >= 32) {
        // Rows of whole 64-byte lines; a line more, with the rows it brings, would not fit.
        EXPECT_EQ(fitted.width % 16, 0);
        const int wider = fitted.width + 16;
        EXPECT_GT(bytes({wider, (fitted.height + 1) * wider / fitted.width + 1}),
                  static_cast<double>(kTextureBudgetBytes));
    } else if (fitted.width > 2 && fitted.height > 2) {
        EXPECT_GT(bytes({fitted.width + 1, fitted.height + 1}), static_cast<double>(kTextureBudgetBytes));
    }
    if (fitted.width > 2 && fitted.height > 2)
        EXPECT_NEAR(double(fitted.width) / fitted.height, double(c.size.width) / c.size.height, 2.0 / fitted.height);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, TextureBudget,
    ::testing::Values(BudgetCase{"fewHd", {318, 179}, 100}, BudgetCase{"noTiles", {512, 512}, 0},
                      BudgetCase{"exactlyTheBudget", {512, 512}, 256},
                      BudgetCase{"squareThousand", {512, 512}, 1000}, BudgetCase{"squareFiveThousand", {512, 512}, 5000},
                      BudgetCase{"hdTenThousand", {512, 288}, 10000}, BudgetCase{"aMillion", {512, 288}, 1000000},
                      BudgetCase{"moreThanTexels", {512, 288}, size_t(1) << 27}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResizeImage, NarrowFrameRepeatsColumnsAndSetsAlphaOpaque) {
    const std::vector<unsigned char> frame = indexedFrame(256, 100);
    std::vector<unsigned char> out(512 * 200 * 4);
    resizeImage(frame.data(), out.data(), 256, 100, 512, 200, 4);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 512; ++x) {
            const unsigned char* p = &out[(static_cast<size_t>(y) * 512 + x) * 4];
            const int sx = x * 255 / 512, sy = y * 99 / 200;
            ASSERT_EQ(p[0] | (p[1] << 8), sx) << x << "," << y;
            ASSERT_EQ(p[2], sy);
            ASSERT_EQ(p[3], 255);
        }
    // The last column and row of the frame never appear.
    for (size_t i = 0; i < out.size(); i += 4) {
        ASSERT_NE(out[i] | (out[i + 1] << 8), 255);
        ASSERT_NE(out[i + 2], 99);
    }
}

TEST(ResizeImage, FloatFormGetsAlphaOneAndKeepsRowOrder) {
    const int w = 1920, h = 1080;
    std::vector<float> frame(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &frame[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<float>(x), p[1] = static_cast<float>(y), p[2] = 0.5f, p[3] = 0.25f;
        }
    std::vector<float> out(512 * 288 * 4);
    resizeImage(frame.data(), out.data(), w, h, 512, 288, 4);
    for (int y = 0; y < 288; y += 7)
        for (int x = 0; x < 512; x += 5) {
            const float* p = &out[(static_cast<size_t>(y) * 512 + x) * 4];
            ASSERT_EQ(p[0], static_cast<float>(x * 1919 / 512));
            ASSERT_EQ(p[1], static_cast<float>(y * 1079 / 288));
            ASSERT_EQ(p[3], 1.0f);
        }
}

TEST(ResizeImage, ThreeChannelsCopyThree) {
    const std::vector<unsigned char> frame{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2 RGB
    std::vector<unsigned char> out(4 * 4 * 3, 99);
    resizeImage(frame.data(), out.data(), 2, 2, 4, 4, 3);
    for (size_t i = 0; i < out.size(); i += 3) EXPECT_EQ(out[i], 1);  // always source pixel (0, 0)
}

// Folder and icon pictures keep their transparency when brought to a tile's size.
TEST(ResizePicture, KeepsAlpha) {
    const std::vector<unsigned char> frame = indexedFrame(64, 36);
    std::vector<unsigned char> out(32 * 18 * 4);
    resizePicture(frame.data(), out.data(), 64, 36, 32, 18);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32; ++x) {
            const unsigned char* p = &out[(static_cast<size_t>(y) * 32 + x) * 4];
            ASSERT_EQ(p[0], x * 63 / 32) << x << "," << y;
            ASSERT_EQ(p[2], y * 35 / 18);
            ASSERT_EQ(p[3], 7);
        }
}

TEST(FolderIcon, IsOpaqueOrTransparentGrey) {
    const std::vector<unsigned char>& icon = folderIcon();
    ASSERT_EQ(icon.size(), 100u * 100u * 4u);
    int opaque = 0;
    for (size_t i = 0; i < icon.size(); i += 4) {
        ASSERT_TRUE(icon[i + 3] == 0 || icon[i + 3] == 255);
        if (icon[i + 3] == 255) {
            ++opaque;
            EXPECT_TRUE(icon[i] == icon[i + 1] && icon[i + 1] == icon[i + 2]);
        }
    }
    EXPECT_GT(opaque, 3000);
    EXPECT_LT(opaque, 10000);
}

// The bounding box of the opaque pixels of an RGBA image.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box opaqueBox(const std::vector<unsigned char>& image, int width, int height) {
    Box b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (image[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST(AddBorders, FolderTileOfAnHdFrameHoldsTheIconInItsMiddle) {
    std::vector<unsigned char> tile(512 * 288 * 4, 0xEE);
    AddBorders(folderIcon().data(), tile.data(), 100, 100, 512, 288, false);
    const Box icon = opaqueBox(folderIcon(), 100, 100);
    const Box b = opaqueBox(tile, 512, 288);
    EXPECT_EQ(b.x0, 206 + icon.x0);
    EXPECT_EQ(b.x1, 206 + icon.x1);
    EXPECT_EQ(b.y0, 94 + icon.y0);
    EXPECT_EQ(b.y1, 94 + icon.y1);
    EXPECT_GE(b.x0, 206);
    EXPECT_LE(b.x1, 305);
    // Everything else is transparent black; the icon's pixels are copied unchanged.
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x) {
            const unsigned char* p = &tile[(static_cast<size_t>(y) * 512 + x) * 4];
            const bool inside = x >= 206 && x <= 305 && y >= 94 && y <= 193;
            if (!inside) {
                ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << "," << y;
            } else {
                const unsigned char* s = &folderIcon()[(static_cast<size_t>(y - 94) * 100 + (x - 206)) * 4];
                ASSERT_EQ(std::vector<unsigned char>(p, p + 4),
                          s[3] > 128 ? std::vector<unsigned char>(s, s + 4) : std::vector<unsigned char>(4, 0));
            }
        }
}

TEST(AddBorders, LowTileDropsTheIconRowThatFallsOutside) {
    // 1000 x 195 gives a 512 x 99 tile: the offset truncates to 0 and the icon's last stored row
    // would land past the tile.
    std::vector<unsigned char> picture(100 * 100 * 4, 0);
    for (size_t i = 3; i < picture.size(); i += 4) picture[i] = 255;
    for (int x = 0; x < 100; ++x) picture[(99 * 100 + x) * 4] = 200;  // the last stored row is marked
    std::vector<unsigned char> tile(512 * 99 * 4, 0);
    AddBorders(picture.data(), tile.data(), 100, 100, 512, 99, false);
    const Box b = opaqueBox(tile, 512, 99);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.y1, 98);
    EXPECT_EQ(b.x0, 206);
    EXPECT_EQ(b.x1, 305);
    for (size_t i = 0; i < tile.size(); i += 4) ASSERT_NE(tile[i], 200);
}

TEST(AddBorders, ShortTileCopiesOnlyAsManyRowsAsItHasAndFlips) {
    // A 4 x 4 picture whose rows are numbered, into a 4 x 2 tile: the rows 0 and 1 are copied;
    // with flip they land upside down.
    std::vector<unsigned char> picture(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            unsigned char* p = &picture[(y * 4 + x) * 4];
            p[0] = static_cast<unsigned char>(y), p[3] = 255;
        }
    std::vector<unsigned char> tile(4 * 2 * 4);
    AddBorders(picture.data(), tile.data(), 4, 4, 4, 2, false);
    EXPECT_EQ(tile[0], 0);
    EXPECT_EQ(tile[4 * 4], 1);
    AddBorders(picture.data(), tile.data(), 4, 4, 4, 2, true);
    EXPECT_EQ(tile[0], 1);
    EXPECT_EQ(tile[4 * 4], 0);
}

TEST(AddBorders, HalfTransparentPixelsStayOut) {
    const std::vector<unsigned char> picture{10, 20, 30, 128, 40, 50, 60, 129};  // 2 x 1
    std::vector<unsigned char> tile(2 * 1 * 4, 0xFF);
    AddBorders(picture.data(), tile.data(), 2, 1, 2, 1, false);
    EXPECT_EQ(tile, (std::vector<unsigned char>{0, 0, 0, 0, 40, 50, 60, 129}));
}

}  // namespace
