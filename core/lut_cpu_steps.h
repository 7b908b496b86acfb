// The steps of the trilinear lookup that every form and every instruction set shares: placing a
// component on its axis, the plain interpolation, and the 8-bit conversions. Internal to core/.
// Files including this header are built without floating-point contraction: the results are fixed
// to the last bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/color_lut.h"
#include "core/lut_cpu.h"

namespace lutcpu {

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
[[gnu::always_inline]] inline ColorLut interpolate(const float* table, const AxisSample& r, const AxisSample& g,
                                                   const AxisSample& b)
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
inline constexpr std::array<float, 256> kByteValues = makeByteValues();

inline float fromByte(unsigned char v)
{
    return kByteValues[v];
}

// Rounds halves away from zero and saturates (a table may hold values outside 0..1). Written out
// rather than with std::round: the same result without a library call per component.
inline A_u_char roundedByte(double x)
{
    if (!(x > 0.0)) return 0;  // negatives and NaN
    if (x >= 255.0) return 255;
    const unsigned whole = static_cast<unsigned>(x);
    return static_cast<A_u_char>(whole + (x - whole >= 0.5 ? 1 : 0));
}

inline A_u_char toByte(double v)
{
    return roundedByte(v * 255.0);
}

// What every host-pixel function is handed as the iterator's refcon: the lookup's tables.
inline const HostPixelTables& tablesOf(void* refcon)
{
    return *static_cast<const HostPixelTables*>(refcon);
}

#if defined(__x86_64__)
// SSE2 is part of x86-64, so this needs no check. One table entry per register (its fourth float
// rides along unused); every lane is multiplied and added exactly as `interpolate` does.
inline __m128 cornerSse2(const float* entry, __m128 blueWeight, __m128 greenWeight, __m128 redWeight)
{
    return _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(entry), blueWeight), greenWeight), redWeight);
}

// The eight corners from the lower one (p) and the steps along red, green and blue, each weight
// already in all four lanes.
struct WeightsSse2 {
    __m128 blueLow, blueHigh, greenLow, greenHigh, redLow, redHigh;
};

[[gnu::always_inline]] inline __m128 interpolateSse2(const float* p, unsigned dr, unsigned dg, unsigned db,
                                                     const WeightsSse2& w)
{
    const __m128 bl = w.blueLow, bh = w.blueHigh, gl = w.greenLow, gh = w.greenHigh, rl = w.redLow, rh = w.redHigh;
    __m128 sum = _mm_add_ps(cornerSse2(p, bl, gl, rl), cornerSse2(p + dr, bl, gl, rh));
    sum = _mm_add_ps(sum, cornerSse2(p + dg, bl, gh, rl));
    sum = _mm_add_ps(sum, cornerSse2(p + dg + dr, bl, gh, rh));
    sum = _mm_add_ps(sum, cornerSse2(p + db, bh, gl, rl));
    sum = _mm_add_ps(sum, cornerSse2(p + db + dr, bh, gl, rh));
    sum = _mm_add_ps(sum, cornerSse2(p + db + dg, bh, gh, rl));
    return _mm_add_ps(sum, cornerSse2(p + db + dg + dr, bh, gh, rh));
}

[[gnu::always_inline]] inline __m128 interpolateSse2(const float* table, const AxisSample& r, const AxisSample& g,
                                                     const AxisSample& b)
{
    const WeightsSse2 w{_mm_set1_ps(b.lowWeight),  _mm_set1_ps(b.highWeight), _mm_set1_ps(g.lowWeight),
                        _mm_set1_ps(g.highWeight), _mm_set1_ps(r.lowWeight),  _mm_set1_ps(r.highWeight)};
    return interpolateSse2(table + (b.offset + g.offset + r.offset), r.step, g.step, b.step, w);
}

// roundedByte for the vector forms, on values already multiplied by 255: at most 255 (a NaN
// passes through), plus the double just below 0.5, truncated; the packing to bytes then saturates
// below at 0 (a NaN converts to the lowest integer, so it ends as 0 too). For every value in 0..255
// this rounds halves away from zero as toByte does: a sum can round up onto an integer only from
// within half a unit in the last place of it, and the one value that adding 0.5 itself would round
// up that way, 0.5 - 2^-54, stays below 1 with this constant. The tests walk every boundary.
inline constexpr double kJustBelowHalf = 0.49999999999999994;

inline __m128i roundedTimes255Sse2(__m128d x255)
{
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_set1_pd(255.0), x255), _mm_set1_pd(kJustBelowHalf)));
}

// Writes the three rounded components (the low three 32-bit lanes, saturated to 0..255 here) and
// the source alpha.
inline void storePixel(__m128i components, A_u_char alpha, PF_Pixel& out)
{
    const __m128i words = _mm_packs_epi32(components, components);
    const unsigned rgb = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    const unsigned argb = (rgb << 8) | alpha;  // memory order alpha, red, green, blue
    std::memcpy(&out, &argb, sizeof out);
}
#endif

// The host iterator's pixel functions of each instruction set: one for any blend and one that
// skips the mix, for a full blend (the LUT colour x 1 is the colour itself and each value's share,
// v/255 x 0, is +0, which leaves every byte as it was). Each gives the bits of the plain form.
PF_IteratePixel8Func plainPixelFunction(bool fullBlend);
#if defined(__x86_64__)
PF_IteratePixel8Func sse2PixelFunction(bool fullBlend);
PF_IteratePixel8Func avx2PixelFunction(bool fullBlend);
PF_IteratePixel8Func avx512PixelFunction(bool fullBlend);
#endif

}  // namespace lutcpu
