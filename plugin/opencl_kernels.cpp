#include "plugin/opencl_kernels.h"

// Contraction is switched off so that every device rounds the same way as a plain C++ reading of
// the same arithmetic: integer frames then come out identical on every device.
//
// The kernels are written for CPU runtimes as much as for GPUs: every helper is forced inline and
// the per-pixel code has no branches (the tetrahedron is chosen with selects). Each form below gives
// the bits of the plain arithmetic it replaces; none relies on relaxed math.
const char kLutKernelSource[] = R"CLC(
#pragma OPENCL FP_CONTRACT OFF

#define ALWAYS_INLINE inline __attribute__((always_inline))

// Component k of entry i of the table (four floats an entry).
#define LUT_AT(i, k) lut[4 * (i) + (k)]

// Tetrahedral interpolation at the unit-range colour (bc, gc, rc) of an n x n x n table whose red
// index varies fastest, into out[0..2]. Of the six tetrahedra, the one taken is decided by strict
// comparisons (a tie fails its test and falls to the next case):
//   fb > fg, fg > fr      -> C000 C100 C110 C111      fb > fg, fb > fr      -> C000 C100 C101 C111
//   fb > fg, otherwise    -> C000 C001 C101 C111      fr > fg               -> C000 C001 C011 C111
//   fr > fb               -> C000 C010 C011 C111      otherwise             -> C000 C010 C110 C111
// In every case the weights are 1 - max, max - mid, mid - min and min of the three fractions as
// the case orders them, the second corner is upper on the largest fraction's axis and the third
// upper on all but the smallest's. Choosing those with selects gives each case's products and
// sums, in its order, without a branch.
ALWAYS_INLINE void lookupTetrahedral(__global const float* lut, const int n,
                                     const float bc, const float gc, const float rc, float* out)
{
    const float scale = (float)(n - 1);
    const float sb = bc * scale, sg = gc * scale, sr = rc * scale;
    // s is never negative, so truncation is the floor: the same bits without a library call. Only
    // -0.0 differs (its floor is -0.0), which the + 0.0f below turns back into the fraction +0.0.
    const float lb = (float)(int)sb, lg = (float)(int)sg, lr = (float)(int)sr;
    const int b0 = max((int)lb, 0), g0 = max((int)lg, 0), r0 = max((int)lr, 0);
    const int db = (min(b0 + 1, n - 1) - b0) * n * n;
    const int dg = (min(g0 + 1, n - 1) - g0) * n;
    const int dr = min(r0 + 1, n - 1) - r0;
    const float fb = (sb - lb) + 0.0f, fg = (sg - lg) + 0.0f, fr = (sr - lr) + 0.0f;

    const bool bg = fb > fg, gr = fg > fr, br = fb > fr, rg = fr > fg, rb = fr > fb;
    const bool maxBlue = bg && (gr || br);
    const bool maxGreen = !bg && !rg;
    const bool minRed = (bg && gr) || (!bg && !rg && !rb);
    const bool minGreen = bg && !gr;
    const bool midGreen = (bg && gr) || (!bg && rg);
    const bool midBlue = (bg && !gr && !br) || (!bg && !rg && !rb);
    const float top = maxBlue ? fb : maxGreen ? fg : fr;
    const float mid = midGreen ? fg : midBlue ? fb : fr;
    const float low = minRed ? fr : minGreen ? fg : fb;
    const int c0 = (b0 * n + g0) * n + r0;
    const int c1 = c0 + (maxBlue ? db : maxGreen ? dg : dr);
    const int c2 = c0 + db + dg + dr - (minRed ? dr : minGreen ? dg : db);
    const int c3 = c0 + db + dg + dr;
    for (int k = 0; k < 3; ++k)
        out[k] = (1.0f - top) * LUT_AT(c0, k) + (top - mid) * LUT_AT(c1, k) + (mid - low) * LUT_AT(c2, k) +
                 low * LUT_AT(c3, k);
}

// Colours one unit-range pixel (red, green, blue) in place: the input range is applied and clamped
// (a NaN becomes 0), looked up, and the result mixed with the clamped input by blend. The full
// range 0..1 (a lower bound of +0.0 exactly) changes no value ((v - 0) / 1 is v), so it skips the
// divisions.
ALWAYS_INLINE void gradePixel(float* rgb, __global const float4* table, const int n,
                              const float range0, const float rangeWidth, const float blend)
{
    const bool fullRange = as_uint(range0) == 0u && rangeWidth == 1.0f;
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = fmin(fmax(fullRange ? rgb[k] : (rgb[k] - range0) / rangeWidth, 0.0f), 1.0f);
    float l[3];
    lookupTetrahedral((__global const float*)table, n, c[2], c[1], c[0], l);
    for (int k = 0; k < 3; ++k) rgb[k] = l[k] * blend + c[k] * (1.0f - blend);
}

