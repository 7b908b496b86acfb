#pragma once
// A slider whose key events go on to its children like every widget of ours; its clicks and
// drawing are the toolkit's (they never reached the children).
#include <nanogui/slider.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

class Slider : public nanogui::Slider {
public:
    using nanogui::Slider::Slider;

    bool keyboardEvent(int key, int scancode, int action, int modifiers) override {
        return keyToChildren(*this, key, scancode, action, modifiers);
    }

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace toolkit
