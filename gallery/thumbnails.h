// The pictures of the grid's tiles: the scaled frame coloured through a LUT, and a folder icon
// downloaded as PNG placed in a transparent tile.
#pragma once

#include <string>
#include <vector>

#include "core/lut.h"

// The scaled frame (floats when `floats` is not empty, else bytes; `channels` a pixel) through the
// LUT with the trilinear lookup: pixelCount pixels of 4 floats (the lookup fills `channels` of them).
// Empty when the LUT has no table.
struct ScaledFrame {
    const std::vector<float>& floats;
    const std::vector<unsigned char>& bytes;
    int pixelCount;
    int channels;
};
std::vector<float> lutThumbnail(const ScaledFrame& frame, const Lut& lut);

// A PNG icon centred in a width x height RGBA tile, turned bottom-up; fallback (the folder tile)
// when the bytes are no PNG or an unreasonably large one.
std::vector<unsigned char> iconTile(const unsigned char* png, size_t size, int width, int height,
                                    const std::vector<unsigned char>& fallback);