// v / 255 for an integer v of 0..255, to the bit: with y = 257 v / 2^16 (exact),
// v / 255 = y (1 + 2^-16 + 2^-32 + ...), and y + (y 2^-16 + y 2^-32) rounds to the quotient for
// all 256 values (the scalings by powers of two are exact, the two sums round once each).
ALWAYS_INLINE float unitFromByte(const uchar v)
{
    const float y = (float)(v * 257) * 0x1p-16f;
    return y + (y * 0x1p-16f + y * 0x1p-32f);
}

// Integer channels saturate instead of wrapping, so LUT values above white stay white.
ALWAYS_INLINE uchar toChannel8(const float v)
{
    return convert_uchar_rtz(fmin(fmax(v * 255.0f, 0.0f), 255.0f));
}

ALWAYS_INLINE ushort toChannel16(const float v)
{
    return convert_ushort_rtz(fmin(fmax(v * 32768.0f, 0.0f), 32768.0f));
}

// The 8-bit kernel colours sixteen pixels of a row per work item, in vectors of sixteen lanes: CPU
// runtimes then run the lookup on whole vector registers, which they do not manage on their own for
// one pixel per work item. Each lane does the scalar form's operations above in the same order (the
// tetrahedron chosen with the same strict comparisons, as masks), so the bits are the same. The
// pixels are read and written as 32-bit words; the shifts below place alpha, red, green and blue by
// the device's byte order.
#ifdef __ENDIAN_LITTLE__
#define CHANNEL_SHIFT(c) (8u * (c))
#else
#define CHANNEL_SHIFT(c) (24u - 8u * (c))
#endif

ALWAYS_INLINE float16 unitFromBytes(const uint16 words, const uint channel)
{
    const float16 y = convert_float16(((words >> CHANNEL_SHIFT(channel)) & 255u) * 257u) * 0x1p-16f;
    return y + (y * 0x1p-16f + y * 0x1p-32f);
}

