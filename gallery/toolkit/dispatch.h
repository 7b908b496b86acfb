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

// A rectangle in screen coordinates, from (x0, y0) up to but not including (x1, y1).
struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// What shows of the widget: its rectangle clipped by each ancestor's, as the drawing clips it
// (a tile scrolled under the toolbar shows nothing of that part).
Rect visibleRect(const nanogui::Widget& widget);

// Paints the visible children, last to first, each clipped to its own rectangle. A child that has
// a size and lies wholly outside what shows of this widget is not drawn at all (the rows of a long
// grid scrolled out of view).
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
