// The pictures of the grid's tiles and the textures that hold them. A tile's texture is 8-bit RGBA
// and no larger than the tile shows it, and all textures of a window share one budget: the scaled
// frame is first brought to that size, then coloured through the LUT; the float lookup lives only
// until the picture is bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nanogui/opengl.h>

#include "core/lut.h"
#include "gallery/images.h"

// The gallery's scaled frame: floats when `floats` is not empty, else bytes; `channels` a pixel.
struct ScaledFrame {
    const std::vector<float>& floats;
    const std::vector<unsigned char>& bytes;
    ThumbSize size;
    int channels;
    bool empty() const { return floats.empty() && bytes.empty(); }
};

// The scaled frame brought to a texture's size (nearest neighbour), what the LUT pictures of one
// grid are looked up from.
struct TileFrame {
    ThumbSize size;
    int channels = 4;
    std::vector<float> floats;
    std::vector<unsigned char> bytes;
};
TileFrame tileFrame(const ScaledFrame& frame, ThumbSize size);

// The tile frame through the LUT with the trilinear lookup, as RGBA bytes (values clamped to
// 0..1, alpha opaque for frames without one). Empty when the LUT has no table.
std::vector<unsigned char> lutThumbnail(const TileFrame& frame, const Lut& lut);

// What the texels of all tile textures of one window may take together, whatever the pixel ratio,
// the frame's shape and the number of entries; a texel is RGBA8.
constexpr std::size_t kTextureBudgetBytes = std::size_t(256) << 20;
constexpr std::size_t kTexelBytes = 4;

// The size a tile's texture is made at in a system window windowWidth wide: the thumbnail as the
// tile draws it (pixelRatio device pixels a point), never larger than the thumbnail itself.
ThumbSize textureSizeFor(ThumbSize thumb, int windowWidth, float pixelRatio);
// The size itself when `tiles` textures of it fit the budget; otherwise nearly the largest of its
// shape (at least a texel each way) that does, its rows whole 64-byte lines.
ThumbSize withinBudget(ThumbSize size, std::size_t tiles);
// A size asked for by a tile (its drawn image), kept within the thumbnail.
ThumbSize textureSizeWithin(ThumbSize thumb, int width, int height);

// An RGBA picture of `from` brought to size `to` (alpha kept).
std::vector<unsigned char> shrinkPicture(const std::vector<unsigned char>& picture, ThumbSize from, ThumbSize to);

// A PNG icon centred in a width x height RGBA tile, turned bottom-up; fallback (the folder tile)
// when the bytes are no PNG or an unreasonably large one.
std::vector<unsigned char> iconTile(const unsigned char* png, size_t size, int width, int height,
                                    const std::vector<unsigned char>& fallback);

// A new texture holding the RGBA picture: GL_RGBA8, linear filtering, repeating edges. The
// caller owns the name.
GLuint tileTexture(ThumbSize size, const unsigned char* rgba);
