#include "gallery/thumbnails.h"

#include <lodepng.h>

#include <algorithm>
#include <cmath>

#include "core/lut_cpu.h"
#include "gallery/toolkit/gl_texture.h"
#include "gallery/toolkit/lut_image_view.h"

namespace {

// A folder icon is a small picture; a PNG header claiming more is not decoded (a planted or
// broken reply must not cost gigabytes).
constexpr unsigned kMaxIconPixels = 4096u * 4096u;

// Texels of a 64-byte line.
constexpr int kRowTexels = 16;

unsigned char toByte(float v) {
    // NaN and everything below 0 give 0; rounded to nearest, as OpenGL stores normalised bytes.
    const float clamped = std::min(1.0f, std::max(0.0f, v));
    return static_cast<unsigned char>(clamped * 255.0f + 0.5f);
}

}  // namespace

TileFrame tileFrame(const ScaledFrame& frame, ThumbSize size) {
    TileFrame out;
    out.size = size;
    out.channels = frame.channels;
    const size_t values = static_cast<size_t>(size.width) * size.height * frame.channels;
    if (!frame.floats.empty()) {
        out.floats.resize(values);
        resizeImage(frame.floats.data(), out.floats.data(), frame.size.width, frame.size.height, size.width,
                    size.height, frame.channels);
    } else if (!frame.bytes.empty()) {
        out.bytes.resize(values);
        resizeImage(frame.bytes.data(), out.bytes.data(), frame.size.width, frame.size.height, size.width,
                    size.height, frame.channels);
    }
    return out;
}

std::vector<unsigned char> lutThumbnail(const TileFrame& frame, const Lut& lut) {
    if (lut.getDimSize() <= 0 || !lut.getData()) return {};
    const int pixelCount = frame.size.width * frame.size.height;
    const int channels = frame.channels;
    std::vector<float> lookedUp(static_cast<size_t>(pixelCount) * channels);
    const float r0 = lut.getInputRange0(), r1 = lut.getInputRange1();
    const bool useRange = lutUsesInputRange(r0, r1);
    const auto dimSize = static_cast<unsigned int>(lut.getDimSize());
    if (!frame.floats.empty())
        applyLutCPUTrilinear(frame.floats.data(), lookedUp.data(), lut.getData(), r0, r1, useRange, dimSize,
                             pixelCount, static_cast<unsigned char>(channels));
    else
        applyLutCPUTrilinear(frame.bytes.data(), lookedUp.data(), lut.getData(), r0, r1, useRange, dimSize,
                             pixelCount, static_cast<unsigned char>(channels));
    std::vector<unsigned char> picture(static_cast<size_t>(pixelCount) * 4);
    for (int p = 0; p < pixelCount; ++p) {
        const float* from = &lookedUp[static_cast<size_t>(p) * channels];
        unsigned char* to = &picture[static_cast<size_t>(p) * 4];
        to[0] = toByte(from[0]);
        to[1] = toByte(from[1]);
        to[2] = toByte(from[2]);
        to[3] = channels == 4 ? toByte(from[3]) : 255;
    }
    return picture;
}

ThumbSize textureSizeFor(ThumbSize thumb, int windowWidth, float pixelRatio) {
    const nanogui::Vector2i image(thumb.width, thumb.height);
    const float scale = toolkit::tileScale(windowWidth, image) * std::max(1.0f, pixelRatio);
    return textureSizeWithin(thumb, static_cast<int>(thumb.width * scale), static_cast<int>(thumb.height * scale));
}

ThumbSize withinBudget(ThumbSize size, std::size_t tiles) {
    const auto bytes = [tiles](ThumbSize s) {
        return static_cast<double>(tiles) * s.width * s.height * kTexelBytes;
    };
    if (tiles == 0 || bytes(size) <= static_cast<double>(kTextureBudgetBytes)) return size;
    const double factor = std::sqrt(static_cast<double>(kTextureBudgetBytes) / bytes(size));
    ThumbSize fitted{std::max(1, static_cast<int>(size.width * factor)),
                     std::max(1, static_cast<int>(size.height * factor))};
    // Rounding may leave a texel row too many: give up a row or column of the longer side.
    while (bytes(fitted) > static_cast<double>(kTextureBudgetBytes) && (fitted.width > 1 || fitted.height > 1)) {
        if (fitted.width >= fitted.height) --fitted.width;
        else --fitted.height;
    }
    // Rows of whole 64-byte lines, as drivers lay texture rows out: a row they would pad costs
    // memory outside the budget.
    if (fitted.width >= 2 * kRowTexels && fitted.width % kRowTexels != 0) {
        const int width = fitted.width - fitted.width % kRowTexels;
        fitted.height = std::max(1, static_cast<int>(static_cast<long long>(fitted.height) * width / fitted.width));
        fitted.width = width;
    }
    return fitted;
}

ThumbSize textureSizeWithin(ThumbSize thumb, int width, int height) {
    return {std::clamp(width, 1, std::max(1, thumb.width)), std::clamp(height, 1, std::max(1, thumb.height))};
}

std::vector<unsigned char> shrinkPicture(const std::vector<unsigned char>& picture, ThumbSize from, ThumbSize to) {
    if (from == to) return picture;
    std::vector<unsigned char> out(static_cast<size_t>(to.width) * to.height * 4);
    resizePicture(picture.data(), out.data(), from.width, from.height, to.width, to.height);
    return out;
}

std::vector<unsigned char> iconTile(const unsigned char* png, size_t size, int width, int height,
                                    const std::vector<unsigned char>& fallback) {
    unsigned w = 0, h = 0;
    lodepng::State state;
    std::vector<unsigned char> pixels;
    if (png && size > 0 && lodepng_inspect(&w, &h, &state, png, size) == 0 && w > 0 && h > 0 &&
        static_cast<unsigned long long>(w) * h <= kMaxIconPixels &&
        lodepng::decode(pixels, w, h, png, size) == 0 && !pixels.empty()) {
        std::vector<unsigned char> picture(static_cast<size_t>(width) * height * 4);
        AddBorders(pixels.data(), picture.data(), static_cast<int>(w), static_cast<int>(h), width, height, true);
        return picture;
    }
    return fallback;
}

GLuint tileTexture(ThumbSize size, const unsigned char* rgba) {
    toolkit::GlTexture texture;
    GLuint name = 0;
    glGenTextures(1, &name);
    texture.reset(name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return texture.release();
}
