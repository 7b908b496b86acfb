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

// A world's pixels as red, green, blue, alpha values of type Out, bottom row first, rows packed;
// `convert` turns one channel value of the world's pixel type into an Out.
template <typename Out, typename Pixel, typename Convert>
std::vector<Out> rgbaBottomUp(PF_LayerDef& world, Pixel* (*sample)(PF_LayerDef&, int, int), Convert convert) {
    const int width = world.width, height = world.height;
    std::vector<Out> values(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        Out* row = values.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const Pixel* p = sample(world, x, y);
            row[x * 4 + 0] = convert(p->red);
            row[x * 4 + 1] = convert(p->green);
            row[x * 4 + 2] = convert(p->blue);
            row[x * 4 + 3] = convert(p->alpha);
        }
    }
    return values;
}

// An 8-bit world as R, G, B, A bytes, bottom row first, rows packed.
inline std::vector<unsigned char> rgba8BottomUp(PF_LayerDef& world) {
    return rgbaBottomUp<unsigned char>(world, sampleIntegral8, [](A_u_char v) { return v; });
}
