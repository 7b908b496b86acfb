#include "plugin/deep_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/lut_cpu.h"
#include "plugin/render_snapshot.h"

namespace {

constexpr double kWhite16 = 32768.0;

// One channel type: how a stored value becomes a colour value and back.
struct Sixteen {
    using Pixel = PF_Pixel16;
    static float read(uint16_t v) { return static_cast<float>(v / kWhite16); }
    // Rounds halves away from zero and saturates; NaN gives 0.
    static uint16_t write(double v) {
        const double x = v * kWhite16;
        if (!(x > 0.0)) return 0;
        if (x >= kWhite16) return static_cast<uint16_t>(kWhite16);
        return static_cast<uint16_t>(x + 0.5);
    }
};

struct Float {
    using Pixel = PF_PixelFloat;
    static float read(float v) { return std::isnan(v) ? 0.0f : v; }
    static float write(double v) { return static_cast<float>(v); }
};

template <typename Pixel>
Pixel* rowOf(const PF_LayerDef& world, A_long y) {
    return reinterpret_cast<Pixel*>(static_cast<char*>(world.data) + static_cast<std::ptrdiff_t>(y) * world.rowbytes);
}

// The 8-bit path's mix: the LUT colour by blend, the input by the rest. With nothing of the input
// kept, the input is not multiplied at all (an infinite float input would make 0 x inf = NaN).
inline double mix(float lut, float in, float blend, double keep) {
    return keep == 0.0 ? static_cast<double>(lut) : lut * blend + in * keep;
}

template <typename Channel>
void renderRows(const RenderSnapshot& s, const PF_LayerDef& input, PF_LayerDef& output) {
    using Pixel = typename Channel::Pixel;
    const A_long width = std::min(input.width, output.width);
    const A_long height = std::min(input.height, output.height);
    if (width <= 0 || height <= 0) return;
    const double keep = 1.0 - s.blend;
    std::vector<float> colours(static_cast<std::size_t>(width) * 3);
    std::vector<float> looked(colours.size());
    for (A_long y = 0; y < height; ++y) {
        const Pixel* in = rowOf<Pixel>(input, y);
        Pixel* out = rowOf<Pixel>(output, y);
        for (A_long x = 0; x < width; ++x) {
            colours[3 * x] = Channel::read(in[x].red);
            colours[3 * x + 1] = Channel::read(in[x].green);
            colours[3 * x + 2] = Channel::read(in[x].blue);
        }
        applyLutCPUTrilinear(colours.data(), looked.data(), s.table.get(), s.inputRange0, s.inputRange1, s.useRange,
                             static_cast<unsigned int>(s.dimSize), static_cast<int>(width), 3);
        for (A_long x = 0; x < width; ++x) {
            const float* c = &colours[3 * x];
            const float* l = &looked[3 * x];
            Pixel p;
            p.alpha = in[x].alpha;
            p.red = Channel::write(mix(l[0], c[0], s.blend, keep));
            p.green = Channel::write(mix(l[1], c[1], s.blend, keep));
            p.blue = Channel::write(mix(l[2], c[2], s.blend, keep));
            out[x] = p;  // after reading: input and output may be one world
        }
    }
}

}  // namespace

WorldDepth worldDepth(const PF_LayerDef& world) {
    if (world.world_flags & PF_WorldFlag_FLOAT) return WorldDepth::Float;
    if (world.world_flags & PF_WorldFlag_DEEP) return WorldDepth::Sixteen;
    return WorldDepth::Eight;
}

void renderDeepFrame(const RenderSnapshot& snapshot, WorldDepth depth, const PF_LayerDef& input,
                     PF_LayerDef& output) {
    if (!snapshot.hasTable() || !input.data || !output.data || worldDepth(output) != depth) return;
    if (depth == WorldDepth::Sixteen) renderRows<Sixteen>(snapshot, input, output);
    if (depth == WorldDepth::Float) renderRows<Float>(snapshot, input, output);
}
