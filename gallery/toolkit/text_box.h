#pragma once
// A text box that can show its text as asterisks (the password box). Only the drawing is masked:
// the value, the preferred size, copy and paste and the callbacks all see the plain text.
#include <nanogui/textbox.h>

namespace toolkit {

class TextBox : public nanogui::TextBox {
public:
    TextBox(nanogui::Widget* parent, const std::string& value, bool masked)
        : nanogui::TextBox(parent, value), mMasked(masked) {}

    bool masked() const { return mMasked; }

    void draw(NVGcontext* ctx) override;

private:
    // The text the box shows for text (the value or the text being edited).
    const std::string& shown(const std::string& text);
    // The spin arrows of a spinnable box that is not being edited.
    void drawSpinArrows(NVGcontext* ctx, float xSpacing);

    const bool mMasked;
    std::string mMaskedText;  // one '*' per byte of the shown text, rebuilt at each draw

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// One '*' per byte of text: a character of two UTF-8 bytes shows two.
std::string maskOf(const std::string& text);

}  // namespace toolkit
