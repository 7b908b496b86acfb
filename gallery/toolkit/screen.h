#pragma once
// The LUT Manager's screen: the toolkit's screen with our shared rules, so a key reaches every
// widget whatever has the focus, and a click on no widget does not take the focus. A button's
// release from the window system reaches the widgets only when its press did, and input that
// waited while the window was busy can be dropped before it reaches widgets the user never saw.
#include <nanogui/screen.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

class Screen : public Dispatching<nanogui::Screen> {
public:
    // The toolkit's constructor, parameter for parameter: (size, caption, resizable, fullscreen,
    // colorBits, alphaBits, depthBits, stencilBits, nSamples, glMajor, glMinor, maximized,
    // eglContext).
    template <typename... Args>
    explicit Screen(Args&&... args) : Dispatching(std::forward<Args>(args)...) {
        takeButtonEvents();
    }

    void draw(NVGcontext* ctx) override { drawChildren(*this, ctx); }

    // Drops the clicks and key presses the window system holds for this screen and forgets any
    // press in progress, so none of them lands on widgets made since (key releases stay: they
    // only end what a press began).
    void dropPendingInput();

private:
    // Routes the window system's button events through buttonEvent.
    void takeButtonEvents();
    void buttonEvent(int button, int action, int modifiers);

    unsigned mPressedButtons = 0;  // buttons whose press reached the widgets, not yet released

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace toolkit
