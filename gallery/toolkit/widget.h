#pragma once
// The plain container of the LUT Manager: the toolkit's widget with a no-argument callback that
// the thumbnail tile runs as its action, and our shared click, key and drawing rules.
#include <functional>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

class Widget : public Dispatching<nanogui::Widget> {
public:
    explicit Widget(nanogui::Widget* parent) : Dispatching(parent) {}

    // The widget's own action; nothing here calls it (the tile does).
    void setCallback(const std::function<void()>& callback) { mCallback = callback; }
    std::function<void()> callback() const { return mCallback; }

    void draw(NVGcontext* ctx) override { drawChildren(*this, ctx); }

protected:
    std::function<void()> mCallback;

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace toolkit
