// The host-pixel lookup in SSE2 (part of every x86-64 processor) and AVX2 (used only when the
// processor reports it). Each lane does the plain form's operations in the plain form's order, so
// the bits are the same; the vectors only do three components (and two corners) at once.
#include "core/lut_cpu_steps.h"

#if defined(__x86_64__)

namespace lutcpu {
namespace {

#define KOLVANE_AVX2 __attribute__((target("avx2")))

template <bool kFullBlend>
PF_Err sse2Pixel(void* refcon, A_long, A_long, PF_Pixel* in, PF_Pixel* out)
{
    const HostPixelTables& t = tablesOf(refcon);
    const unsigned r = in->red, g = in->green, b = in->blue;
    const WeightedSample &red = t.red[r], &green = t.green[g];
    const WeightsSse2 w{_mm_set1_ps(t.blue.low[b]),       _mm_set1_ps(t.blue.high[b]), _mm_load_ps(&green.weights[0]),
                        _mm_load_ps(&green.weights[8]),   _mm_load_ps(&red.weights[0]), _mm_load_ps(&red.weights[4])};
    __m128 lut = interpolateSse2(t.table + (t.blue.offset[b] + green.sample.offset + red.sample.offset),
                                 red.sample.step, green.sample.step, t.blue.step[b], w);
    __m128d redGreen = _mm_cvtps_pd(lut), blue;
    if constexpr (kFullBlend) {
        blue = _mm_cvtps_pd(_mm_movehl_ps(lut, lut));
    } else {
        lut = _mm_mul_ps(lut, _mm_set1_ps(t.blend));  // the float product lut x blend
        redGreen = _mm_add_pd(_mm_cvtps_pd(lut), _mm_setr_pd(t.keep[r], t.keep[g]));
        blue = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(lut, lut)), _mm_set_sd(t.keep[b]));
    }
    const __m128d scale = _mm_set1_pd(255.0);
    storePixel(_mm_unpacklo_epi64(roundedTimes255Sse2(_mm_mul_pd(redGreen, scale)),
                                  roundedTimes255Sse2(_mm_mul_pd(blue, scale))),
               in->alpha, *out);
    return PF_Err_NONE;
}

// Two corners that differ only in their red sample, one per 128-bit half. Below the top of the red
// axis they are neighbours in the table, so one load takes both; at the top they are one entry.
KOLVANE_AVX2 inline __m256 cornerPair(const float* lower, unsigned redStep, __m256 blueWeight, __m256 greenWeight,
                                      __m256 redWeights)
{
    const __m256 entries = redStep != 0 ? _mm256_loadu_ps(lower) : _mm256_broadcast_ps(reinterpret_cast<const __m128*>(lower));
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(entries, blueWeight), greenWeight), redWeights);
}

KOLVANE_AVX2 inline __m128 low(__m256 v) { return _mm256_castps256_ps128(v); }
KOLVANE_AVX2 inline __m128 high(__m256 v) { return _mm256_extractf128_ps(v, 1); }

template <bool kFullBlend>
KOLVANE_AVX2 PF_Err avx2Pixel(void* refcon, A_long, A_long, PF_Pixel* in, PF_Pixel* out)
{
    const HostPixelTables& t = tablesOf(refcon);
    const unsigned r = in->red, g = in->green, b = in->blue;
    const WeightedSample &red = t.red[r], &green = t.green[g];
    const float* p = t.table + (t.blue.offset[b] + green.sample.offset + red.sample.offset);
    const unsigned dr = red.sample.step, dg = green.sample.step, db = t.blue.step[b];
    const __m256 bl = _mm256_broadcast_ss(&t.blue.low[b]), bh = _mm256_broadcast_ss(&t.blue.high[b]);
    const __m256 gl = _mm256_load_ps(&green.weights[0]), gh = _mm256_load_ps(&green.weights[8]);
    const __m256 rw = _mm256_load_ps(&red.weights[0]);
    const __m256 lowBlueLowGreen = cornerPair(p, dr, bl, gl, rw);
    const __m256 lowBlueHighGreen = cornerPair(p + dg, dr, bl, gh, rw);
    const __m256 highBlueLowGreen = cornerPair(p + db, dr, bh, gl, rw);
    const __m256 highBlueHighGreen = cornerPair(p + db + dg, dr, bh, gh, rw);
    // The eight products are added one after another, in the plain form's order.
    __m128 sum = _mm_add_ps(low(lowBlueLowGreen), high(lowBlueLowGreen));
    sum = _mm_add_ps(sum, low(lowBlueHighGreen));
    sum = _mm_add_ps(sum, high(lowBlueHighGreen));
    sum = _mm_add_ps(sum, low(highBlueLowGreen));
    sum = _mm_add_ps(sum, high(highBlueLowGreen));
    sum = _mm_add_ps(sum, low(highBlueHighGreen));
    sum = _mm_add_ps(sum, high(highBlueHighGreen));

    __m256d x;
    if constexpr (kFullBlend) {
        x = _mm256_cvtps_pd(sum);
    } else {
        const __m128 mixed = _mm_mul_ps(sum, _mm_set1_ps(t.blend));
        x = _mm256_add_pd(_mm256_cvtps_pd(mixed), _mm256_setr_pd(t.keep[r], t.keep[g], t.keep[b], 0.0));
    }
    x = _mm256_min_pd(_mm256_set1_pd(255.0), _mm256_mul_pd(x, _mm256_set1_pd(255.0)));
    storePixel(_mm256_cvttpd_epi32(_mm256_add_pd(x, _mm256_set1_pd(kJustBelowHalf))), in->alpha, *out);
    return PF_Err_NONE;
}

}  // namespace

PF_IteratePixel8Func sse2PixelFunction(bool fullBlend)
{
    return fullBlend ? sse2Pixel<true> : sse2Pixel<false>;
}

PF_IteratePixel8Func avx2PixelFunction(bool fullBlend)
{
    return fullBlend ? avx2Pixel<true> : avx2Pixel<false>;
}

}  // namespace lutcpu

#endif
