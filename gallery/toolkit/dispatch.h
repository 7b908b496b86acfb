#pragma once
// The event and drawing rules every widget of ours shares, in place of the toolkit's base widget:
// a click goes to the topmost child under the point and never moves the keyboard focus, a key
// goes to every child (depth first, whatever has the focus), and children are painted last to
// first, so an earlier child covers a later one.
#include <nanogui/widget.h>

namespace toolkit {

// Offers the click to the visible children under p (last to first); true when one took it.
bool clickChildren(nanogui::Widget& self, const nanogui::Vector2i& p, int button, bool down,
                   int modifiers);

// Hands the key to every child, first to last; their answers are ignored. Always false.
bool keyToChildren(nanogui::Widget& self, int key, int scancode, int action, int modifiers);

// Paints the visible children, last to first, each clipped to its own rectangle.
void drawChildren(nanogui::Widget& self, NVGcontext* ctx);

// Our classes take the click and key rules from here: Dispatching<nanogui::Label> is the
// toolkit's label with them. Each class that paints children also calls drawChildren.
template <class Base>
class Dispatching : public Base {
public:
    using Base::Base;

    bool mouseButtonEvent(const nanogui::Vector2i& p, int button, bool down,
                          int modifiers) override {
        return clickChildren(*this, p, button, down, modifiers);
    }
    bool keyboardEvent(int key, int scancode, int action, int modifiers) override {
        return keyToChildren(*this, key, scancode, action, modifiers);
    }
};

}  // namespace toolkit
