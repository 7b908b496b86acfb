// The thumbnail tile in a real window: clicks through the screen's callbacks (and real X input for
// the input a busy window drops), the double-click rule on a settable clock, the pick, the size
// from the system window, frames read back.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gallery/toolkit/click_clock.h"
#include "tests/gallery/tile_grid.h"

namespace {

using guitest::TileGrid;
using guitest::TileSpec;
using nanogui::LutImageView;

class TileTest : public ::testing::Test {
protected:
    void SetUp() override {
        toolkit::setClickClock([this] { return start + std::chrono::milliseconds(nowMs); });
    }
    void TearDown() override { toolkit::setClickClock(nullptr); }

    // Gives tile i both callbacks, recording what they report.
    void watch(LutImageView* tile) {
        tile->setCallback([this, tile] { actions.push_back(tile->getPath()); });
        tile->setCallbackFilePath([this](const std::string& path) { paths.push_back(path); });
    }

    // A grid of count plain tiles in a 1000 x 700 window, laid out, every tile watched.
    std::unique_ptr<TileGrid> watchedGrid(int count) {
        auto grid = std::make_unique<TileGrid>(1000, 700);
        grid->addTiles(count);
        grid->settle();
        for (auto* tile : grid->tiles)
            watch(tile);
        return grid;
    }

    void releaseAt(TileGrid& grid, int i, int atMs) {
        nowMs = atMs;
        grid.clickTile(i);
    }

