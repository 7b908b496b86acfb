#include "gallery/toolkit/scroll_panel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nanogui/opengl.h>
#include <nanogui/screen.h>
#include <nanogui/theme.h>
#include <nanogui/window.h>

#include "gallery/toolkit/lut_image_view.h"
#include "gallery/toolkit/screen.h"
#include "gallery/toolkit/window.h"

namespace toolkit {
namespace {

// The bar lies inside the gutter: 8 pixels from the content, 4 from the panel's right edge.
constexpr int kTrackInset = 12;
constexpr int kTrackMargin = 4;
constexpr int kTrackWidth = 8;

float clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

// The panel's window, when that window sits directly on a screen.
bool inWindowOnScreen(const nanogui::Widget& panel) {
    for (const nanogui::Widget* w = panel.parent(); w; w = w->parent())
        if (dynamic_cast<const nanogui::Window*>(w))
            return w->parent() && dynamic_cast<const nanogui::Screen*>(w->parent());
    return false;
}

}  // namespace

int panelHeightFor(int systemHeight) { return systemHeight - systemHeight / 9; }

float thumbHeight(float h, float c) {
    return std::max(std::min(h / c, 1.0f), kMinThumbFraction) * h;
}

float scrollForCell(int index, int count) {
    const int row = index / kTilesPerRow;
    const int rows = count / kTilesPerRow;
    return clamp01((float(row) - 1.5f) / float(rows - kTilesPerRow));
}

nanogui::Vector2i VScrollPanel::preferredSize(NVGcontext* ctx) const {
    if (mChildren.empty())
        return nanogui::Vector2i::Zero();
    return mChildren[0]->preferredSize(ctx) + nanogui::Vector2i(kScrollGutter, 0);
}

void VScrollPanel::placeChild() {
    mChildren[0]->setPosition(
        nanogui::Vector2i(0, int(-mScroll * (mChildPreferredHeight - mSize.y()))));
}

void VScrollPanel::performLayout(NVGcontext* ctx) {
    nanogui::Widget::performLayout(ctx);
    if (mChildren.empty())
        return;
    if (mChildren.size() > 1)
        throw std::runtime_error("VScrollPanel should have one child.");
    nanogui::Widget* child = mChildren[0];
    mChildPreferredHeight = child->preferredSize(ctx).y();
    if (mChildPreferredHeight > mSize.y()) {
        placeChild();
        child->setSize(nanogui::Vector2i(mSize.x() - kScrollGutter, mChildPreferredHeight));
    } else {
        child->setPosition(nanogui::Vector2i::Zero());
        child->setSize(mSize);
        mScroll = 0;
    }
    child->performLayout(ctx);
}

// One wheel unit moves the content by about a twentieth of the panel, however long it is.
bool VScrollPanel::scrollEvent(const nanogui::Vector2i& p, const nanogui::Vector2f& rel) {
    if (!overflows())
        return nanogui::Widget::scrollEvent(p, rel);
    const float h = float(mSize.y()), c = float(mChildPreferredHeight);
    const float thumb = std::min(1.0f, h / c) * h;
    const float step = (h / -20.0f) * rel.y() / (c / h);
    mScroll = clamp01(mScroll + step / (float(mSize.y() - 8) - thumb));
    return true;
}

void VScrollPanel::draw(NVGcontext* ctx) {
    if (mChildren.empty())
        return;
    nanogui::Vector2i systemSize;
    if (inWindowOnScreen(*this) && systemWindowSize(*this, systemSize) &&
        panelHeightFor(systemSize.y()) != height()) {
        setHeight(panelHeightFor(systemSize.y()));
        // This frame was clipped to the old height: one more shows the new one.
        requestRedraw(*this);
    }

    // The child's height is the one its last layout measured: measuring a grid of thousands of
    // tiles and captions again at every frame, and laying it out again after every wheel step, is
    // what made scrolling slow. Scrolling only moves the child; whoever changes what it holds lays
    // the screen out.
    nanogui::Widget* child = mChildren[0];
    placeChild();

    nvgSave(ctx);
    nvgTranslate(ctx, mPos.x(), mPos.y());
    nvgIntersectScissor(ctx, 0, 0, mSize.x(), mSize.y());
    if (child->visible())
        child->draw(ctx);
    nvgRestore(ctx);

    if (mChildPreferredHeight <= mSize.y())
        return;

    const float h = float(mSize.y());
    const float thumb = thumbHeight(h, float(mChildPreferredHeight));
    const float right = float(mPos.x() + mSize.x());
    const float top = float(mPos.y());

    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, right - kTrackInset, top + kTrackMargin, kTrackWidth,
                   h - 2 * kTrackMargin, 3);
    nvgFillPaint(ctx, nvgBoxGradient(ctx, right - kTrackInset + 1, top + kTrackMargin + 1,
                                     kTrackWidth, h - 2 * kTrackMargin, 3, 4,
                                     nanogui::Color(0, 32), nanogui::Color(0, 92)));
    nvgFill(ctx);

    const float thumbTop = top + kTrackMargin + 1 + (h - 2 * kTrackMargin - thumb) * mScroll;
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, right - kTrackInset + 1, thumbTop, kTrackWidth - 2, thumb - 2, 2);
    nvgFillPaint(ctx, nvgBoxGradient(ctx, right - kTrackInset - 1, thumbTop - 2, kTrackWidth,
                                     thumb, 3, 4, nanogui::Color(220, 100),
                                     nanogui::Color(128, 100)));
    nvgFill(ctx);
}

bool VScrollPanel::scrollToCurrent() {
    if (mChildren.empty())
        return false;
    const std::vector<nanogui::Widget*>& cells = mChildren[0]->children();
    const int count = int(cells.size());
    if (count < kMinCellsToScroll)
        return false;
    for (int i = 0; i < count; ++i) {
        if (cells[i]->children().empty())
            continue;
        auto* tile = dynamic_cast<const nanogui::LutImageView*>(cells[i]->children().front());
        if (tile && tile->isPicked()) {
            mScroll = scrollForCell(i, count);
            return true;
        }
    }
    return false;
}

}  // namespace toolkit
