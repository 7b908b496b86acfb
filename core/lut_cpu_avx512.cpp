// The host-pixel lookup in AVX-512 (used only when the processor reports it): four corners per
// register, each lane doing the plain form's operations in the plain form's order.
#include "core/lut_cpu_steps.h"

#if defined(__x86_64__)

// The compiler's own AVX-512 intrinsics leave the lanes they do not set undefined on purpose, which
// its uninitialised-value warnings take for a fault.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace lutcpu {
namespace {

#define KOLVANE_AVX512 __attribute__((target("avx512f,avx512vl")))

// The corners lower, lower + red, lower + green and lower + green + red, one per 128-bit lane.
// Below the top of the red axis the two red samples are neighbours in the table, so one load takes
// both; at the top they are one entry.
template <bool kRedTop>
KOLVANE_AVX512 inline __m512 fourCorners(const float* lower, unsigned greenStep)
{
    if constexpr (kRedTop) {
        const __m512 entry = _mm512_broadcast_f32x4(_mm_loadu_ps(lower));
        return _mm512_mask_broadcast_f32x4(entry, 0xFF00, _mm_loadu_ps(lower + greenStep));
    } else {
        const __m512d lowGreen = _mm512_castpd256_pd512(_mm256_loadu_pd(reinterpret_cast<const double*>(lower)));
        return _mm512_castpd_ps(
            _mm512_insertf64x4(lowGreen, _mm256_loadu_pd(reinterpret_cast<const double*>(lower + greenStep)), 1));
    }
}

template <int kLane>
KOLVANE_AVX512 inline __m128 lane(__m512 v)
{
    if constexpr (kLane == 0)
        return _mm512_castps512_ps128(v);
    else
        return _mm512_extractf32x4_ps(v, kLane);
}

// The three components (the low three 32-bit lanes, each already 0..255) and the source alpha,
// put together in the vector unit and stored as one pixel.
KOLVANE_AVX512 inline void storeWithAlpha(__m128i components, const PF_Pixel* in, PF_Pixel* out)
{
    const __m128i rgb =
        _mm_shuffle_epi8(components, _mm_setr_epi8(-1, 0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    int source;
    std::memcpy(&source, in, sizeof source);
    // rgb | (source & 0xFF): the alpha byte comes first in memory.
    _mm_storeu_si32(out, _mm_ternarylogic_epi32(rgb, _mm_cvtsi32_si128(source), _mm_setr_epi32(0xFF, 0, 0, 0), 0xF8));
}

// kRedTop: the pixel's red is at the top of its axis. The other form hands such pixels on to it, so
// that its own straight run of instructions carries no second way of loading.
template <bool kFullBlend, bool kRedTop>
[[gnu::noinline]] KOLVANE_AVX512 PF_Err avx512Pixel(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out)
{
    const HostPixelTables& t = tablesOf(refcon);
    const unsigned r = in->red, g = in->green, b = in->blue;
    const WeightedSample &red = t.red[r], &green = t.green[g];
    if (!kRedTop && red.sample.step == 0) [[unlikely]]
        return avx512Pixel<kFullBlend, true>(refcon, x, y, in, out);
    const float* p = t.table + (t.blue.offset[b] + green.sample.offset + red.sample.offset);
    const unsigned dg = green.sample.step;
    const __m512 greenWeights = _mm512_load_ps(green.weights.data());
    const __m512 redWeights = _mm512_load_ps(red.weights.data());
    const __m512 lowBlue = _mm512_mul_ps(
        _mm512_mul_ps(_mm512_mul_ps(fourCorners<kRedTop>(p, dg), _mm512_set1_ps(t.blue.low[b])), greenWeights),
        redWeights);
    const __m512 highBlue = _mm512_mul_ps(_mm512_mul_ps(_mm512_mul_ps(fourCorners<kRedTop>(p + t.blue.step[b], dg),
                                                                      _mm512_set1_ps(t.blue.high[b])),
                                                        greenWeights),
                                          redWeights);
    // The eight products are added one after another, in the plain form's order.
    __m128 sum = _mm_add_ps(lane<0>(lowBlue), lane<1>(lowBlue));
    sum = _mm_add_ps(sum, lane<2>(lowBlue));
    sum = _mm_add_ps(sum, lane<3>(lowBlue));
    sum = _mm_add_ps(sum, lane<0>(highBlue));
    sum = _mm_add_ps(sum, lane<1>(highBlue));
    sum = _mm_add_ps(sum, lane<2>(highBlue));
    sum = _mm_add_ps(sum, lane<3>(highBlue));

    // Clamped to 0..255 in double precision; a NaN becomes 0 (the maximum gives its second operand).
    __m256d v;
    if constexpr (kFullBlend) {
        v = _mm256_cvtps_pd(sum);
    } else {
        const __m128 mixed = _mm_mul_ps(sum, _mm_set1_ps(t.blend));
        v = _mm256_add_pd(_mm256_cvtps_pd(mixed), _mm256_setr_pd(red.keep, green.keep, t.keep[b], 0.0));
    }
    v = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(v, _mm256_set1_pd(255.0)), _mm256_setzero_pd()),
                      _mm256_set1_pd(255.0));
    __m128i components;
    if constexpr (kFullBlend) {
        // A float times 255 is exact in double, and it lies halfway between two integers only at
        // 0.5 (127.5), where rounding to even also rounds away from zero: one rounding conversion,
        // independent of the rounding mode in force, does what toByte does.
        components = _mm256_castsi256_si128(
            _mm512_cvt_roundpd_epi32(_mm512_castpd256_pd512(v), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    } else {
        components = _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(kJustBelowHalf)));
    }
    storeWithAlpha(components, in, out);
    return PF_Err_NONE;
}

}  // namespace

PF_IteratePixel8Func avx512PixelFunction(bool fullBlend)
{
    return fullBlend ? avx512Pixel<true, false> : avx512Pixel<false, false>;
}

}  // namespace lutcpu

#pragma GCC diagnostic pop

#endif
