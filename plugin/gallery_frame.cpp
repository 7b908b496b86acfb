#include "plugin/gallery_frame.h"

#include <cmath>

#include "bridge/pixel_access.h"

namespace {

// value / white * 255 in single precision, truncated; out-of-range values (above white, negative,
// NaN) are held to 0..255 rather than wrapped.
unsigned char toByte(float value, float white) {
    const float scaled = value / white * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<unsigned char>(scaled);
}

template <typename Pixel>
std::vector<unsigned char> convertDeep(PF_LayerDef& world, Pixel* (*sample)(PF_LayerDef&, int, int), float white) {
    const int width = world.width, height = world.height;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const Pixel* p = sample(world, x, y);
            row[x * 4 + 0] = toByte(static_cast<float>(p->red), white);
            row[x * 4 + 1] = toByte(static_cast<float>(p->green), white);
            row[x * 4 + 2] = toByte(static_cast<float>(p->blue), white);
            row[x * 4 + 3] = toByte(static_cast<float>(p->alpha), white);
        }
    }
    return pixels;
}

}  // namespace

std::vector<unsigned char> frameForLutManager(const PF_LayerDef* source, PrPixelFormat format) {
    if (!source || source->width <= 0 || source->height <= 0 || !source->data) return {};
    PF_LayerDef world = *source;
    switch (frameDepth(format)) {
        case FrameDepth::Bits8: return rgba8BottomUp(world);
        case FrameDepth::Bits16: return convertDeep(world, sampleIntegral16, static_cast<float>(PF_MAX_CHAN16));
        case FrameDepth::Float: return convertDeep(world, sampleFloat, 1.0f);
        default: return {};
    }
}
