// Trilinear lookup on the CPU. The arithmetic is fixed to the last bit (single precision for the
// sample position, double precision for the fraction, the eight corners weighted blue, green, red
// and summed in one order); everything else is arranged so that a pixel costs no allocation and no
// index arithmetic beyond one base offset and three steps.
#include "core/lut_cpu.h"

#include <cstring>

#include "core/lut_cpu_steps.h"

using namespace lutcpu;

namespace {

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
inline void writeEntry(const ColorLut& c, float* dst, unsigned channels)
{
    dst[0] = c.red;
    dst[1] = c.green;
    dst[2] = c.blue;
    if (channels == 4) dst[3] = 1.0f;
}

[[gnu::always_inline]] inline ColorLut lookUp(const float* table, const AxisSample& r, const AxisSample& g,
                                              const AxisSample& b)
{
    return interpolate(table, r, g, b);
}
#endif

PF_Err copyPixel(void*, A_long, A_long, PF_Pixel* in, PF_Pixel* out)
{
    *out = *in;
    return PF_Err_NONE;
}

// lut x blend in single precision plus the value's share in double; with a full blend the share is
// +0, so the colour itself is what gets rounded.
template <bool kFullBlend>
A_u_char mixedByte(float lut, const HostPixelTables& t, unsigned value)
{
    if constexpr (kFullBlend)
        return toByte(lut);
    else
        return toByte(lut * t.blend + t.keep[value]);
}

template <bool kFullBlend>
PF_Err plainPixel(void* refcon, A_long, A_long, PF_Pixel* in, PF_Pixel* out)
{
    const HostPixelTables& t = tablesOf(refcon);
    const PF_Pixel px = *in;
    const ColorLut lut = interpolate(t.table, t.red[px.red].sample, t.green[px.green].sample, t.blue[px.blue]);
    out->alpha = px.alpha;
    out->red = mixedByte<kFullBlend>(lut.red, t, px.red);
    out->green = mixedByte<kFullBlend>(lut.green, t, px.green);
    out->blue = mixedByte<kFullBlend>(lut.blue, t, px.blue);
    return PF_Err_NONE;
}

}  // namespace

PF_IteratePixel8Func lutcpu::plainPixelFunction(bool fullBlend)
{
    return fullBlend ? plainPixel<true> : plainPixel<false>;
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
    : HostPixelLookup(table, inputRange0, inputRange1, useRange, dimSize, blend, bestPath())
{
}

HostPixelLookup::HostPixelLookup(const float* table, float inputRange0, float inputRange1, bool useRange,
                                 unsigned int dimSize, float blend, Path path)
{
    if (table == nullptr || dimSize == 0) {
        pixel_ = copyPixel;
        return;
    }
    if (!available(path)) path = bestPath();
    tables_ = std::make_unique<HostPixelTables>();
    HostPixelTables& t = *tables_;
    t.table = table;
    t.blend = blend;
    const Axes axes(dimSize);
    const InputRange range{useRange, inputRange0, inputRange1 - inputRange0};
    const double keep = 1.0 - blend;
    for (unsigned v = 0; v < 256; ++v) {
        const float value = fromByte(static_cast<unsigned char>(v));
        const float placed = range.apply(value);
        const AxisSample r = axes.sample(placed, axes.redStride), g = axes.sample(placed, axes.greenStride);
        const AxisSample b = axes.sample(placed, axes.blueStride);
        t.red[v].sample = r;
        t.green[v].sample = g;
        t.blue.offset[v] = b.offset, t.blue.step[v] = b.step, t.blue.low[v] = b.lowWeight, t.blue.high[v] = b.highWeight;
        t.keep[v] = value * keep;
        t.red[v].keep = t.green[v].keep = t.keep[v];
        for (unsigned lane = 0; lane < 16; ++lane) {
            const unsigned corner = lane / 4;
            t.red[v].weights[lane] = corner % 2 ? r.highWeight : r.lowWeight;
            t.green[v].weights[lane] = corner / 2 ? g.highWeight : g.lowWeight;
        }
    }
    path_ = path;
    // A blend of exactly 1 (the default) needs no mix.
    const bool fullBlend = blend == 1.0f;
    switch (path) {
#if defined(__x86_64__)
        case Path::Avx512: pixel_ = avx512PixelFunction(fullBlend); break;
        case Path::Avx2: pixel_ = avx2PixelFunction(fullBlend); break;
        case Path::Sse2: pixel_ = sse2PixelFunction(fullBlend); break;
#endif
        default: pixel_ = plainPixelFunction(fullBlend); break;
    }
}

HostPixelLookup::Path HostPixelLookup::bestPath()
{
    for (Path path : {Path::Avx512, Path::Avx2, Path::Sse2})
        if (available(path)) return path;
    return Path::Plain;
}

bool HostPixelLookup::available(Path path)
{
    switch (path) {
        case Path::Plain: return true;
#if defined(__x86_64__)
        case Path::Sse2: return true;
        case Path::Avx2: return __builtin_cpu_supports("avx2");
        case Path::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#endif
        default: return false;
    }
}
