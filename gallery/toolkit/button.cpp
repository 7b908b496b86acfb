#include "gallery/toolkit/button.h"

#include <nanogui/opengl.h>

namespace toolkit {

bool Button::keyboardEvent(int key, int, int action, int) {
    if (key != GLFW_KEY_LEFT_SHIFT && key != GLFW_KEY_RIGHT_SHIFT)
        return false;
    if (action == GLFW_PRESS)
        mShiftHeld = true;
    else if (action == GLFW_RELEASE)
        mShiftHeld = false;
    return true;
}

void Button::releaseSiblings(int flag, const std::vector<nanogui::Widget*>& candidates) {
    for (nanogui::Widget* widget : candidates) {
        auto* other = dynamic_cast<nanogui::Button*>(widget);
        if (!other || other == this || !(other->flags() & flag) || !other->pushed())
            continue;
        other->setPushed(false);
        if (other->changeCallback())
            other->changeCallback()(false);
    }
}

// The toolkit's click rule, rebuilt without its base call (which would take the focus).
bool Button::mouseButtonEvent(const nanogui::Vector2i& p, int button, bool down, int) {
    // Either callback may take this button out of its tree (a form that rebuilds itself).
    nanogui::ref<Button> self = this;
    if (button != GLFW_MOUSE_BUTTON_1 || !mEnabled)
        return false;

    const bool pushedBefore = mPushed;
    if (down) {
        if (mFlags & RadioButton) {
            std::vector<nanogui::Widget*> group(mButtonGroup.begin(), mButtonGroup.end());
            releaseSiblings(RadioButton, group.empty() ? parent()->children() : group);
        }
        if (mFlags & PopupButton)
            releaseSiblings(PopupButton, parent()->children());
        mPushed = (mFlags & ToggleButton) ? !mPushed : true;
    } else if (mPushed) {
        if (contains(p)) {
            if (mShiftHeld && mShiftCallback)
                mShiftCallback();
            else if (mCallback)
                mCallback();
        }
        if (mFlags & NormalButton)
            mPushed = false;
    }
    if (pushedBefore != mPushed && mChangeCallback)
        mChangeCallback(mPushed);
    return true;
}

}  // namespace toolkit
