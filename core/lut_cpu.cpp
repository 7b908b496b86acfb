// Trilinear lookup on the CPU. The arithmetic is fixed to the last bit (single precision for the
// sample position, double precision for the fraction, the eight corners weighted blue, green, red
// and summed in one order); everything else is arranged so that a pixel costs no allocation and no
// index arithmetic beyond one base offset and three steps.
#include "core/lut_cpu.h"

#include <algorithm>
#include <array>

#include "core/color_lut.h"

namespace {

// Where one colour component falls on its axis: the float offset of the lower sample, the distance
// to the upper one (0 at the top edge) and the weights of the two.
struct AxisSample {
    unsigned offset;
    unsigned step;
    float lowWeight;
    float highWeight;
};

struct Axes {
    unsigned dimSize;
    float lastSample;  // dimSize - 1 as a float
    unsigned redStride, greenStride, blueStride;

    explicit Axes(unsigned n)
        : dimSize(n), lastSample(static_cast<float>(n - 1)), redStride(4), greenStride(4 * n), blueStride(4 * n * n)
    {
    }

    AxisSample sample(float value, unsigned stride) const
    {
        const float c = clamp(value, 1.0f, 0.0f);
        // c * lastSample is never negative, so truncation is the floor (and needs no libm call).
        const unsigned lower = static_cast<unsigned>(c * lastSample);
        const unsigned upper = std::min(lower + 1, dimSize - 1);
        const float f = static_cast<float>(static_cast<double>(c) * (dimSize - 1.0) - lower);
        return {lower * stride, (upper - lower) * stride, 1 - f, f};
    }
};

struct InputRange {
    bool use;
    float low;
    float width;

    float apply(float v) const { return use ? (v - low) / width : v; }
};

inline ColorLut corner(const float* entry, float blueWeight, float greenWeight, float redWeight)
{
    return ColorLut(entry[0], entry[1], entry[2]) * blueWeight * greenWeight * redWeight;
}

// Inlined into each form: a call per pixel would cost more than the arithmetic it hides.
[[gnu::always_inline]] inline ColorLut interpolate(const float* table, const AxisSample& r, const AxisSample& g, const AxisSample& b)
{
    const float* p = table + (b.offset + g.offset + r.offset);
    const unsigned dr = r.step, dg = g.step, db = b.step;
    return corner(p, b.lowWeight, g.lowWeight, r.lowWeight) +
           corner(p + dr, b.lowWeight, g.lowWeight, r.highWeight) +
           corner(p + dg, b.lowWeight, g.highWeight, r.lowWeight) +
           corner(p + dg + dr, b.lowWeight, g.highWeight, r.highWeight) +
           corner(p + db, b.highWeight, g.lowWeight, r.lowWeight) +
           corner(p + db + dr, b.highWeight, g.lowWeight, r.highWeight) +
           corner(p + db + dg, b.highWeight, g.highWeight, r.lowWeight) +
           corner(p + db + dg + dr, b.highWeight, g.highWeight, r.highWeight);
}

// v / 255.0 (in double precision, stored as a float) for every 8-bit value, worked out at compile
// time: the same values as the division, without three divisions per pixel.
constexpr std::array<float, 256> makeByteValues()
{
    std::array<float, 256> values{};
    for (int v = 0; v < 256; ++v) values[v] = static_cast<float>(v / 255.0);
    return values;
}
constexpr std::array<float, 256> kByteValues = makeByteValues();

inline float fromByte(unsigned char v)
{
    return kByteValues[v];
}

// Rounds halves away from zero and saturates (a table may hold values outside 0..1). Written out
// rather than with std::round: the same result without a library call per component.
inline A_u_char toByte(double v)
{
    const double x = v * 255.0;
    if (!(x > 0.0)) return 0;  // negatives and NaN
    if (x >= 255.0) return 255;
    const unsigned whole = static_cast<unsigned>(x);
    return static_cast<A_u_char>(whole + (x - whole >= 0.5 ? 1 : 0));
}

inline void writeEntry(const ColorLut& c, float* dst, unsigned channels)
{
    dst[0] = c.red;
    dst[1] = c.green;
    dst[2] = c.blue;
    if (channels == 4) dst[3] = 1.0f;
}

}  // namespace

void applyLutCPUTrilinear(PF_Pixel* in, PF_Pixel* out, const float* table, float inputRange0,
                          float inputRange1, bool useRange, unsigned int dimSize, float blend)
{
    if (table == nullptr || dimSize == 0) {
        *out = *in;
        return;
    }
    const Axes axes(dimSize);
    const InputRange range{useRange, inputRange0, inputRange1 - inputRange0};
    const float red = fromByte(in->red), green = fromByte(in->green), blue = fromByte(in->blue);
    const ColorLut lut = interpolate(table, axes.sample(range.apply(red), axes.redStride),
                                     axes.sample(range.apply(green), axes.greenStride),
                                     axes.sample(range.apply(blue), axes.blueStride));
    const double keep = 1.0 - blend;
    const A_u_char r = toByte(lut.red * blend + red * keep);
    const A_u_char g = toByte(lut.green * blend + green * keep);
    const A_u_char b = toByte(lut.blue * blend + blue * keep);
    out->alpha = in->alpha;
    out->red = r;
    out->green = g;
    out->blue = b;
}

void applyLutCPUTrilinear(const float* src, float* dst, const float* table, float inputRange0,
                          float inputRange1, bool useRange, unsigned int dimSize, int pixelCount,
                          unsigned char channels)
{
    if (table == nullptr || dimSize == 0 || channels < 3) return;
    const Axes axes(dimSize);
    const InputRange range{useRange, inputRange0, inputRange1 - inputRange0};
    for (int p = 0; p < pixelCount; ++p, src += channels, dst += channels) {
        const ColorLut lut = interpolate(table, axes.sample(range.apply(src[0]), axes.redStride),
                                         axes.sample(range.apply(src[1]), axes.greenStride),
                                         axes.sample(range.apply(src[2]), axes.blueStride));
        writeEntry(lut, dst, channels);
    }
}

void applyLutCPUTrilinear(const unsigned char* src, float* dst, const float* table, float inputRange0,
                          float inputRange1, bool useRange, unsigned int dimSize, int pixelCount,
                          unsigned char channels)
{
    if (table == nullptr || dimSize == 0 || channels < 3) return;
    // An 8-bit component has 256 values: place each once per axis, then every pixel is lookups.
    const Axes axes(dimSize);
    const InputRange range{useRange, inputRange0, inputRange1 - inputRange0};
    std::array<AxisSample, 256> redAxis, greenAxis, blueAxis;
    for (unsigned v = 0; v < 256; ++v) {
        const float value = range.apply(fromByte(static_cast<unsigned char>(v)));
        redAxis[v] = axes.sample(value, axes.redStride);
        greenAxis[v] = axes.sample(value, axes.greenStride);
        blueAxis[v] = axes.sample(value, axes.blueStride);
    }
    for (int p = 0; p < pixelCount; ++p, src += channels, dst += channels) {
        writeEntry(interpolate(table, redAxis[src[0]], greenAxis[src[1]], blueAxis[src[2]]), dst, channels);
    }
}
