#include "gallery/toolkit/screen.h"

#include <nanogui/opengl.h>

#include "gallery/toolkit/draw_loop.h"

namespace toolkit {

Screen::~Screen() {
    if (!mGLFWWindow)
        return;
    glfwMakeContextCurrent(mGLFWWindow);
    // The tiles delete their textures as they go: in this context, while it still exists.
    while (childCount() > 0)
        removeChild(childCount() - 1);
    mTileProgram.reset();
}

void Screen::draw(NVGcontext* ctx) {
    // Taken before the widgets draw, so a redraw a widget asks for now is kept for the next turn.
    mDrawnInteraction = mLastInteraction;
    mRedraw = false;
    mQueuePainted = false;
    drawChildren(*this, ctx);
}

bool Screen::focusEvent(bool focused) {
    redraw();
    return Dispatching::focusEvent(focused);
}

TileProgram& Screen::tileProgram() {
    if (!mTileProgram)
        mTileProgram = std::make_unique<TileProgram>();
    return *mTileProgram;
}

// An uncovered system window must be painted again, though no input came.
void Screen::watchExposure() {
    glfwSetWindowRefreshCallback(mGLFWWindow, [](GLFWwindow* window) {
        const auto it = nanogui::__nanogui_screens.find(window);
        if (it != nanogui::__nanogui_screens.end())
            if (auto* screen = dynamic_cast<Screen*>(it->second))
                screen->redraw();
    });
}

void Screen::paintQueuedOnce(NVGcontext* ctx) {
    if (mQueuePainted)
        return;
    nvgEndFrame(ctx);
    mQueuePainted = true;
}

Screen* screenOf(const nanogui::Widget& widget) {
    const nanogui::Widget* root = &widget;
    while (root->parent())
        root = root->parent();
    return dynamic_cast<Screen*>(const_cast<nanogui::Widget*>(root));
}

void requestRedraw(const nanogui::Widget& widget) {
    if (Screen* screen = screenOf(widget))
        screen->redraw();
}

}  // namespace toolkit
