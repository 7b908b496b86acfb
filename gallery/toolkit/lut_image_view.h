#pragma once
// The thumbnail tile of the LUT Manager's grid: one texture (the frame through one LUT, or a
// folder or link picture) drawn a third of the system window wide and never taller than wide,
// framed in white when it is the picked tile and in thin black otherwise. A click on a LUT tile
// picks or unpicks it and reports its path; a double click, or one click on a folder or link tile,
// runs the tile's action (the widget callback). The texture is drawn with its screen's one tile
// program, clipped to what the tile's ancestors show.
//
// The tile lays out and scales its image by the image's own size (the scaled frame's), not by its
// texture's: a texture made smaller to keep the grid within its memory is stretched over the same
// place, so it changes the sharpness of a tile, never the grid.
#include <functional>
#include <string>
#include <utility>

#include <nanogui/glutil.h>

#include "gallery/toolkit/gl_texture.h"
#include "gallery/toolkit/widget.h"

namespace toolkit {

class Screen;

inline constexpr int kFolderTileMode = 2;
inline constexpr int kLinkTileMode = -2;
inline constexpr int kTilesPerRow = 3;

// The square a tile's image fits in, for a system window windowWidth wide: three tiles a row with
// their margins.
float tileBox(int windowWidth);
// Screen pixels per texture pixel: the image fits the tile's square.
float tileScale(int windowWidth, const nanogui::Vector2i& imageSize);
// The tile's size: as wide as the image is drawn, and no taller than that (an image taller than
// wide is drawn in the middle of a square tile).
nanogui::Vector2i tileSize(int windowWidth, const nanogui::Vector2i& imageSize);

}  // namespace toolkit

namespace nanogui {

class LutImageView : public toolkit::Widget {
public:
    using PixelInfo = std::function<std::pair<std::string, Color>(const Vector2i&)>;
    // Makes the tile's picture again as a texture of the given size from what is at hand, without
    // waiting on anything (0: it cannot).
    using PictureSource = std::function<GLuint(const LutImageView& tile, const Vector2i& size)>;

    // Takes ownership of texture, a picture of an image of imageSize (zero: the texture's own
    // size). A tile made picked becomes the picked tile; the first tile of a new grid (its cell the
    // grid's only child) otherwise clears the pick.
    LutImageView(nanogui::Widget* parent, GLuint texture, std::string path, int mode, bool picked,
                 const Vector2i& imageSize = Vector2i::Zero());
    ~LutImageView() override;

    // The tile the user's clicks picked last (compared with live tiles only, never followed).
    static const LutImageView* pickedLut();

    void setCallbackFilePath(const std::function<void(const std::string&)>& callback) {
        mFilePathCallback = callback;
    }
    int getMode() const { return mMode; }
    std::string getPath() const { return mPath; }
    bool isPicked() const { return mPicked; }
    // A tile drawn larger than its texture asks its source for a sharper one, once the window has
    // grown by more than an eighth of the texture, but never past largest (the tile's share of the
    // grid's texture budget, at most the image itself).
    void setPictureSource(PictureSource source, const Vector2i& largest) {
        mPictureSource = std::move(source);
        mLargestTexture = largest;
    }

    GLuint texture() const { return mTexture.get(); }
    const Vector2i& textureSize() const { return mTextureSize; }