    toolkit::ClickTime start = std::chrono::steady_clock::now();
    int nowMs = 0;
    std::vector<std::string> actions;
    std::vector<std::string> paths;
};

TEST_F(TileTest, OnlyTheReleaseOfTheLeftButtonActs) {
    auto owned = watchedGrid(3);
    TileGrid& grid = *owned;
    LutImageView* tile = grid.tiles[0];

    const nanogui::Vector2i p = grid.centreOf(0);
    for (int button : {GLFW_MOUSE_BUTTON_2, GLFW_MOUSE_BUTTON_3}) {
        EXPECT_FALSE(tile->mouseButtonEvent(p, button, false, 0)) << button;
        grid.screen->click(p.x(), p.y(), button);
    }
    EXPECT_FALSE(tile->mouseButtonEvent(p, GLFW_MOUSE_BUTTON_1, true, 0));
    grid.screen->press(p.x(), p.y());
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(LutImageView::pickedLut(), nullptr);

    grid.screen->release(p.x(), p.y());
    EXPECT_EQ(paths, std::vector<std::string>{"/luts/0.cube"});
    EXPECT_EQ(LutImageView::pickedLut(), tile);
    EXPECT_TRUE(actions.empty());
}

TEST_F(TileTest, ATileWithoutAnActionIgnoresClicksEvenForPicking) {
    TileGrid grid(1000, 700);
    grid.addTiles(2);
    grid.settle();
    grid.tiles[0]->setCallbackFilePath([this](const std::string& path) { paths.push_back(path); });
    EXPECT_FALSE(grid.tiles[0]->mouseButtonEvent(grid.centreOf(0), GLFW_MOUSE_BUTTON_1, false, 0));
    grid.clickTile(0);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(LutImageView::pickedLut(), nullptr);
}

// Folder and link tiles act on one release and pick nothing: the LUT releases 900 ms apart stay
// single clicks with a folder or link release between them.
TEST_F(TileTest, FolderAndLinkTilesActAtOnce) {
    for (int mode : {toolkit::kFolderTileMode, toolkit::kLinkTileMode}) {
        SCOPED_TRACE(mode);
        toolkit::setClickClock([this] { return start + std::chrono::milliseconds(nowMs); });
        actions.clear();
        paths.clear();
        TileGrid grid(1000, 700);
        grid.addTile();
        grid.addTile({mode, false});
        grid.addTile();
        grid.settle();
        for (auto* tile : grid.tiles)
            watch(tile);

        releaseAt(grid, 0, 1000);
        releaseAt(grid, 1, 1300);
        EXPECT_EQ(actions, std::vector<std::string>{"/luts/1.cube"});
        EXPECT_EQ(LutImageView::pickedLut(), grid.tiles[0]);
        releaseAt(grid, 2, 1900);
        EXPECT_EQ(actions, std::vector<std::string>{"/luts/1.cube"});
        EXPECT_EQ(paths, (std::vector<std::string>{"/luts/0.cube", "/luts/2.cube"}));
    }
}

struct SecondRelease {
    const char* name;
    int gapMs;
    bool doubleClick;
};

class DoubleClickTest : public TileTest, public ::testing::WithParamInterface<SecondRelease> {};

// Two releases on one tile: pick, then unpick; the action only inside (10, 800) ms.
TEST_P(DoubleClickTest, SameTileTwice) {
    TileGrid grid(1000, 700);
    grid.addTiles(2);
    grid.settle();
    watch(grid.tiles[0]);

    releaseAt(grid, 0, 5000);
    releaseAt(grid, 0, 5000 + GetParam().gapMs);
    EXPECT_EQ(paths, (std::vector<std::string>{"/luts/0.cube", ""}));
    EXPECT_EQ(LutImageView::pickedLut(), nullptr);
    EXPECT_EQ(actions.size(), GetParam().doubleClick ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Gaps, DoubleClickTest,
                         ::testing::Values(SecondRelease{"Bounce5ms", 5, false},
                                           SecondRelease{"Quick300ms", 300, true},
                                           SecondRelease{"Exactly800ms", 800, false},
                                           SecondRelease{"Slow900ms", 900, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A release on another tile starts over: A, B, A within the interval are three single clicks, and
// only a second release on the same tile makes the double click.
TEST_F(TileTest, ReleasesOnTwoTilesWithinTheIntervalAreTwoClicks) {
    auto owned = watchedGrid(3);
    TileGrid& grid = *owned;
    releaseAt(grid, 0, 100);
    releaseAt(grid, 2, 400);
    EXPECT_EQ(paths, (std::vector<std::string>{"/luts/0.cube", "/luts/2.cube"}));
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(LutImageView::pickedLut(), grid.tiles[2]);
    releaseAt(grid, 0, 700);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(LutImageView::pickedLut(), grid.tiles[0]);
    releaseAt(grid, 0, 1000);
    EXPECT_EQ(actions, std::vector<std::string>{"/luts/0.cube"});
}

// The first release of a double click on a folder tile enters the folder (here: a new grid of LUT
// tiles); the second, at the same place within the interval, does nothing in it. A release
// elsewhere, or later, is a click of its own.
TEST_F(TileTest, TheSecondHalfOfADoubleClickOnAFolderDoesNothingInTheNewGrid) {
    struct Second {
        int tile;
        int atMs;
        bool picks;
    };
    for (const Second second : {Second{0, 1300, false}, Second{0, 1005, false}, Second{1, 1300, true},
                                Second{0, 1900, true}}) {
        SCOPED_TRACE(std::to_string(second.tile) + " at " + std::to_string(second.atMs));
        toolkit::setClickClock([this] { return start + std::chrono::milliseconds(nowMs); });
        actions.clear();
        paths.clear();
        TileGrid grid(1000, 700);
        grid.addTile({toolkit::kFolderTileMode, false});
        grid.addTile();
        grid.settle();
        int entered = 0;
        grid.tiles[0]->setCallback([&] {
            ++entered;
            grid.newGrid();
            grid.addTiles(2);
            grid.settle();
            for (auto* tile : grid.tiles)
                watch(tile);
        });
        releaseAt(grid, 0, 1000);
        ASSERT_EQ(entered, 1);
        releaseAt(grid, second.tile, second.atMs);
        EXPECT_EQ(paths.size(), second.picks ? 1u : 0u);
        EXPECT_EQ(LutImageView::pickedLut(), second.picks ? grid.tiles[second.tile] : nullptr);
        EXPECT_TRUE(actions.empty());
    }
}

// The action may rebuild the grid, destroying the tile while it runs (called here without the
// window's dispatch, which would keep the tile alive on its own).
TEST_F(TileTest, AnActionMayDestroyTheTile) {
    TileGrid grid(1000, 700);
    grid.addTiles(2);
    grid.addTile({toolkit::kFolderTileMode, false});
    grid.settle();
    // Reads its own capture after the grid is gone, as an action with state would.
    const auto rebuild = [this, &grid, note = std::string("rebuilt")] {
        grid.newGrid();
        actions.push_back(note);
    };
    grid.tiles[2]->setCallback(rebuild);
    EXPECT_TRUE(grid.tiles[2]->mouseButtonEvent(grid.centreOf(2), GLFW_MOUSE_BUTTON_1, false, 0));
    EXPECT_EQ(actions, std::vector<std::string>{"rebuilt"});

    grid.addTiles(2);
    grid.settle();
    grid.tiles[1]->setCallback(rebuild);
    nowMs = 100;
    EXPECT_TRUE(grid.tiles[1]->mouseButtonEvent(grid.centreOf(1), GLFW_MOUSE_BUTTON_1, false, 0));
    nowMs = 200;
    EXPECT_TRUE(grid.tiles[1]->mouseButtonEvent(grid.centreOf(1), GLFW_MOUSE_BUTTON_1, false, 0));
    EXPECT_EQ(actions, (std::vector<std::string>{"rebuilt", "rebuilt"}));
    EXPECT_TRUE(grid.tiles.empty());
}

TEST_F(TileTest, ANewGridStartsUnpickedUnlessATileIsMadePicked) {
    TileGrid grid(1000, 700);
    grid.addTile({0, true});
    grid.addTile();
    EXPECT_EQ(LutImageView::pickedLut(), grid.tiles[0]);
    EXPECT_TRUE(grid.tiles[0]->isPicked());

    grid.newGrid();
    grid.addTile();
    EXPECT_EQ(LutImageView::pickedLut(), nullptr);

    grid.newGrid();
    grid.addTiles(4);
    LutImageView* fifth = grid.addTile({0, true});
    grid.addTile();
    EXPECT_EQ(LutImageView::pickedLut(), fifth);
    EXPECT_TRUE(fifth->isPicked());
    EXPECT_FALSE(grid.tiles[5]->isPicked());
}

// Real X input, queued for the window while it was busy: dropPendingInput removes it, and a
// release whose press was dropped reaches no tile; a click sent afterwards picks as usual.
TEST_F(TileTest, InputThatWaitedIsDroppedAndAReleaseWithoutItsPressDoesNothing) {
    auto owned = watchedGrid(3);
    TileGrid& grid = *owned;
    const auto xdotool = [&](int tile, const std::string& action) {
        const nanogui::Vector2i p = grid.centreOf(tile);
        const std::string arguments =
            "mousemove --window %W " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " " + action;
        ASSERT_EQ(guitest::xdotool(grid.screen->glfwWindow(), arguments), 0) << arguments;
    };
    const auto handleEvents = [] {
        for (int turn = 0; turn < 10; ++turn) {
            glfwPollEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    };
    handleEvents();  // the pointer's arrival and anything else from the window's start

    xdotool(0, "click 1");
    xdotool(1, "mousedown 1");
    grid.screen->dropPendingInput();
    xdotool(1, "mouseup 1");
    handleEvents();
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(LutImageView::pickedLut(), nullptr);

    nowMs = 2000;
    xdotool(2, "click 1");
    handleEvents();
    EXPECT_EQ(paths, std::vector<std::string>{"/luts/2.cube"});
}

// A frame of 1000 x 700 gives 512 x 288 images the scale (1000 / 3 - 15) / 512: 318 x 179.
TEST_F(TileTest, TheTileIsSizedFromTheSystemWindowAndTheGridFollows) {
    EXPECT_NEAR(toolkit::tileScale(1000, nanogui::Vector2i(512, 288)), 0.6217f, 1e-4f);
    TileGrid grid(1000, 700);
    grid.addTiles(4);
    grid.settle();
    EXPECT_EQ(grid.tiles[0]->size(), nanogui::Vector2i(318, 179));
    EXPECT_EQ(grid.tiles[0]->lastLayoutSize(), nanogui::Vector2i(318, 179));
    EXPECT_EQ(grid.tiles[1]->absolutePosition().x(), 318);
    EXPECT_EQ(grid.tiles[3]->absolutePosition().y(), 179);

    grid.screen->resizeSystemWindow(1300, 700);
    grid.screen->drawAll();
    grid.screen->drawAll();
    for (auto* tile : grid.tiles)
        EXPECT_EQ(tile->size(), nanogui::Vector2i(418, 235));
    EXPECT_EQ(grid.tiles[1]->absolutePosition().x(), 418);
    EXPECT_EQ(grid.tiles[3]->absolutePosition().y(), 235);
}

// A texture made smaller than its image (the grid's budget) changes the sharpness, never the
// grid: tiles of the same image take the same sizes and places whatever their textures' sizes,
// and the smaller texture is stretched over the whole image.
TEST_F(TileTest, ASmallerTextureLeavesTheLayoutAsItIs) {
    const nanogui::Vector2i image(512, 288);
    for (const nanogui::Vector2i& texture : {nanogui::Vector2i(115, 64), nanogui::Vector2i(259, 145),
                                            nanogui::Vector2i(31, 17)}) {
        SCOPED_TRACE(texture.x());
        TileGrid full(1000, 700), small(1000, 700);
        for (int i = 0; i < 5; ++i) {
            full.addTile({}, guitest::makeSolidTexture(image.x(), image.y(), 0, 0, 255));
            small.addTile({}, guitest::makeSolidTexture(texture.x(), texture.y(), 0, 0, 255), image);
        }
        full.settle();
        small.settle();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(small.tiles[i]->size(), full.tiles[i]->size()) << i;
            EXPECT_EQ(small.tiles[i]->absolutePosition(), full.tiles[i]->absolutePosition()) << i;
            EXPECT_EQ(small.tiles[i]->imageSize(), image);
            EXPECT_EQ(small.tiles[i]->textureSize(), texture);
        }
        const nanogui::LutImageView* last = small.tiles[4];
        const nanogui::Vector2i at = last->absolutePosition() + last->offset().cast<int>();
        const nanogui::Vector2i shown = last->scaledImageSize();
        for (const nanogui::Vector2i& corner : {nanogui::Vector2i(2, 2), nanogui::Vector2i(shown.x() - 3, shown.y() - 3)})
            EXPECT_EQ(small.screen->pixel(at.x() + corner.x(), at.y() + corner.y()), 0x0000ffffu);
    }
}

struct TileSizeCase {
    const char* name;
    int window, imageWidth, imageHeight, tileWidth, tileHeight;
};

class TileSizes : public ::testing::TestWithParam<TileSizeCase> {};

// A tile is a third of the window wide and never taller than wide: an image taller than wide sits
// in the middle of a square tile.
TEST_P(TileSizes, FitTheImageInATileNoTallerThanWide) {
    const TileSizeCase& c = GetParam();
    EXPECT_EQ(toolkit::tileSize(c.window, nanogui::Vector2i(c.imageWidth, c.imageHeight)),
              nanogui::Vector2i(c.tileWidth, c.tileHeight));
}

INSTANTIATE_TEST_SUITE_P(
    Images, TileSizes,
    ::testing::Values(TileSizeCase{"Hd", 1000, 512, 288, 318, 179}, TileSizeCase{"HdWider", 1300, 512, 288, 418, 235},
                      TileSizeCase{"ShownSizeTexture", 1000, 318, 179, 318, 179},
                      TileSizeCase{"Square", 1000, 512, 512, 318, 318},
                      TileSizeCase{"Portrait", 1000, 288, 512, 318, 318},
                      TileSizeCase{"Sliver", 1000, 25, 512, 318, 318}, TileSizeCase{"Column", 1000, 5, 512, 318, 318},
                      TileSizeCase{"Line", 1000, 512, 1, 318, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Read back: a picture taller than wide is drawn narrow in the middle of its square tile, the
// background showing on both sides, and the next row starts a tile's width lower.
TEST_F(TileTest, ATallPictureIsDrawnNarrowInASquareTile) {
    TileGrid grid(1000, 700);
    grid.addTile({}, guitest::makeSolidTexture(25, 512, 255, 0, 0));
    grid.addTiles(3);
    grid.settle();
    EXPECT_EQ(grid.tiles[0]->size(), nanogui::Vector2i(318, 318));
    EXPECT_EQ(grid.tiles[3]->absolutePosition().y(), grid.tiles[0]->absolutePosition().y() + 318);
    const nanogui::Vector2i at = grid.tiles[0]->absolutePosition();
    EXPECT_EQ(grid.screen->pixel(at.x() + 159, at.y() + 159), 0xff0000ffu);
    EXPECT_EQ(grid.screen->pixel(at.x() + 159, at.y() + 300), 0xff0000ffu);
    EXPECT_NE(grid.screen->channel(at.x() + 60, at.y() + 159, 0), 255);
    EXPECT_NE(grid.screen->channel(at.x() + 260, at.y() + 159, 0), 255);
    // The thin black frame just outside the narrow picture shows on both sides.
    const int left = at.x() + int(grid.tiles[0]->offset().x()) - 1;
    const int right = at.x() + int(grid.tiles[0]->offset().x()) + grid.tiles[0]->scaledImageSize().x();
    EXPECT_EQ(grid.screen->pixel(left, at.y() + 159), 0x000000ffu);
    EXPECT_EQ(grid.screen->pixel(right, at.y() + 159), 0x000000ffu);
}

// Every GL program alive in the current context.
int livePrograms() {
    int count = 0;
    for (GLuint name = 1; name < 4096; ++name)
        count += glIsProgram(name) ? 1 : 0;
    return count;
}

// All tiles of a screen draw with one program, which outlives each grid of tiles.
TEST_F(TileTest, OneProgramServesEveryTileOfAScreen) {
    TileGrid grid(1000, 700);
    grid.screen->drawAll();
    const int before = livePrograms();
    grid.addTiles(30);
    grid.settle();
    EXPECT_EQ(livePrograms(), before + 1);
    grid.newGrid();
    grid.addTiles(12);
    grid.settle();
    EXPECT_EQ(livePrograms(), before + 1);
}

TEST_F(TileTest, TileOutsideAWindowOnAScreenDrawsNothing) {
    nanogui::ref<guitest::TestScreen> screen = new guitest::TestScreen(400, 300);
    auto* loose = new LutImageView(screen, guitest::makeSolidTexture(64, 64, 255, 0, 0), "x", 0,
                                   false);
    auto* outer = new toolkit::Widget(nullptr);
    nanogui::ref<nanogui::Widget> keep = outer;
    auto* orphan = new LutImageView(outer, guitest::makeSolidTexture(64, 64, 255, 0, 0), "y", 0,
                                    false);
    screen->setVisible(true);
    screen->drawAll();
    orphan->draw(screen->nvgContext());
    EXPECT_EQ(loose->size(), nanogui::Vector2i(0, 0));
    EXPECT_EQ(orphan->size(), nanogui::Vector2i(0, 0));
    EXPECT_EQ(screen->channel(10, 10, 0), screen->channel(300, 200, 0));
}

// The picked tile has a white frame five pixels wide (the stroke centred two pixels in); every
// tile's outer pixel ring is dark, and inside it an unpicked tile shows its image.
TEST_F(TileTest, FramesFollowThePickReadBack) {
    auto owned = watchedGrid(3);
    TileGrid& grid = *owned;
    releaseAt(grid, 1, 100);
    grid.screen->drawAll();

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const nanogui::Vector2i at = grid.tiles[i]->absolutePosition();
        const int midY = at.y() + 90;
        EXPECT_LT(grid.screen->channel(at.x(), midY, 0), 60);
        for (int inset = 1; inset <= 3; ++inset) {
            const int expected = i == 1 ? 255 : 128;
            EXPECT_NEAR(grid.screen->channel(at.x() + inset, midY, 0), expected, 2) << inset;
            EXPECT_NEAR(grid.screen->channel(at.x() + 150, at.y() + inset, 1), expected, 2);
        }
        EXPECT_NEAR(grid.screen->channel(at.x() + 150, midY, 2), 128, 2);
    }
}

// Images are stored bottom row first: the texture's first rows show at the bottom of the tile.
TEST_F(TileTest, TheTextureIsDrawnFlipped) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 512; ++x)
            rgba.insert(rgba.end(), {std::uint8_t(y < 48 ? 255 : 0), 0,
                                     std::uint8_t(y < 48 ? 0 : 255), 255});
    TileGrid grid(1000, 700);
    grid.addTile({}, guitest::makeTexture(512, 288, rgba));
    grid.settle();
    const nanogui::Vector2i at = grid.tiles[0]->absolutePosition();
    const nanogui::Vector2i size = grid.tiles[0]->size();
    EXPECT_EQ(grid.screen->pixel(at.x() + 150, at.y() + size.y() - 8), 0xff0000ffu);
    EXPECT_EQ(grid.screen->pixel(at.x() + 150, at.y() + 8), 0x0000ffffu);
}

}  // namespace
