#pragma once
// A push button with a second callback for a click released while Shift is held (the favourite
// button: a Shift-click stores the shown folder as the favourite). The button tracks Shift from the key events
// that reach it, and a click never moves the keyboard focus.
#include <functional>

#include <nanogui/button.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

class Button : public nanogui::Button {
public:
    explicit Button(nanogui::Widget* parent, const std::string& caption = "Untitled",
                    int icon = 0)
        : nanogui::Button(parent, caption, icon) {}

    void setShiftCallback(const std::function<void()>& callback) { mShiftCallback = callback; }
    std::function<void()> shiftCallback() const { return mShiftCallback; }
    bool shiftHeld() const { return mShiftHeld; }

    // Left or right Shift: press sets, release clears, repeat leaves it. Other keys: false.
    bool keyboardEvent(int key, int scancode, int action, int modifiers) override;
    bool mouseButtonEvent(const nanogui::Vector2i& p, int button, bool down,
                          int modifiers) override;

private:
    // Radio and popup buttons let go of their pushed siblings when this one is pressed.
    void releaseSiblings(int flag, const std::vector<nanogui::Widget*>& candidates);

    bool mShiftHeld = false;
    std::function<void()> mShiftCallback;

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace toolkit
