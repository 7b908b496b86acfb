// The thumbnail grid's scroll panel in a real window: its height from the system window, the
// gutter, wheel steps, the minimum thumb (read back) and the jump to the picked tile.
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nanogui/opengl.h>

#include "tests/gallery/tile_grid.h"

namespace {

using guitest::TestScreen;
using nanogui::Vector2i;

// Content of a chosen height, painted one opaque colour.
class Tall : public toolkit::Widget {
public:
    Tall(nanogui::Widget* parent, int height) : toolkit::Widget(parent), mHeight(height) {}
    Vector2i preferredSize(NVGcontext*) const override { return Vector2i(300, mHeight); }
    void draw(NVGcontext* ctx) override {
        nvgBeginPath(ctx);
        nvgRect(ctx, mPos.x(), mPos.y(), mSize.x(), mSize.y());
        nvgFillColor(ctx, nanogui::Color(0, 160, 0, 255));
        nvgFill(ctx);
    }

private:
    int mHeight;
};

// A window whose first child is a scroll panel over content of the given height.
struct Scroller {
    Scroller(int width, int height, int contentHeight) : screen(new TestScreen(width, height)) {
        auto* window = new toolkit::Window(screen, "");
        panel = new toolkit::VScrollPanel(window);
        content = new Tall(panel, contentHeight);
        screen->settle();
    }
    nanogui::ref<TestScreen> screen;
    toolkit::VScrollPanel* panel = nullptr;
    Tall* content = nullptr;
};

TEST(ScrollPanel, HeightFollowsTheSystemWindow) {
    EXPECT_EQ(toolkit::panelHeightFor(700), 623);
    EXPECT_EQ(toolkit::panelHeightFor(900), 800);
    Scroller s(1000, 700, 10000);
    EXPECT_EQ(s.panel->height(), 623);
    EXPECT_EQ(s.panel->width(), 1000);
    s.screen->resizeSystemWindow(1000, 900);
    s.screen->drawAll();
    EXPECT_EQ(s.panel->height(), 800);
}

TEST(ScrollPanel, OutsideAWindowOnAScreenItKeepsItsHeight) {
    nanogui::ref<TestScreen> screen = new TestScreen(400, 700);
    auto* holder = new toolkit::Widget(screen);
    auto* panel = new toolkit::VScrollPanel(holder);
    new Tall(panel, 2000);
    screen->settle();
    panel->setSize(Vector2i(300, 200));
    screen->drawAll();
    EXPECT_EQ(panel->height(), 200);
}

TEST(ScrollPanel, TheGutterIsTwentyPixels) {
    Scroller s(1000, 700, 10000);
    NVGcontext* ctx = s.screen->nvgContext();
    EXPECT_EQ(s.panel->preferredSize(ctx), Vector2i(320, 10000));
    s.panel->performLayout(ctx);
    EXPECT_EQ(s.content->size(), Vector2i(980, 10000));

    Scroller shortContent(1000, 700, 300);
    shortContent.panel->setScroll(0.5f);
    shortContent.panel->performLayout(shortContent.screen->nvgContext());
    EXPECT_EQ(shortContent.content->size(), shortContent.panel->size());
    EXPECT_EQ(shortContent.content->position(), Vector2i(0, 0));
    EXPECT_EQ(shortContent.panel->scroll(), 0.0f);

    auto* empty = new toolkit::VScrollPanel(shortContent.content);
    EXPECT_EQ(empty->preferredSize(ctx), Vector2i(0, 0));
}

TEST(ScrollPanel, MoreThanOneChildIsRefused) {
    Scroller s(400, 300, 1000);
    new Tall(s.panel, 10);
    try {
        s.panel->performLayout(s.screen->nvgContext());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "VScrollPanel should have one child.");
    }
    s.panel->removeChild(1);
}

// 10000 pixels of content behind 623: a thumb of 38.8 pixels; 100000: 5 %, 31.15 pixels.
TEST(ScrollPanel, TheThumbIsAtLeastFivePercent) {
    EXPECT_NEAR(toolkit::thumbHeight(623, 10000), 38.81f, 0.01f);
    EXPECT_NEAR(toolkit::thumbHeight(623, 100000), 31.15f, 0.01f);
    EXPECT_NEAR(toolkit::thumbHeight(623, 300), 623.0f, 0.01f);

    struct Case {
        int content;
        float thumb;
    };
    for (Case c : {Case{10000, 38.81f}, Case{100000, 31.15f}}) {
        SCOPED_TRACE(c.content);
        Scroller s(1000, 700, c.content);
        s.panel->performLayout(s.screen->nvgContext());  // the content as wide as the panel allows
        s.screen->drawAll();
        // The thumb is lighter than its track; it is drawn thumb - 2 high.
        int lightRows = 0;
        for (int y = 0; y < 623; ++y)
            lightRows += s.screen->channel(1000 - 8, y, 0) > 100 ? 1 : 0;
        EXPECT_NEAR(lightRows, c.thumb - 2, 2.0);
        EXPECT_EQ(s.screen->channel(1000 - 30, 300, 1), 160);  // content up to the gutter
        EXPECT_NE(s.screen->channel(1000 - 19, 300, 1), 160);  // the gutter
    }
}

