/*
 * Turns the source world into the LUT Manager's byte frame. The pixel format picks either the
 * 8-bit copy or a deep sampler, and each deep sample goes through toByte with its format's white.
 */
#include "plugin/gallery_frame.h"

#include <cmath>

#include "bridge/pixel_access.h"

namespace {

// value / white * 255 in single precision, truncated; out-of-range values (above white, negative,
// NaN) are held to 0..255 rather than wrapped.
unsigned char toByte(float value, float white) {
    const float scaled = value / white * 255.0f;
    // A negated test, so NaN, zero and negative values all land here. For example, -0.2 gives 0.
    if (!(scaled > 0.0f)) return 0;
    // 16-bit 40000 with white at 32768 scales to about 311, which is held to 255.
    if (scaled >= 255.0f) return 255;
    return static_cast<unsigned char>(scaled);
}

}  // namespace

std::vector<unsigned char> frameForLutManager(const PF_LayerDef* source, PrPixelFormat format) {
    if (!source || source->width <= 0 || source->height <= 0 || !source->data) return {};
    // The world record is copied, while its pixel data is still read where it lies.
    PF_LayerDef world = *source;
    switch (frameDepth(format)) {
        case FrameDepth::Bits8: return rgba8BottomUp(world);
        case FrameDepth::Bits16:
            return rgbaBottomUp<unsigned char>(world, sampleIntegral16, [](uint16_t v) {
                return toByte(static_cast<float>(v), static_cast<float>(PF_MAX_CHAN16));
            });
        case FrameDepth::Float:
            return rgbaBottomUp<unsigned char>(world, sampleFloat, [](float v) { return toByte(v, 1.0f); });
        default: return {};
    }
}
