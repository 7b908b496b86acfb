#pragma once
// A thumbnail grid shaped like the LUT Manager's: screen, window, (scroll panel,) grid of cells,
// each cell holding one tile; three tiles a row with no spacing, so tile i of w x h sits at
// ((i % 3) * w, (i / 3) * h) inside the grid.
#include <memory>
#include <vector>

#include <nanogui/layout.h>

#include "gallery/toolkit/lut_image_view.h"
#include "gallery/toolkit/scroll_panel.h"
#include "gallery/toolkit/window.h"
#include "tests/gallery/gui_session.h"

namespace guitest {

struct TileSpec {
    int mode = 0;
    bool picked = false;
};

class TileGrid {
public:
    TileGrid(int width, int height, bool inScrollPanel = false)
        : screen(new TestScreen(width, height)) {
        window = new toolkit::Window(screen, "");
        nanogui::Widget* gridParent = window;
        if (inScrollPanel)
            gridParent = panel = new toolkit::VScrollPanel(window);
        newGrid(gridParent);
        screen->setVisible(true);
    }

    // Replaces the grid, destroying its tiles, as the LUT Manager does for every folder.
    void newGrid(nanogui::Widget* parent = nullptr) {
        if (!parent)
            parent = grid->parent();
        if (grid)
            parent->removeChild(grid);
        tiles.clear();
        grid = new toolkit::Widget(parent);
        grid->setLayout(new nanogui::GridLayout(nanogui::Orientation::Horizontal, 3,
                                                nanogui::Alignment::Minimum, 0, 0));
    }

    // imageSize: the image the texture is a picture of (zero: the texture's own size).
    nanogui::LutImageView* addTile(TileSpec kind = {}, GLuint texture = 0,
                                   const nanogui::Vector2i& imageSize = nanogui::Vector2i::Zero()) {
        auto* cell = new toolkit::Widget(grid);
        cell->setLayout(new nanogui::BoxLayout(nanogui::Orientation::Vertical,
                                               nanogui::Alignment::Minimum, 0, 0));
        if (!texture)
            texture = makeSolidTexture(512, 288, 128, 128, 128);
        const int index = int(tiles.size());
        auto* tile = new nanogui::LutImageView(cell, texture, "/luts/" + std::to_string(index) +
                                                                  ".cube",
                                               kind.mode, kind.picked, imageSize);
        tiles.push_back(tile);
        return tile;
    }

    void addTiles(int count, TileSpec kind = {}) {
        for (int i = 0; i < count; ++i)
            addTile(kind);
    }

    // Lays out and draws until the tiles have their sizes and places.
    void settle() { screen->settle(); }

    // The middle of tile i in window coordinates.
    nanogui::Vector2i centreOf(int i) const {
        const nanogui::LutImageView* tile = tiles.at(i);
        return tile->absolutePosition() + tile->size() / 2;
    }

    void clickTile(int i, int button = GLFW_MOUSE_BUTTON_1) {
        const nanogui::Vector2i p = centreOf(i);
        screen->click(p.x(), p.y(), button);
    }

    nanogui::ref<TestScreen> screen;
    toolkit::Window* window = nullptr;
    toolkit::VScrollPanel* panel = nullptr;
    toolkit::Widget* grid = nullptr;
    std::vector<nanogui::LutImageView*> tiles;
};

}  // namespace guitest
