// The depth of a world by its pixel-format code, and the addresses of its pixels (the rows may run
// backwards: rowbytes can be negative).
#pragma once

#include <cstddef>
#include <vector>

#include "host/api/ae_effect.h"

enum class FrameDepth { Bits8, Bits16, Float, Unsupported };

// Premiere's codes, and the world codes After Effects reports for the same three depths (its
// pixels have the same alpha, red, green, blue members).
inline FrameDepth frameDepth(PrPixelFormat format) {
    switch (format) {
        case PrPixelFormat_BGRA_4444_8u:
        case PF_PixelFormat_ARGB32:
            return FrameDepth::Bits8;
        case PrPixelFormat_BGRA_4444_16u:
        case PF_PixelFormat_ARGB64:
            return FrameDepth::Bits16;
        case PrPixelFormat_BGRA_4444_32f:
        case PF_PixelFormat_ARGB128:
            return FrameDepth::Float;
        default:
            return FrameDepth::Unsupported;
    }
}

inline PF_Pixel8* sampleIntegral8(PF_LayerDef& world, int x, int y) {
    return reinterpret_cast<PF_Pixel8*>(static_cast<char*>(world.data) +
                                        static_cast<std::ptrdiff_t>(y) * world.rowbytes + x * 4);
}

inline PF_Pixel16* sampleIntegral16(PF_LayerDef& world, int x, int y) {
    return reinterpret_cast<PF_Pixel16*>(static_cast<char*>(world.data) +
                                         static_cast<std::ptrdiff_t>(y) * world.rowbytes + x * 8);
}

inline PF_PixelFloat* sampleFloat(PF_LayerDef& world, int x, int y) {
    return reinterpret_cast<PF_PixelFloat*>(static_cast<char*>(world.data) +
                                            static_cast<std::ptrdiff_t>(y) * world.rowbytes + x * 16);
}

// An 8-bit world as R, G, B, A bytes, bottom row first, rows packed.
inline std::vector<unsigned char> rgba8BottomUp(PF_LayerDef& world) {
    const int width = world.width, height = world.height;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const PF_Pixel8* p = sampleIntegral8(world, x, y);
            row[x * 4 + 0] = p->red;
            row[x * 4 + 1] = p->green;
            row[x * 4 + 2] = p->blue;
            row[x * 4 + 3] = p->alpha;
        }
    }
    return pixels;
}
