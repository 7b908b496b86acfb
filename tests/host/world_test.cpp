// Worlds: row addressing with positive and negative rowbytes, padding, depth flags.
#include <gtest/gtest.h>

#include "host/standin/world.h"

namespace {

using namespace standin;

TEST(WorldTest, RowZeroIsTheTopRowInBothRowOrders) {
    for (RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
        World w(3, 4, Depth::Eight, order, 5);
        EXPECT_EQ(std::abs(w.rowBytes()), 3 * 4 + 5);
        EXPECT_EQ(w.rowBytes() < 0, order == RowOrder::BottomUp);
        w.setPixel8(2, 0, PF_Pixel{1, 2, 3, 4});
        w.setPixel8(0, 3, PF_Pixel{5, 6, 7, 8});
        const auto* data = static_cast<const unsigned char*>(w.def()->data);
        EXPECT_EQ(data[2 * 4 + 1], 2) << "row 0 starts at data";
        EXPECT_EQ(data[3 * w.rowBytes() + 3], 8) << "row 3 is three rowbytes on, whichever sign";
        EXPECT_EQ(w.pixel8(0, 3).blue, 8);
    }
}

TEST(WorldTest, DepthTravelsInTheWorldFlags) {
    EXPECT_EQ(World::depthOf(*World(1, 1, Depth::Eight).def()), Depth::Eight);
    EXPECT_EQ(World::depthOf(*World(1, 1, Depth::Sixteen).def()), Depth::Sixteen);
    EXPECT_EQ(World::depthOf(*World(1, 1, Depth::Float).def()), Depth::Float);
    EXPECT_EQ(World(2, 1, Depth::Float).rowBytes(), 32);
}

TEST(WorldTest, SamePixelsIgnoresPaddingAndRowOrder) {
    World a(4, 2, Depth::Sixteen, RowOrder::TopDown, 0);
    World b(4, 2, Depth::Sixteen, RowOrder::BottomUp, 8);
    a.setPixel16(1, 1, PF_Pixel16{32768, 1, 2, 3});
    EXPECT_FALSE(a.samePixels(b));
    b.setPixel16(1, 1, PF_Pixel16{32768, 1, 2, 3});
    EXPECT_TRUE(a.samePixels(b));
    World c = b.clone();
    EXPECT_TRUE(c.samePixels(a));
    EXPECT_EQ(c.rowBytes(), b.rowBytes());
    EXPECT_NE(c.def()->data, b.def()->data);
}

TEST(WorldTest, MovedWorldPointsAtItsOwnPixels) {
    World a(2, 2, Depth::Eight);
    a.setPixel8(1, 1, PF_Pixel{9, 9, 9, 9});
    World b = std::move(a);
    EXPECT_EQ(b.pixel8(1, 1).alpha, 9);
    EXPECT_EQ(a.def()->data, nullptr);
}

TEST(WorldTest, AccessOutsideOrAtTheWrongDepthThrows) {
    World w(2, 2, Depth::Eight);
    EXPECT_THROW(w.pixel8(2, 0), std::out_of_range);
    EXPECT_THROW(w.pixel16(0, 0), std::logic_error);
}

}  // namespace
