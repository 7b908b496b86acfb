#include "gallery/toolkit/screen.h"

#include <nanogui/opengl.h>

#include "gallery/toolkit/draw_loop.h"
#include "gallery/toolkit/pending_input.h"

namespace toolkit {

void Screen::takeButtonEvents() {
    if (!mGLFWWindow)
        return;  // a screen without a window of its own gets its events from its owner
    glfwSetMouseButtonCallback(mGLFWWindow, [](GLFWwindow* window, int button, int action, int modifiers) {
        const auto found = nanogui::__nanogui_screens.find(window);
        if (found == nanogui::__nanogui_screens.end())
            return;
        if (auto* screen = dynamic_cast<Screen*>(found->second))
            screen->buttonEvent(button, action, modifiers);
    });
}

void Screen::buttonEvent(int button, int action, int modifiers) {
    if (!mProcessEvents || button < 0 || button >= 32)
        return;
    const unsigned bit = 1u << button;
    if (action == GLFW_PRESS) {
        mPressedButtons |= bit;
    } else {
        if (!(mPressedButtons & bit))
            return;  // its press was dropped
        mPressedButtons &= ~bit;
    }
    mouseButtonCallbackEvent(button, action, modifiers);
}

void Screen::dropPendingInput() {
    discardPendingInput(mGLFWWindow);
    mPressedButtons = 0;
    mMouseState = 0;
    mDragActive = false;
    mDragWidget = nullptr;
}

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
    if (!mGLFWWindow)
        return;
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
