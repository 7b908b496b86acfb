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

}  // namespace toolkit
