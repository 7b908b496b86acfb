#pragma once
// The LUT Manager's screen: the toolkit's screen with our shared rules, so a key reaches every
// widget whatever has the focus, and a click on no widget does not take the focus.
#include <nanogui/screen.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

class Screen : public Dispatching<nanogui::Screen> {
public:
    // The toolkit's constructor, parameter for parameter: (size, caption, resizable, fullscreen,
    // colorBits, alphaBits, depthBits, stencilBits, nSamples, glMajor, glMinor, maximized,
    // eglContext).
    using Dispatching::Dispatching;

    void draw(NVGcontext* ctx) override { drawChildren(*this, ctx); }

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace toolkit
