#pragma once
// The LUT Manager's window: it fills its system window and gives the same size to its first
// child at every draw, casts no shadow, cannot be dragged, and does not swallow clicks that no
// child takes.
#include <nanogui/window.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

class Window : public Dispatching<nanogui::Window> {
public:
    explicit Window(nanogui::Widget* parent, const std::string& title = "Untitled")
        : Dispatching(parent, title) {}

    bool mouseDragEvent(const nanogui::Vector2i&, const nanogui::Vector2i&, int, int) override {
        return false;
    }
    void draw(NVGcontext* ctx) override;

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// The size of the system window behind the widget tree that holds w, in the toolkit's points
// (the screen's size); false when the tree's root is no screen with a window.
bool systemWindowSize(const nanogui::Widget& w, nanogui::Vector2i& size);

// Removes parent's children from index first on. The screen keeps raw pointers to the widgets
// that hold the keyboard focus, so a removed widget in focus gives it up before it is freed.
void removeChildrenFrom(nanogui::Widget& parent, int first);

}  // namespace toolkit
