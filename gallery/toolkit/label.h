#pragma once
// A text label with our shared click, key and drawing rules.
#include <nanogui/label.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

class Label : public Dispatching<nanogui::Label> {
public:
    explicit Label(nanogui::Widget* parent, const std::string& caption,
                   const std::string& font = "sans", int fontSize = -1)
        : Dispatching(parent, caption, font, fontSize) {}

    void draw(NVGcontext* ctx) override;

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace toolkit
