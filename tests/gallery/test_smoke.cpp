/*
 * Builds a screen holding a window, two nested plain widgets and a LUT tile with a solid red 512 x
 * 288 texture. It lays them out, draws, and prints the tile's size, position and one pixel.
 */
#include <gtest/gtest.h>

#include "gallery/toolkit/lut_image_view.h"
#include "gallery/toolkit/window.h"
#include "tests/gallery/gui_session.h"

TEST(Smoke, TileDraws) {
    nanogui::ref<guitest::TestScreen> screen = new guitest::TestScreen(1000, 700);
    auto* window = new toolkit::Window(screen, "");
    auto* grid = new toolkit::Widget(window);
    auto* cell = new toolkit::Widget(grid);
    auto* tile = new nanogui::LutImageView(cell, guitest::makeSolidTexture(512, 288, 200, 0, 0), "a.cube", 0, false);
    screen->setVisible(true);
    screen->performLayout();
    screen->drawAll();
    screen->drawAll();
    // The sampled pixel is 50 pixels right and below the tile's top-left corner; the test prints
    // it and asserts nothing.
    printf("tile %d %d at %d %d; px %08x\n", tile->width(), tile->height(), tile->absolutePosition().x(), tile->absolutePosition().y(), screen->pixel(tile->absolutePosition().x()+50, tile->absolutePosition().y()+50));
}
