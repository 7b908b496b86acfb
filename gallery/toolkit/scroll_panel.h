#pragma once
// The vertical scroll panel of the thumbnail grid: a 20-pixel gutter for its bar, a height that
// follows the system window, wheel steps scaled by the content's length, a thumb of at least 5 %
// and a jump to the tile made as the picked one.
#include <nanogui/vscrollpanel.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {

inline constexpr int kScrollGutter = 20;        // the toolkit's is 12; the bar keeps its width
inline constexpr float kMinThumbFraction = 0.05f;
inline constexpr int kMinCellsToScroll = 12;    // four rows

// The panel's height in a system window systemHeight high: a ninth goes to the toolbar.
int panelHeightFor(int systemHeight);
// The thumb's height for a panel of height h over content of height c (c > h).
float thumbHeight(float h, float c);
// The scroll position that brings cell index of count cells into view, clamped to 0..1.
float scrollForCell(int index, int count);

class VScrollPanel : public Dispatching<nanogui::VScrollPanel> {
public:
    explicit VScrollPanel(nanogui::Widget* parent) : Dispatching(parent) {}

    nanogui::Vector2i preferredSize(NVGcontext* ctx) const override;
    void performLayout(NVGcontext* ctx) override;
    bool scrollEvent(const nanogui::Vector2i& p, const nanogui::Vector2f& rel) override;
    void draw(NVGcontext* ctx) override;

    // Scrolls to the cell whose first child is a tile made as the picked one; false (nothing
    // changed) without a child, with fewer than twelve cells or with no such tile.
    bool scrollToCurrent();

    int childPreferredHeight() const { return mChildPreferredHeight; }

private:
    bool overflows() const { return !mChildren.empty() && mChildPreferredHeight > mSize.y(); }
    void placeChild();

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace toolkit
