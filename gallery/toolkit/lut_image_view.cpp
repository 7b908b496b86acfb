#include "gallery/toolkit/lut_image_view.h"

#include <algorithm>
#include <cmath>

#include <nanogui/screen.h>
#include <nanogui/theme.h>
#include <nanogui/window.h>

#include "gallery/toolkit/click_clock.h"

namespace toolkit {

float tileScale(int windowWidth, int imageWidth) {
    constexpr float kMargin = 15.0f;
    return (float(windowWidth) / float(kTilesPerRow) - kMargin) / float(imageWidth);
}

}  // namespace toolkit

namespace nanogui {
namespace {

// The tile the user's clicks picked last; only compared with live tiles, never followed.
const LutImageView* picked = nullptr;

// The first texture row is drawn at the bottom of the tile: images are stored bottom row first.
constexpr const char* kVertexShader = R"(#version 330
uniform vec2 scaleFactor;
uniform vec2 position;
in vec2 vertex;
out vec2 uv;
void main() {
    uv = vec2(vertex.x, 1.0 - vertex.y);
    vec2 scaled = vertex * scaleFactor + position;
    gl_Position = vec4(2.0 * scaled.x - 1.0, 1.0 - 2.0 * scaled.y, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330
uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main() {
    color = texture(image, uv);
}
)";

// The screen a tile is drawn on: its window's parent. Null when the tile is in no window or the
// window does not sit on a screen (the toolkit's window() would throw there).
Screen* screenOf(Widget& tile) {
    for (Widget* w = tile.parent(); w; w = w->parent())
        if (dynamic_cast<Window*>(w))
            return dynamic_cast<Screen*>(w->parent());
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
                           bool isPicked)
    : toolkit::Widget(parent), mMode(mode), mPath(std::move(path)), mTexture(texture) {
    if (isPicked) {
        picked = this;
        mPicked = true;
    } else if (parent && parent->parent() && parent->parent()->childCount() <= 1) {
        picked = nullptr;  // the first tile of a new grid
    }
    updateImageParameters();

    mShader.init("ImageViewShader", kVertexShader, kFragmentShader);
    MatrixXu indices(3, 2);
    indices.col(0) << 0, 1, 2;
    indices.col(1) << 2, 3, 1;
    MatrixXf vertices(2, 4);
    vertices.col(0) << 0, 0;
    vertices.col(1) << 1, 0;
    vertices.col(2) << 0, 1;
    vertices.col(3) << 1, 1;
    mShader.bind();
    mShader.uploadIndices(indices);
    mShader.uploadAttrib("vertex", vertices);
}

LutImageView::~LutImageView() {
    mShader.free();
    mTexture.reset();
}

const LutImageView* LutImageView::pickedLut() { return picked; }

void LutImageView::bindImage(GLuint texture) {
    mTexture.reset(texture);
    updateImageParameters();
    fit();
}

void LutImageView::updateImageParameters() {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, mTexture.get());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    mImageSize = Vector2i(width, height);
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

Vector2i LutImageView::preferredSize(NVGcontext*) const { return mSize; }

void LutImageView::performLayout(NVGcontext* ctx) {
    Widget::performLayout(ctx);
    center();
}

void LutImageView::draw(NVGcontext* ctx) {
    Screen* screen = screenOf(*this);
    if (!screen || mImageSize.x() <= 0)
        return;
    int windowWidth = 0, windowHeight = 0;
    glfwGetWindowSize(screen->glfwWindow(), &windowWidth, &windowHeight);

    mScale = toolkit::tileScale(windowWidth, mImageSize.x());
    mSize = scaledImageSize();
    // A new tile size lays the whole screen out again, so the grid follows the window's width.
    if (mSize != mLastLayoutSize) {
        mLastLayoutSize = mSize;
        screen->performLayout();
    }

    toolkit::drawChildren(*this, ctx);
    // Paint what NanoVG queued so far before the image; the frames are queued after it and so
    // come out on top of it.
    nvgEndFrame(ctx);
    drawImageBorder(ctx);
    drawTexture(*screen);
    if (helpersVisible())
        drawHelpers(ctx);
    drawWidgetBorder(ctx);
}

void LutImageView::drawTexture(Screen& screen) {
    const Vector2f screenSize = screen.size().cast<float>();
    const Vector2f scaleFactor = scaledImageSizeF().cwiseQuotient(screenSize);
    const Vector2f absolute = absolutePosition().cast<float>();
    const Vector2f position = (absolute + mOffset).cwiseQuotient(screenSize);
    const float r = screen.pixelRatio();

    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(absolute.x() * r), GLint((screenSize.y() - absolute.y() - mSize.y()) * r),
              GLsizei(mSize.x() * r), GLsizei(mSize.y() * r));
    mShader.bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mTexture.get());
    mShader.setUniform("image", 0);
    mShader.setUniform("scaleFactor", scaleFactor);
    mShader.setUniform("position", position);
    mShader.drawIndexed(GL_TRIANGLES, 0, 2);
    glDisable(GL_SCISSOR_TEST);
}

// White and thick inside the picked tile, thin and black just around the others.
void LutImageView::drawImageBorder(NVGcontext* ctx) const {
    const int sw = int(mImageSize.x() * mScale), sh = int(mImageSize.y() * mScale);
    const int bx = mPos.x() + int(mOffset.x()), by = mPos.y() + int(mOffset.y());
    nvgSave(ctx);
    nvgBeginPath(ctx);
    nvgScissor(ctx, mPos.x(), mPos.y(), mSize.x(), mSize.y());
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