// The comparisons are false for a NaN, so a NaN becomes 0 as with fmin(fmax(v, 0), 1).
ALWAYS_INLINE float16 clampUnit(const float16 v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

ALWAYS_INLINE uint16 toChannels8(const float16 v, const uint channel)
{
    const float16 s = v * 255.0f;
    return convert_uint16(s > 0.0f ? (s < 255.0f ? s : 255.0f) : 0.0f) << CHANNEL_SHIFT(channel);
}

// Component k of the entries at offsets c (in floats) of sixteen lanes.
#define GATHER8(c, k, a, b, d, e, f, g, h, i) \
    lut[c.a + k], lut[c.b + k], lut[c.d + k], lut[c.e + k], lut[c.f + k], lut[c.g + k], lut[c.h + k], lut[c.i + k]
#define GATHER(c, k) \
    (float16)(GATHER8(c, k, s0, s1, s2, s3, s4, s5, s6, s7), GATHER8(c, k, s8, s9, sa, sb, sc, sd, se, sf))

ALWAYS_INLINE uint16 gradeSixteen(const uint16 words, __global const float* lut, const int n,
                                  const float range0, const float rangeWidth, const float blend)
{
    const bool fullRange = as_uint(range0) == 0u && rangeWidth == 1.0f;
    float16 rc = unitFromBytes(words, 1), gc = unitFromBytes(words, 2), bc = unitFromBytes(words, 3);
    if (!fullRange) {
        rc = (rc - range0) / rangeWidth;
        gc = (gc - range0) / rangeWidth;
        bc = (bc - range0) / rangeWidth;
    }
    rc = clampUnit(rc);
    gc = clampUnit(gc);
    bc = clampUnit(bc);

    const float scale = (float)(n - 1);
    const float16 sb = bc * scale, sg = gc * scale, sr = rc * scale;
    const int16 b0 = convert_int16(sb), g0 = convert_int16(sg), r0 = convert_int16(sr);  // truncation
    const float16 lb = convert_float16(b0), lg = convert_float16(g0), lr = convert_float16(r0);
    const int16 db = (b0 + 1 < n) & (n * n), dg = (g0 + 1 < n) & n, dr = (r0 + 1 < n) & 1;
    const float16 fb = (sb - lb) + 0.0f, fg = (sg - lg) + 0.0f, fr = (sr - lr) + 0.0f;

    // Masks of all ones for true: the same case logic as lookupTetrahedral.
    const int16 bg = fb > fg, gr = fg > fr, br = fb > fr, rg = fr > fg, rb = fr > fb;
    const int16 maxBlue = bg & (gr | br);
    const int16 maxGreen = ~bg & ~rg;
    const int16 minRed = (bg & gr) | (~bg & ~rg & ~rb);
    const int16 minGreen = bg & ~gr;
    const int16 midGreen = (bg & gr) | (~bg & rg);
    const int16 midBlue = (bg & ~gr & ~br) | (~bg & ~rg & ~rb);
    const float16 top = maxBlue ? fb : (maxGreen ? fg : fr);
    const float16 mid = midGreen ? fg : (midBlue ? fb : fr);
    const float16 low = minRed ? fr : (minGreen ? fg : fb);
    const int16 c0 = 4 * ((b0 * n + g0) * n + r0);
    const int16 c1 = c0 + 4 * (maxBlue ? db : (maxGreen ? dg : dr));
    const int16 c2 = c0 + 4 * (db + dg + dr - (minRed ? dr : (minGreen ? dg : db)));
    const int16 c3 = c0 + 4 * (db + dg + dr);
    const float16 w0 = 1.0f - top, w1 = top - mid, w2 = mid - low;
    const float16 red = w0 * GATHER(c0, 0) + w1 * GATHER(c1, 0) + w2 * GATHER(c2, 0) + low * GATHER(c3, 0);
    const float16 green = w0 * GATHER(c0, 1) + w1 * GATHER(c1, 1) + w2 * GATHER(c2, 1) + low * GATHER(c3, 1);
    const float16 blue = w0 * GATHER(c0, 2) + w1 * GATHER(c1, 2) + w2 * GATHER(c2, 2) + low * GATHER(c3, 2);

    const float keep = 1.0f - blend;
    return (uint16)(255u << CHANNEL_SHIFT(0)) | toChannels8(red * blend + rc * keep, 1) |
           toChannels8(green * blend + gc * keep, 2) | toChannels8(blue * blend + bc * keep, 3);
}

// Work item x of row y colours pixels 16 x .. 16 x + 15 of the row's rowBytes / 4 (a padded row's
// padding is coloured too: it lies inside both buffers and the read-back copies it anyway). The
// last item of a row that is not a whole number of sixteen pixels, or rows whose byte length is
// not a multiple of four, take the pixels one at a time.
__kernel void kVignetteCL8u(__global const uchar* srcImg, __global uchar* dstImg,
                            const int height, const int rowBytes,
                            __global const float4* p_LUT, const int p_LutSize,
                            const float p_InputRange0, const float p_InputRange1, const float p_Blend)
{
    const size_t y = get_global_id(1);
    const int first = 16 * (int)get_global_id(0), count = min(rowBytes / 4 - first, 16);
    __global const uchar* src = srcImg + (size_t)rowBytes * y + 4 * first;
    __global uchar* dst = dstImg + (size_t)rowBytes * y + 4 * first;
    if (count == 16 && (rowBytes & 3) == 0) {
        const uint16 words = vload16(0, (__global const uint*)src);
        vstore16(gradeSixteen(words, (__global const float*)p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend),
                 0, (__global uint*)dst);
        return;
    }
    for (int i = 0; i < count; ++i, src += 4, dst += 4) {
        float rgb[3] = {unitFromByte(src[1]), unitFromByte(src[2]), unitFromByte(src[3])};
        gradePixel(rgb, p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend);
        dst[0] = 255;
        dst[1] = toChannel8(rgb[0]);
        dst[2] = toChannel8(rgb[1]);
        dst[3] = toChannel8(rgb[2]);
    }
}

// A 16-bit channel's white is 32768, a power of two: the multiplication is the division, exactly.
__kernel void kVignetteCL16u(__global const ushort* srcImg, __global ushort* dstImg,
                             const int height, const int rowBytes,
                             __global const float4* p_LUT, const int p_LutSize,
                             const float p_InputRange0, const float p_InputRange1, const float p_Blend)
{
    const size_t x = get_global_id(0), y = get_global_id(1);
    __global const ushort* src = srcImg + (size_t)(rowBytes / 2) * y + 4 * x;
    __global ushort* dst = dstImg + (size_t)(rowBytes / 2) * y + 4 * x;
    float rgb[3] = {src[1] * 0x1p-15f, src[2] * 0x1p-15f, src[3] * 0x1p-15f};
    gradePixel(rgb, p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend);
    dst[0] = 32768;
    dst[1] = toChannel16(rgb[0]);
    dst[2] = toChannel16(rgb[1]);
    dst[3] = toChannel16(rgb[2]);
}

__kernel void kVignetteCL32f(__global const float* srcImg, __global float* dstImg,
                             const int height, const int rowBytes,
                             __global const float4* p_LUT, const int p_LutSize,
                             const float p_InputRange0, const float p_InputRange1, const float p_Blend)
{
    const size_t x = get_global_id(0), y = get_global_id(1);
    __global const float* src = srcImg + (size_t)(rowBytes / 4) * y + 4 * x;
    __global float* dst = dstImg + (size_t)(rowBytes / 4) * y + 4 * x;
    float rgb[3] = {src[1], src[2], src[3]};
    gradePixel(rgb, p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend);
    dst[0] = 1.0f;
    dst[1] = rgb[0];
    dst[2] = rgb[1];
    dst[3] = rgb[2];
}
)CLC";
