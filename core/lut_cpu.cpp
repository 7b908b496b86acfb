// Trilinear lookup on the CPU. The arithmetic is fixed to the last bit (single precision for the
// sample position, double precision for the fraction, the eight corners weighted blue, green, red
// and summed in one order); everything else is arranged so that a pixel costs no allocation and no
// index arithmetic beyond one base offset and three steps.
#include "core/lut_cpu.h"

#include <cstring>

#include "core/lut_cpu_steps.h"

using namespace lutcpu;

namespace {

inline void writeEntry(const ColorLut& c, float* dst, unsigned channels)
{
    dst[0] = c.red;
    dst[1] = c.green;
    dst[2] = c.blue;
    if (channels == 4) dst[3] = 1.0f;
}

#if defined(__x86_64__)
inline void writeEntry(__m128 c, float* dst, unsigned channels)
{
    if (channels == 4) {
        // The fourth lane becomes 1.0 whatever the table holds there.
        const __m128 rgb = _mm_and_ps(c, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
        _mm_storeu_ps(dst, _mm_or_ps(rgb, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)));
        return;
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), c);
    _mm_store_ss(dst + 2, _mm_movehl_ps(c, c));
}

[[gnu::always_inline]] inline __m128 lookUp(const float* table, const AxisSample& r, const AxisSample& g,
                                            const AxisSample& b)
{
    return interpolateSse2(table, r, g, b);
}
#else
[[gnu::always_inline]] inline ColorLut lookUp(const float* table, const AxisSample& r, const AxisSample& g,
                                              const AxisSample& b)
{
    return interpolate(table, r, g, b);
}
#endif

void copyPixel(const HostPixelTables&, const PF_Pixel& in, PF_Pixel& out)
{
    out = in;
}

}  // namespace

void lutcpu::hostPixelPlain(const HostPixelTables& t, const PF_Pixel& in, PF_Pixel& out)
{
    const PF_Pixel px = in;
    const ColorLut lut = interpolate(t.table, t.red[px.red], t.green[px.green], t.blue[px.blue]);
    out.alpha = px.alpha;
    out.red = toByte(lut.red * t.blend + t.keep[px.red]);
    out.green = toByte(lut.green * t.blend + t.keep[px.green]);
    out.blue = toByte(lut.blue * t.blend + t.keep[px.blue]);
}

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
        writeEntry(lookUp(table, axes.sample(range.apply(src[0]), axes.redStride),
                          axes.sample(range.apply(src[1]), axes.greenStride),
                          axes.sample(range.apply(src[2]), axes.blueStride)),
                   dst, channels);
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
        writeEntry(lookUp(table, redAxis[src[0]], greenAxis[src[1]], blueAxis[src[2]]), dst, channels);
    }
}

HostPixelLookup::HostPixelLookup(const float* table, float inputRange0, float inputRange1, bool useRange,
                                 unsigned int dimSize, float blend)
    : HostPixelLookup(table, inputRange0, inputRange1, useRange, dimSize, blend,
                      available(Path::Avx2) ? Path::Avx2 : available(Path::Sse2) ? Path::Sse2 : Path::Plain)
{
}

HostPixelLookup::HostPixelLookup(const float* table, float inputRange0, float inputRange1, bool useRange,
                                 unsigned int dimSize, float blend, Path path)
{
    if (table == nullptr || dimSize == 0) {
        pixel_ = copyPixel;
        return;
    }
    if (!available(path)) path = available(Path::Avx2) ? Path::Avx2 : available(Path::Sse2) ? Path::Sse2 : Path::Plain;
    tables_.table = table;
    tables_.blend = blend;
    const Axes axes(dimSize);
    const InputRange range{useRange, inputRange0, inputRange1 - inputRange0};
    const double keep = 1.0 - blend;
    for (unsigned v = 0; v < 256; ++v) {
        const float value = fromByte(static_cast<unsigned char>(v));
        const float placed = range.apply(value);
        tables_.red[v] = axes.sample(placed, axes.redStride);
        tables_.green[v] = axes.sample(placed, axes.greenStride);
        tables_.blue[v] = axes.sample(placed, axes.blueStride);
        tables_.keep[v] = value * keep;
        const AxisSample& r = tables_.red[v];
        tables_.redWeights[v] = {r.lowWeight, r.lowWeight, r.lowWeight, r.lowWeight,
                                 r.highWeight, r.highWeight, r.highWeight, r.highWeight};
    }
    path_ = path;
    switch (path) {
#if defined(__x86_64__)
        case Path::Avx2: pixel_ = hostPixelAvx2; break;
        case Path::Sse2: pixel_ = hostPixelSse2; break;
#endif
        default: pixel_ = hostPixelPlain; break;
    }
}

bool HostPixelLookup::available(Path path)
{
    switch (path) {
        case Path::Plain: return true;
#if defined(__x86_64__)
        case Path::Sse2: return true;
        case Path::Avx2: return __builtin_cpu_supports("avx2");
#endif
        default: return false;
    }
}