TEST(ScrollPanel, AWheelUnitMovesAboutATwentiethOfThePanel) {
    Scroller s(1000, 700, 10000);
    const float h = 623, c = 10000;
    const float thumb = std::min(1.0f, h / c) * h;
    const float perUnit = (h / 20) / (c / h) / ((h - 8) - thumb);

    s.screen->wheel(500, 300, -1);
    EXPECT_NEAR(s.panel->scroll(), perUnit, 1e-6);
    s.screen->wheel(500, 300, -3);
    EXPECT_NEAR(s.panel->scroll(), 4 * perUnit, 1e-6);
    s.screen->wheel(500, 300, 10);
    EXPECT_EQ(s.panel->scroll(), 0.0f);
    s.panel->setScroll(0.999f);
    s.screen->wheel(500, 300, -5);
    EXPECT_EQ(s.panel->scroll(), 1.0f);

    // The next draw moves the content by the new scroll position.
    s.screen->drawAll();
    EXPECT_EQ(s.content->position().y(), -(10000 - 623));
}

TEST(ScrollPanel, AWheelOnContentThatFitsLeavesTheScrollAlone) {
    Scroller s(1000, 700, 300);
    s.panel->setScroll(0.25f);
    EXPECT_FALSE(s.panel->scrollEvent(Vector2i(500, 300), nanogui::Vector2f(0, -1)));
    s.screen->wheel(500, 300, -1);
    EXPECT_EQ(s.panel->scroll(), 0.25f);
}

// A tile that counts its drawings.
class CountingTile : public nanogui::LutImageView {
public:
    using LutImageView::LutImageView;
    void draw(NVGcontext* ctx) override {
        ++draws;
        LutImageView::draw(ctx);
    }
    int draws = 0;
};

bool overlaps(const nanogui::Widget& a, const nanogui::Widget& b) {
    const Vector2i a0 = a.absolutePosition(), a1 = a0 + a.size();
    const Vector2i b0 = b.absolutePosition(), b1 = b0 + b.size();
    return a0.x() < b1.x() && b0.x() < a1.x() && a0.y() < b1.y() && b0.y() < a1.y();
}

// Only the tiles in the panel's view are drawn, at the top and after scrolling to the middle.
TEST(ScrollPanel, TilesOutsideTheViewAreNotDrawn) {
    guitest::TileGrid grid(1000, 700, true);
    std::vector<CountingTile*> tiles;
    for (int i = 0; i < 60; ++i) {
        auto* cell = new toolkit::Widget(grid.grid);
        cell->setLayout(new nanogui::BoxLayout(nanogui::Orientation::Vertical, nanogui::Alignment::Minimum, 0, 0));
        tiles.push_back(new CountingTile(cell, guitest::makeSolidTexture(512, 288, 90, 90, 90), "x", 0, false));
    }
    grid.settle();
    for (float scroll : {0.0f, 0.5f}) {
        SCOPED_TRACE(scroll);
        grid.panel->setScroll(scroll);
        grid.screen->drawAll();  // places the grid at the new position
        for (CountingTile* tile : tiles)
            tile->draws = 0;
        grid.screen->drawAll();
        int drawn = 0;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->draws > 0, overlaps(*tiles[i], *grid.panel)) << i;
            drawn += tiles[i]->draws > 0 ? 1 : 0;
        }
        EXPECT_GE(drawn, 9);
        EXPECT_LE(drawn, 15);
    }
}

struct JumpCase {
    const char* name;
    int cells;
    int picked;  // -1: none
    bool found;
    float scroll;
};

class ScrollToCurrent : public ::testing::TestWithParam<JumpCase> {};

TEST_P(ScrollToCurrent, ScrollsToThePickedTilesRow) {
    const JumpCase& c = GetParam();
    guitest::TileGrid grid(1000, 700, true);
    for (int i = 0; i < c.cells; ++i)
        grid.addTile({0, i == c.picked});
    grid.settle();
    grid.panel->setScroll(0.3f);
    EXPECT_EQ(grid.panel->scrollToCurrent(), c.found);
    EXPECT_FLOAT_EQ(grid.panel->scroll(), c.found ? c.scroll : 0.3f);

    grid.screen->drawAll();
    const int overflow = grid.panel->childPreferredHeight() - grid.panel->height();
    EXPECT_EQ(grid.grid->position().y(), int(-grid.panel->scroll() * overflow));
}

INSTANTIATE_TEST_SUITE_P(
    Grids, ScrollToCurrent,
    ::testing::Values(JumpCase{"ElevenCellsNeverScroll", 11, 10, false, 0},
                      JumpCase{"TwelveLastCell", 12, 11, true, 1.0f},
                      JumpCase{"TwelveSecondRow", 12, 4, true, 0.0f},
                      JumpCase{"ThirtyMiddle", 30, 15, true, 0.5f},
                      JumpCase{"ThirteenDivisorOne", 13, 6, true, 0.5f},
                      JumpCase{"NoPickedTile", 30, -1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollToCurrentCells, CellsWithoutATileAreSkipped) {
    guitest::TileGrid grid(1000, 700, true);
    new toolkit::Widget(grid.grid);  // an empty cell first
    for (int i = 1; i < 30; ++i)
        grid.addTile({0, i == 15});
    EXPECT_TRUE(grid.panel->scrollToCurrent());
    EXPECT_FLOAT_EQ(grid.panel->scroll(), 0.5f);
    EXPECT_FLOAT_EQ(toolkit::scrollForCell(15, 30), 0.5f);
    EXPECT_FLOAT_EQ(toolkit::scrollForCell(0, 12), 0.0f);
}

}  // namespace