    Vector2f positionF() const { return mPos.cast<float>(); }
    Vector2f sizeF() const { return mSize.cast<float>(); }
    const Vector2i& imageSize() const { return mImageSize; }
    Vector2i scaledImageSize() const { return (mScale * mImageSize.cast<float>()).cast<int>(); }
    Vector2f imageSizeF() const { return mImageSize.cast<float>(); }
    Vector2f scaledImageSizeF() const { return mScale * mImageSize.cast<float>(); }
    const Vector2f& offset() const { return mOffset; }
    void setOffset(const Vector2f& offset) { mOffset = offset; }
    float scale() const { return mScale; }
    void setScale(float scale) { mScale = scale > 0.01f ? scale : 0.01f; }
    bool fixedOffset() const { return mFixedOffset; }
    void setFixedOffset(bool fixedOffset) { mFixedOffset = fixedOffset; }
    bool fixedScale() const { return mFixedScale; }
    void setFixedScale(bool fixedScale) { mFixedScale = fixedScale; }
    float zoomSensitivity() const { return mZoomSensitivity; }
    void setZoomSensitivity(float zoomSensitivity) { mZoomSensitivity = zoomSensitivity; }
    float gridThreshold() const { return mGridThreshold; }
    void setGridThreshold(float gridThreshold) { mGridThreshold = gridThreshold; }
    float pixelInfoThreshold() const { return mPixelInfoThreshold; }
    void setPixelInfoThreshold(float threshold) { mPixelInfoThreshold = threshold; }
    const PixelInfo& pixelInfoCallback() const { return mPixelInfoCallback; }
    void setPixelInfoCallback(const PixelInfo& callback) { mPixelInfoCallback = callback; }
    float fontScaleFactor() const { return mFontScaleFactor; }
    void setFontScaleFactor(float factor) { mFontScaleFactor = factor; }
    const Vector2i& lastLayoutSize() const { return mLastLayoutSize; }

    Vector2f imageCoordinateAt(const Vector2f& position) const;
    Vector2f clampedImageCoordinateAt(const Vector2f& position) const;
    Vector2f positionForCoordinate(const Vector2f& imageCoordinate) const;
    void setImageCoordinateAt(const Vector2f& position, const Vector2f& imageCoordinate);
    void center();
    void fit();
    void setScaleCentered(float scale);
    void moveOffset(const Vector2f& delta);
    void zoom(int amount, const Vector2f& focusPosition);
    bool gridVisible() const;
    bool pixelInfoVisible() const;
    bool helpersVisible() const;

    bool mouseButtonEvent(const Vector2i& p, int button, bool down, int modifiers) override;
    Vector2i preferredSize(NVGcontext* ctx) const override;
    void performLayout(NVGcontext* ctx) override;
    void draw(NVGcontext* ctx) override;

private:
    void updateImageParameters();
    void remakeIfEnlarged(float pixelRatio);
    void drawTexture(toolkit::Screen& screen);
    void drawWidgetBorder(NVGcontext* ctx) const;
    bool imageBorderShows() const;
    void drawImageBorder(NVGcontext* ctx) const;
    void drawHelpers(NVGcontext* ctx) const;
    static void drawPixelGrid(NVGcontext* ctx, const Vector2f& upperLeft,
                              const Vector2f& lowerRight, float stride);
    void drawPixelInfo(NVGcontext* ctx, float stride) const;
    void writePixelInfo(NVGcontext* ctx, const Vector2f& cellPosition, const Vector2i& pixel,
                        float stride, float fontSize) const;

    bool mPicked = false;
    std::function<void(const std::string&)> mFilePathCallback;
    int mMode;
    std::string mPath;
    toolkit::GlTexture mTexture;
    PictureSource mPictureSource;
    Vector2i mLargestTexture = Vector2i::Zero();
    bool mSourceSpent = false;  // the source had no larger picture to give
    Vector2i mImageSize = Vector2i::Zero();    // what the layout and the scale go by
    Vector2i mTextureSize = Vector2i::Zero();  // level 0 of the texture, as OpenGL has it
    float mScale = 1.0f;
    // The size the last layout of the screen gave the tile; -1 wide before it was laid out.
    Vector2i mLastLayoutSize = Vector2i(-1, -1);
    Vector2f mOffset = Vector2f::Zero();
    bool mFixedScale = false;
    bool mFixedOffset = false;
    float mZoomSensitivity = 1.1f;
    float mGridThreshold = -1;
    float mPixelInfoThreshold = -1;
    PixelInfo mPixelInfoCallback;
    float mFontScaleFactor = 0.2f;

public:
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

}  // namespace nanogui
