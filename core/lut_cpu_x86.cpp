// The host-pixel lookup in SSE2 (part of every x86-64 processor) and AVX2 (used only when the
// processor reports it). Each lane does the plain form's operations in the plain form's order, so
// the bits are the same; the vectors only do three components (and two corners) at once.
#include "core/lut_cpu_steps.h"

#if defined(__x86_64__)

#include <cstring>

namespace lutcpu {
namespace {

// Writes the three rounded components (the low three 32-bit lanes, saturated to 0..255 here) and
// the source alpha.
inline void storePixel(__m128i components, A_u_char alpha, PF_Pixel& out)
{
    const __m128i words = _mm_packs_epi32(components, components);
    const unsigned rgb = static_cast<unsigned>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    const unsigned argb = (rgb << 8) | alpha;  // memory order alpha, red, green, blue
    std::memcpy(&out, &argb, sizeof out);
}

#define KOLVANE_AVX2 __attribute__((target("avx2")))

// Two corners that differ only in their red sample, one per 128-bit half.
KOLVANE_AVX2 inline __m256 cornerPair(const float* lower, unsigned redStep, __m256 blueWeight, __m256 greenWeight,
                                      __m256 redWeights)
{
    const __m256 entries =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lower)), _mm_loadu_ps(lower + redStep), 1);
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(entries, blueWeight), greenWeight), redWeights);
}

KOLVANE_AVX2 inline __m128 low(__m256 v) { return _mm256_castps256_ps128(v); }
KOLVANE_AVX2 inline __m128 high(__m256 v) { return _mm256_extractf128_ps(v, 1); }

}  // namespace

void hostPixelSse2(const HostPixelTables& t, const PF_Pixel& in, PF_Pixel& out)
{
    const PF_Pixel px = in;
    const __m128 lut = interpolateSse2(t.table, t.red[px.red], t.green[px.green], t.blue[px.blue]);
    const __m128 mixed = _mm_mul_ps(lut, _mm_set1_ps(t.blend));  // the float product lut x blend
    const __m128d redGreen = _mm_add_pd(_mm_cvtps_pd(mixed), _mm_setr_pd(t.keep[px.red], t.keep[px.green]));
    const __m128d blue = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(mixed, mixed)), _mm_set_sd(t.keep[px.blue]));
    const __m128d scale = _mm_set1_pd(255.0);
    storePixel(_mm_unpacklo_epi64(roundedTimes255Sse2(_mm_mul_pd(redGreen, scale)),
                                  roundedTimes255Sse2(_mm_mul_pd(blue, scale))),
               px.alpha, out);
}

KOLVANE_AVX2 void hostPixelAvx2(const HostPixelTables& t, const PF_Pixel& in, PF_Pixel& out)
{
    const PF_Pixel px = in;
    const AxisSample &r = t.red[px.red], &g = t.green[px.green], &b = t.blue[px.blue];
    const float* p = t.table + (b.offset + g.offset + r.offset);
    const unsigned dr = r.step, dg = g.step, db = b.step;
    const __m256 bl = _mm256_broadcast_ss(&b.lowWeight), bh = _mm256_broadcast_ss(&b.highWeight);
    const __m256 gl = _mm256_broadcast_ss(&g.lowWeight), gh = _mm256_broadcast_ss(&g.highWeight);
    const __m256 rw = _mm256_load_ps(t.redWeights[px.red].data());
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

    const __m128 mixed = _mm_mul_ps(sum, _mm_set1_ps(t.blend));
    __m256d x = _mm256_add_pd(_mm256_cvtps_pd(mixed), _mm256_setr_pd(t.keep[px.red], t.keep[px.green], t.keep[px.blue], 0.0));
    x = _mm256_min_pd(_mm256_set1_pd(255.0), _mm256_mul_pd(x, _mm256_set1_pd(255.0)));
    storePixel(_mm256_cvttpd_epi32(_mm256_add_pd(x, _mm256_set1_pd(kJustBelowHalf))), px.alpha, out);
}

}  // namespace lutcpu

#endif
