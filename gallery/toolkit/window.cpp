#include "gallery/toolkit/window.h"

#include <algorithm>

#include <nanogui/opengl.h>
#include <nanogui/screen.h>
#include <nanogui/theme.h>

#include "gallery/toolkit/screen.h"

namespace toolkit {

bool systemWindowSize(const nanogui::Widget& w, nanogui::Vector2i& size) {
    const nanogui::Widget* root = &w;
    while (root->parent())
        root = root->parent();
    auto* screen = dynamic_cast<const nanogui::Screen*>(root);
    if (!screen)
        return false;
    GLFWwindow* window = const_cast<nanogui::Screen*>(screen)->glfwWindow();
    if (!window)
        return false;
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    // Here the window system counts device pixels, the toolkit's widgets points of pixelRatio
    // device pixels each (as the screen's own size does).
    const float ratio = std::max(1.0f, screen->pixelRatio());
    size = {int(float(width) / ratio), int(float(height) / ratio)};
    return true;
}

namespace {

bool holdsFocus(const nanogui::Widget& w) {
    if (w.focused())
        return true;
    for (const nanogui::Widget* child : w.children())
        if (holdsFocus(*child))
            return true;
    return false;
}

}  // namespace

void removeChildrenFrom(nanogui::Widget& parent, int first) {
    nanogui::Screen* screen = parent.screen();
    for (int i = first; screen && i < parent.childCount(); ++i)
        if (holdsFocus(*parent.childAt(i))) {
            screen->updateFocus(nullptr);
            break;
        }
    while (parent.childCount() > first)
        parent.removeChild(parent.childCount() - 1);
}

void Window::draw(NVGcontext* ctx) {
    nanogui::Vector2i systemSize;
    if (systemWindowSize(*this, systemSize)) {
        // The screen clipped this frame to the old size: one more drawing shows the new one.
        if (systemSize != size())
            requestRedraw(*this);
        setSize(systemSize);
        if (!mChildren.empty())
            mChildren.front()->setSize(systemSize);
    }

    const int radius = mTheme->mWindowCornerRadius;
    const int header = mTheme->mWindowHeaderHeight;
    const int x = mPos.x(), y = mPos.y(), w = mSize.x(), h = mSize.y();

    nvgSave(ctx);
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, x, y, w, h, radius);
    nvgFillColor(ctx, mMouseFocus ? mTheme->mWindowFillFocused : mTheme->mWindowFillUnfocused);
    nvgFill(ctx);

    if (!mTitle.empty()) {
        nvgBeginPath(ctx);
        nvgRoundedRect(ctx, x, y, w, header, radius);
        nvgFillPaint(ctx, nvgLinearGradient(ctx, x, y, x, y + header,
                                            mTheme->mWindowHeaderGradientTop,
                                            mTheme->mWindowHeaderGradientBot));
        nvgFill(ctx);

        // The light line along the top edge, then the dark one under the header.
        nvgBeginPath(ctx);
        nvgRoundedRect(ctx, x, y, w, header, radius);
        nvgStrokeColor(ctx, mTheme->mWindowHeaderSepTop);
        nvgScissor(ctx, x, y, w, 0.5f);
        nvgStroke(ctx);
        nvgResetScissor(ctx);

        nvgBeginPath(ctx);
        nvgMoveTo(ctx, x + 0.5f, y + header - 1.5f);
        nvgLineTo(ctx, x + w - 0.5f, y + header - 1.5f);
        nvgStrokeColor(ctx, mTheme->mWindowHeaderSepBot);
        nvgStroke(ctx);

        nvgFontSize(ctx, 18.0f);
        nvgFontFace(ctx, "sans-bold");
        nvgTextAlign(ctx, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        nvgFontBlur(ctx, 2);
        nvgFillColor(ctx, mTheme->mDropShadow);
        nvgText(ctx, x + w / 2, y + header / 2, mTitle.c_str(), nullptr);
        nvgFontBlur(ctx, 0);
        nvgFillColor(ctx, mFocused ? mTheme->mWindowTitleFocused : mTheme->mWindowTitleUnfocused);
        nvgText(ctx, x + w / 2, y + header / 2 - 1, mTitle.c_str(), nullptr);
    }
    nvgRestore(ctx);

    drawChildren(*this, ctx);
}

}  // namespace toolkit
