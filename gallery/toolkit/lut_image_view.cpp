#include "gallery/toolkit/lut_image_view.h"

#include <algorithm>
#include <cmath>

#include <nanogui/screen.h>
#include <nanogui/theme.h>
#include <nanogui/window.h>

#include "gallery/toolkit/click_clock.h"
#include "gallery/toolkit/screen.h"

namespace toolkit {

float tileBox(int windowWidth) {
    constexpr float kMargin = 15.0f;
    return float(windowWidth) / float(kTilesPerRow) - kMargin;
}

float tileScale(int windowWidth, const nanogui::Vector2i& imageSize) {
    return tileBox(windowWidth) / float(std::max(imageSize.x(), imageSize.y()));
}

nanogui::Vector2i tileSize(int windowWidth, const nanogui::Vector2i& imageSize) {
    const float scale = tileScale(windowWidth, imageSize);
    // A sliver of an image still gets a pixel of height.
    const int width = int(float(imageSize.x()) * scale), height = std::max(1, int(float(imageSize.y()) * scale));
    return nanogui::Vector2i(std::max(width, height), height);
}

}  // namespace toolkit

namespace nanogui {
namespace {

// The tile the user's clicks picked last; only compared with live tiles, never followed.
const LutImageView* picked = nullptr;

// A texture shown larger than this many times its size is made again, when the tile can.
constexpr float kEnlargeBeforeRemake = 1.125f;

// The screen a tile is drawn on: its window's parent, when that is one of our screens. Null when
// the tile is in no window or the window does not sit on a screen (the toolkit's window() would
// throw there).
toolkit::Screen* windowScreen(const Widget& tile) {
    for (const Widget* w = tile.parent(); w; w = w->parent())
        if (dynamic_cast<const Window*>(w))
            return dynamic_cast<toolkit::Screen*>(const_cast<Widget*>(w->parent()));
    return nullptr;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        const std::string::size_type end = std::min(text.find('\n', start), text.size());
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

LutImageView::LutImageView(nanogui::Widget* parent, GLuint texture, std::string path, int mode,
                           bool isPicked, const Vector2i& imageSize)
    : toolkit::Widget(parent), mMode(mode), mPath(std::move(path)), mTexture(texture) {
    if (isPicked) {
        picked = this;
        mPicked = true;
    } else if (parent && parent->parent() && parent->parent()->childCount() <= 1) {
        picked = nullptr;  // the first tile of a new grid
    }
    updateImageParameters();
    mImageSize = imageSize.x() > 0 && imageSize.y() > 0 ? imageSize : mTextureSize;
}

LutImageView::~LutImageView() { mTexture.reset(); }

const LutImageView* LutImageView::pickedLut() { return picked; }

void LutImageView::updateImageParameters() {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, mTexture.get());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    mTextureSize = Vector2i(width, height);
}

bool LutImageView::mouseButtonEvent(const Vector2i& p, int button, bool down, int) {
    if (button != GLFW_MOUSE_BUTTON_1 || !mCallback || down)
        return false;
    // The action may rebuild the grid and destroy this tile: it runs last, from a copy.
    const std::function<void()> action = mCallback;
    if (mMode == toolkit::kLinkTileMode) {
        action();
        return true;
    }
    const Vector2i at = p + (parent() ? parent()->absolutePosition() : Vector2i::Zero());
    const toolkit::TileRelease release =
        toolkit::tileReleased(mPath, mMode == toolkit::kFolderTileMode, at.x(), at.y());
    if (release == toolkit::TileRelease::FolderEcho)
        return true;
    if (mMode == toolkit::kFolderTileMode) {
        action();
        return true;
    }
    const std::function<void(const std::string&)> report = mFilePathCallback;
    if (picked == this) {
        if (report)
            report("");
        picked = nullptr;
    } else {
        if (report)
            report(mPath);
        picked = this;
    }
    if (release == toolkit::TileRelease::DoubleClick)
        action();
    return true;
}

// The size follows the system window from the first layout on, drawn or not: a tile outside the
// scrolled view is not drawn, and the grid must still give it its place.
Vector2i LutImageView::preferredSize(NVGcontext*) const {
    const toolkit::Screen* screen = windowScreen(*this);
    if (!screen || mImageSize.x() <= 0 || mImageSize.y() <= 0)
        return mSize;
    return toolkit::tileSize(screen->width(), mImageSize);
}

void LutImageView::performLayout(NVGcontext* ctx) {
    Widget::performLayout(ctx);
    if (const toolkit::Screen* screen = windowScreen(*this)) {
        if (mImageSize.x() > 0 && mImageSize.y() > 0) {
            mScale = toolkit::tileScale(screen->width(), mImageSize);
            mLastLayoutSize = toolkit::tileSize(screen->width(), mImageSize);
        }
    }
    center();
}

void LutImageView::draw(NVGcontext* ctx) {
    toolkit::Screen* screen = windowScreen(*this);
    if (!screen || mImageSize.x() <= 0 || mImageSize.y() <= 0)
        return;
    // A system window of another width since the last layout lays the whole screen out again, so
    // the grid follows it; what this frame drew before that is out of place, so one more follows.
    if (toolkit::tileSize(screen->width(), mImageSize) != mLastLayoutSize) {
        screen->performLayout();
        screen->redraw();
    }
    mScale = toolkit::tileScale(screen->width(), mImageSize);
    remakeIfEnlarged(screen->pixelRatio());

    toolkit::drawChildren(*this, ctx);
    // What NanoVG queued so far is painted before the image; the frames are queued after it and so
    // come out on top of it.
    screen->paintQueuedOnce(ctx);
    if (imageBorderShows())
        drawImageBorder(ctx);
    drawTexture(*screen);
    if (helpersVisible())
        drawHelpers(ctx);
    drawWidgetBorder(ctx);
}

// The texture the tile would be made with now: the image as drawn in device pixels, within the
// largest the grid allows. Asked for only when that is more than an eighth larger than the texture,
// so a texture already at its largest is never made again.
void LutImageView::remakeIfEnlarged(float pixelRatio) {
    if (!mPictureSource || mSourceSpent)
        return;
    const Vector2i shown = (scaledImageSizeF() * pixelRatio).cast<int>();
    const Vector2i wanted = shown.cwiseMin(mLargestTexture).cwiseMax(Vector2i(1, 1));
    const Vector2f limit = mTextureSize.cast<float>() * kEnlargeBeforeRemake;
    if (float(wanted.x()) <= limit.x() && float(wanted.y()) <= limit.y())
        return;
    const GLuint texture = mPictureSource(*this, wanted);
    if (texture == 0) {
        mSourceSpent = true;  // nothing at hand to make it from: the tile keeps what it has
        return;
    }
    const Vector2i before = mTextureSize;
    mTexture.reset(texture);
    updateImageParameters();
    if (mTextureSize.x() <= before.x() && mTextureSize.y() <= before.y())
        mSourceSpent = true;
}

// The texture goes where NanoVG would put it, clipped like NanoVG's drawing to what the tile's
// ancestors show (the scroll panel's view, not the toolbar above it).
void LutImageView::drawTexture(toolkit::Screen& screen) {
    const toolkit::Rect clip = toolkit::visibleRect(*this);
    if (clip.empty())
        return;
    const Vector2f screenSize = screen.size().cast<float>();
    const Vector2f scaleFactor = scaledImageSizeF().cwiseQuotient(screenSize);
    const Vector2f absolute = absolutePosition().cast<float>();
    const Vector2f position = (absolute + mOffset).cwiseQuotient(screenSize);
    const float r = screen.pixelRatio();

    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(clip.x0 * r), GLint((screenSize.y() - clip.y1) * r), GLsizei(clip.width() * r),
              GLsizei(clip.height() * r));
    screen.tileProgram().draw(mTexture.get(), position, scaleFactor);
    glDisable(GL_SCISSOR_TEST);
}

// The thin black frame lies just outside the image: when the image fills the tile, the tile's clip
// hides it but for a fringe under the widget border. Each frame drawn costs draw calls, which on a
// software renderer are most of a frame's time.
bool LutImageView::imageBorderShows() const {
    if (picked == this)
        return true;
    const Vector2i image = scaledImageSize();
    return int(mOffset.x()) != 0 || int(mOffset.y()) != 0 || image.x() < mSize.x() || image.y() < mSize.y();
}

// White and thick inside the picked tile, thin and black just around the others.
void LutImageView::drawImageBorder(NVGcontext* ctx) const {
    const int sw = int(mImageSize.x() * mScale), sh = int(mImageSize.y() * mScale);
    const int bx = mPos.x() + int(mOffset.x()), by = mPos.y() + int(mOffset.y());
    nvgSave(ctx);
    nvgBeginPath(ctx);
    nvgIntersectScissor(ctx, mPos.x(), mPos.y(), mSize.x(), mSize.y());
    if (picked == this) {
        nvgStrokeWidth(ctx, 5.0f);
        nvgRect(ctx, bx + 2, by + 2, sw - 4, sh - 4);
        nvgStrokeColor(ctx, Color(1.0f, 1.0f, 1.0f, 1.0f));
    } else {
        nvgStrokeWidth(ctx, 1.0f);
        nvgRect(ctx, bx - 0.5f, by - 0.5f, sw + 1, sh + 1);
        nvgStrokeColor(ctx, Color(0.0f, 0.0f, 0.0f, 1.0f));
    }
    nvgStroke(ctx);
    nvgResetScissor(ctx);
    nvgRestore(ctx);
}

void LutImageView::drawWidgetBorder(NVGcontext* ctx) const {
    const float x = mPos.x() + 0.5f, y = mPos.y() + 0.5f, w = mSize.x() - 1, h = mSize.y() - 1;
    nvgBeginPath(ctx);
    nvgStrokeWidth(ctx, 1);
    nvgRoundedRect(ctx, x, y, w, h, 0);
    nvgStrokeColor(ctx, mTheme->mWindowPopup);
    nvgStroke(ctx);

    nvgBeginPath(ctx);
    nvgRoundedRect(ctx, x, y, w, h, mTheme->mButtonCornerRadius);
    nvgStrokeColor(ctx, mTheme->mBorderDark);
    nvgStroke(ctx);
}

Vector2f LutImageView::imageCoordinateAt(const Vector2f& position) const {
    return (position - mOffset) / mScale;
}

Vector2f LutImageView::clampedImageCoordinateAt(const Vector2f& position) const {
    return imageCoordinateAt(position).cwiseMax(Vector2f::Zero()).cwiseMin(imageSizeF());
}

Vector2f LutImageView::positionForCoordinate(const Vector2f& imageCoordinate) const {
    return mScale * imageCoordinate + mOffset;
}

void LutImageView::setImageCoordinateAt(const Vector2f& position,
                                        const Vector2f& imageCoordinate) {
    mOffset = position - imageCoordinate * mScale;
    mOffset = mOffset.cwiseMin(sizeF()).cwiseMax(-scaledImageSizeF());
}

void LutImageView::center() { mOffset = (sizeF() - scaledImageSizeF()) / 2; }

void LutImageView::fit() {
    mScale = sizeF().cwiseQuotient(imageSizeF()).minCoeff();
    center();
}

void LutImageView::setScaleCentered(float scale) {
    const Vector2f middle = sizeF() / 2;
    const Vector2f coordinate = imageCoordinateAt(middle);
    mScale = scale;
    setImageCoordinateAt(middle, coordinate);
}

void LutImageView::moveOffset(const Vector2f& delta) {
    mOffset += delta;
    // Keep at least part of the image inside the widget.
    const Vector2f scaled = scaledImageSizeF();
    for (int axis = 0; axis < 2; ++axis)
        mOffset[axis] = std::min(std::max(mOffset[axis], -scaled[axis]), sizeF()[axis]);
}

void LutImageView::zoom(int amount, const Vector2f& focusPosition) {
    const Vector2f coordinate = imageCoordinateAt(focusPosition);
    mScale = std::max(0.01f, std::pow(mZoomSensitivity, float(amount)) * mScale);
    setImageCoordinateAt(focusPosition, coordinate);
}

bool LutImageView::gridVisible() const {
    return mGridThreshold != -1 && mScale > mGridThreshold;
}

bool LutImageView::pixelInfoVisible() const {
    return mPixelInfoCallback && mPixelInfoThreshold != -1 && mScale > mPixelInfoThreshold;
}

bool LutImageView::helpersVisible() const { return gridVisible() || pixelInfoVisible(); }

void LutImageView::drawHelpers(NVGcontext* ctx) const {
    const Vector2f upperLeft = positionForCoordinate(Vector2f::Zero()) + positionF();
    const Vector2f lowerRight = positionForCoordinate(imageSizeF()) + positionF();
    if (gridVisible())
        drawPixelGrid(ctx, upperLeft, lowerRight, mScale);
    if (pixelInfoVisible())
        drawPixelInfo(ctx, mScale);
}

void LutImageView::drawPixelGrid(NVGcontext* ctx, const Vector2f& upperLeft,
                                 const Vector2f& lowerRight, float stride) {
    nvgBeginPath(ctx);
    for (float x = upperLeft.x(); x <= lowerRight.x(); x += stride) {
        nvgMoveTo(ctx, std::round(x), std::round(upperLeft.y()));
        nvgLineTo(ctx, std::round(x), std::round(lowerRight.y()));
    }
    for (float y = upperLeft.y(); y <= lowerRight.y(); y += stride) {
        nvgMoveTo(ctx, std::round(upperLeft.x()), std::round(y));
        nvgLineTo(ctx, std::round(lowerRight.x()), std::round(y));
    }
    nvgStrokeWidth(ctx, 1.0f);
    nvgStrokeColor(ctx, Color(1.0f, 1.0f, 1.0f, 0.2f));
    nvgStroke(ctx);
}

void LutImageView::drawPixelInfo(NVGcontext* ctx, float stride) const {
    const Vector2i first = clampedImageCoordinateAt(Vector2f::Zero())
                               .unaryExpr([](float v) { return std::floor(v); })
                               .cast<int>();
    const Vector2i last = clampedImageCoordinateAt(sizeF())
                              .unaryExpr([](float v) { return std::ceil(v); })
                              .cast<int>();
    const Vector2f origin = positionF() + positionForCoordinate(first.cast<float>());
    constexpr float kMaxFontSize = 30.0f;
    const float fontSize = std::min(stride * mFontScaleFactor, kMaxFontSize);
    nvgBeginPath(ctx);
    nvgFontSize(ctx, fontSize);
    nvgTextAlign(ctx, NVG_ALIGN_CENTER | NVG_ALIGN_TOP);
    nvgFontFace(ctx, "sans");
    for (int y = first.y(); y < last.y(); ++y)
        for (int x = first.x(); x < last.x(); ++x) {
            const Vector2f cell = origin + Vector2f(x - first.x(), y - first.y()) * stride;
            writePixelInfo(ctx, cell, Vector2i(x, y), stride, fontSize);
        }
}

void LutImageView::writePixelInfo(NVGcontext* ctx, const Vector2f& cellPosition,
                                  const Vector2i& pixel, float stride, float fontSize) const {
    const auto info = mPixelInfoCallback(pixel);
    const std::vector<std::string> rows = lines(info.first);
    if (rows.empty())
        return;
    nvgFillColor(ctx, info.second);
    float y = (stride - fontSize * rows.size()) / 2;
    for (const std::string& row : rows) {
        nvgText(ctx, cellPosition.x() + stride / 2, cellPosition.y() + y, row.c_str(), nullptr);
        y += fontSize;
    }
}

}  // namespace nanogui
