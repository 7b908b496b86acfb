#include "gallery/thumbnails.h"

#include <lodepng.h>

#include "core/lut_cpu.h"
#include "gallery/images.h"

namespace {

// A folder icon is a small picture; a PNG header claiming more is not decoded (a planted or
// broken reply must not cost gigabytes).
constexpr unsigned kMaxIconPixels = 4096u * 4096u;

}  // namespace

std::vector<float> lutThumbnail(const ScaledFrame& frame, const Lut& lut) {
    if (lut.getDimSize() <= 0 || !lut.getData()) return {};
    std::vector<float> picture(static_cast<size_t>(frame.pixelCount) * 4);
    const float r0 = lut.getInputRange0(), r1 = lut.getInputRange1();
    const bool useRange = lutUsesInputRange(r0, r1);
    const auto dimSize = static_cast<unsigned int>(lut.getDimSize());
    const auto channels = static_cast<unsigned char>(frame.channels);
    if (!frame.floats.empty())
        applyLutCPUTrilinear(frame.floats.data(), picture.data(), lut.getData(), r0, r1, useRange, dimSize,
                             frame.pixelCount, channels);
    else
        applyLutCPUTrilinear(frame.bytes.data(), picture.data(), lut.getData(), r0, r1, useRange, dimSize,
                             frame.pixelCount, channels);
    return picture;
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
