#include "gallery/toolkit/text_box.h"

#include <algorithm>
#include <cmath>

#include <nanogui/opengl.h>
#include <nanogui/theme.h>

#include "gallery/toolkit/dispatch.h"

namespace toolkit {
namespace {

constexpr int kMaxGlyphs = 1024;
constexpr float kSpinArrowsWidth = 14.f;

}  // namespace

std::string maskOf(const std::string& text) {
    return std::string(text.size(), '*');
}

const std::string& TextBox::shown(const std::string& text) {
    if (!mMasked)
        return text;
    mMaskedText = maskOf(text);
    return mMaskedText;
}

void TextBox::drawSpinArrows(NVGcontext* ctx, float xSpacing) {
    nvgFontFace(ctx, "icons");
    nvgFontSize(ctx, ((mFontSize < 0) ? mTheme->mButtonFontSize : mFontSize) * icon_scale());
    const bool spinning = mMouseDownPos.x() != -1;
    const struct {
        SpinArea area;
        int icon;
        float dy;
    } arrows[] = {{SpinArea::Top, mTheme->mTextBoxUpIcon, -xSpacing / 2.f},
                  {SpinArea::Bottom, mTheme->mTextBoxDownIcon, xSpacing / 2.f + 1.5f}};
    for (const auto& arrow : arrows) {
        const bool hover = mMouseFocus && spinArea(mMousePos) == arrow.area;
        nvgFillColor(ctx, (mEnabled && (hover || spinning)) ? mTheme->mTextColor
                                                            : mTheme->mDisabledTextColor);
        nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        nvgText(ctx, mPos.x() + 4.f, mPos.y() + mSize.y() / 2.f + arrow.dy,
                nanogui::utf8(arrow.icon).data(), nullptr);
    }
    nvgFontSize(ctx, fontSize());
    nvgFontFace(ctx, "sans");
}

// The toolkit's text box drawing; every measure of the edited text is taken on the shown text.
void TextBox::draw(NVGcontext* ctx) {
    drawChildren(*this, ctx);

    const float bx = mPos.x() + 1, by = mPos.y() + 1 + 1.0f, bw = mSize.x() - 2,
                bh = mSize.y() - 2;
    NVGpaint fill;
    if (mEditable && focused())
        fill = mValidFormat ? nvgBoxGradient(ctx, bx, by, bw, bh, 3, 4, nanogui::Color(150, 32),
                                             nanogui::Color(32, 32))
                            : nvgBoxGradient(ctx, bx, by, bw, bh, 3, 4, nvgRGBA(255, 0, 0, 100),
                                             nvgRGBA(255, 0, 0, 50));
    else if (mSpinnable && mMouseDownPos.x() != -1)
        fill = nvgBoxGradient(ctx, bx, by, bw, bh, 3, 4, nanogui::Color(150, 32),
                              nanogui::Color(32, 32));
    else
        fill = nvgBoxGradient(ctx, bx, by, bw, bh, 3, 4, nanogui::Color(255, 32),
                              nanogui::Color(32, 32));
    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, bx, by, bw, bh, 3);
    nvgFillPaint(ctx, fill);
    nvgFill(ctx);

    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, mPos.x() + 0.5f, mPos.y() + 0.5f, mSize.x() - 1, mSize.y() - 1, 2.5f);
    nvgStrokeColor(ctx, nanogui::Color(0, 48));
    nvgStroke(ctx);

    nvgFontSize(ctx, fontSize());
    nvgFontFace(ctx, "sans");
    nanogui::Vector2i drawPos(mPos.x(), mPos.y() + mSize.y() * 0.5f + 1);
    const float xSpacing = mSize.y() * 0.3f;

    float unitWidth = 0;
    if (mUnitsImage > 0) {
        int w = 0, h = 0;
        nvgImageSize(ctx, mUnitsImage, &w, &h);
        const float unitHeight = mSize.y() * 0.4f;
        unitWidth = h > 0 ? w * unitHeight / h : 0;
        const float ux = mPos.x() + mSize.x() - xSpacing - unitWidth;
        const float uy = drawPos.y() - unitHeight * 0.5f;
        nvgBeginPath(ctx);
        nvgRect(ctx, ux, uy, unitWidth, unitHeight);
        nvgFillPaint(ctx, nvgImagePattern(ctx, ux, uy, unitWidth, unitHeight, 0, mUnitsImage,
                                          mEnabled ? 0.7f : 0.35f));
        nvgFill(ctx);
        unitWidth += 2;
    } else if (!mUnits.empty()) {
        unitWidth = nvgTextBounds(ctx, 0, 0, mUnits.c_str(), nullptr, nullptr);
        nvgFillColor(ctx, nanogui::Color(255, mEnabled ? 64 : 32));
        nvgTextAlign(ctx, NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
        nvgText(ctx, mPos.x() + mSize.x() - xSpacing, drawPos.y(), mUnits.c_str(), nullptr);
        unitWidth += 2;
    }

    float spinArrowsWidth = 0.f;
    if (mSpinnable && !focused()) {
        spinArrowsWidth = kSpinArrowsWidth;
        drawSpinArrows(ctx, xSpacing);
    }

    switch (mAlignment) {
    case Alignment::Left:
        nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
        drawPos.x() += xSpacing + spinArrowsWidth;
        break;
    case Alignment::Right:
        nvgTextAlign(ctx, NVG_ALIGN_RIGHT | NVG_ALIGN_MIDDLE);
        drawPos.x() += mSize.x() - unitWidth - xSpacing;
        break;
    case Alignment::Center:
        nvgTextAlign(ctx, NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
        drawPos.x() += mSize.x() * 0.5f;
        break;
    }

    nvgFontSize(ctx, fontSize());
    nvgFillColor(ctx, mEnabled && (!mCommitted || !mValue.empty()) ? mTheme->mTextColor
                                                                    : mTheme->mDisabledTextColor);

    // Only the text area is painted: the units and the spin arrows keep their room.
    const float clipX = mPos.x() + xSpacing + spinArrowsWidth - 1.0f;
    const float clipY = mPos.y() + 1.0f;
    const float clipWidth = mSize.x() - unitWidth - spinArrowsWidth - 2 * xSpacing + 2.0f;
    const float clipHeight = mSize.y() - 3.0f;
    nvgSave(ctx);
    nvgIntersectScissor(ctx, clipX, clipY, clipWidth, clipHeight);

    const int baseX = drawPos.x();
    drawPos.x() += mTextOffset;

    if (mCommitted) {
        const std::string& text =
            mMasked ? shown(mValue) : (mValue.empty() ? mPlaceholder : mValue);
        nvgText(ctx, drawPos.x(), drawPos.y(), text.c_str(), nullptr);
        nvgRestore(ctx);
        return;
    }

    const char* text = shown(mValueTemp).c_str();
    NVGglyphPosition glyphs[kMaxGlyphs];
    float bounds[4];
    nvgTextBounds(ctx, drawPos.x(), drawPos.y(), text, nullptr, bounds);
    const float lineHeight = bounds[3] - bounds[1];

    // Place the cursor from the mouse, then shift the text so that the cursor stays in view.
    int glyphCount =
        nvgTextGlyphPositions(ctx, drawPos.x(), drawPos.y(), text, nullptr, glyphs, kMaxGlyphs);
    updateCursor(ctx, bounds[2], glyphs, glyphCount);
    const int before = mCursorPos > 0 ? mCursorPos - 1 : 0;
    const int after = mCursorPos < glyphCount ? mCursorPos + 1 : glyphCount;
    const float beforeX = cursorIndex2Position(before, bounds[2], glyphs, glyphCount);
    const float afterX = cursorIndex2Position(after, bounds[2], glyphs, glyphCount);
    if (afterX > clipX + clipWidth)
        mTextOffset -= afterX - (clipX + clipWidth) + 1;
    if (beforeX < clipX)
        mTextOffset += clipX - beforeX + 1;
    drawPos.x() = baseX + mTextOffset;

    nvgText(ctx, drawPos.x(), drawPos.y(), text, nullptr);
    nvgTextBounds(ctx, drawPos.x(), drawPos.y(), text, nullptr, bounds);
    glyphCount =
        nvgTextGlyphPositions(ctx, drawPos.x(), drawPos.y(), text, nullptr, glyphs, kMaxGlyphs);

    if (mCursorPos > -1) {
        const float top = drawPos.y() - lineHeight * 0.5f;
        float caretX = cursorIndex2Position(mCursorPos, bounds[2], glyphs, glyphCount);
        if (mSelectionPos > -1) {
            const float selectionX =
                cursorIndex2Position(mSelectionPos, bounds[2], glyphs, glyphCount);
            nvgBeginPath(ctx);
            nvgFillColor(ctx, nvgRGBA(255, 255, 255, 80));
            nvgRect(ctx, std::min(caretX, selectionX), top, std::abs(selectionX - caretX),
                    lineHeight);
            nvgFill(ctx);
        }
        nvgBeginPath(ctx);
        nvgMoveTo(ctx, caretX, top);
        nvgLineTo(ctx, caretX, top + lineHeight);
        nvgStrokeColor(ctx, nvgRGBA(255, 192, 0, 255));
        nvgStrokeWidth(ctx, 1.0f);
        nvgStroke(ctx);
    }
    nvgRestore(ctx);
}

}  // namespace toolkit
