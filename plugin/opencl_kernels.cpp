#include "plugin/opencl_kernels.h"

// Contraction is switched off so that every device rounds the same way as a plain C++ reading of
// the same arithmetic: integer frames then come out identical on every device.
//
// The kernels are written for CPU runtimes that run a work-group as a loop over its work items:
// every helper is forced inline, the per-pixel code has no branches (the tetrahedron is chosen with
// selects) and calls no library function, so the loop stays one straight block. Each form below
// gives the bits of the plain arithmetic it replaces; none relies on relaxed math.
const char kLutKernelSource[] = R"CLC(
#pragma OPENCL FP_CONTRACT OFF

#define ALWAYS_INLINE inline __attribute__((always_inline))

// Component k of entry i of the table (four floats an entry). The entries are read as scalars: the
// work-group loop vectorises over work items only when every value in it is a scalar.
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

__kernel void kVignetteCL8u(__global const uchar* srcImg, __global uchar* dstImg,
                            const int height, const int rowBytes,
                            __global const float4* p_LUT, const int p_LutSize,
                            const float p_InputRange0, const float p_InputRange1, const float p_Blend)
{
    const size_t x = get_global_id(0), y = get_global_id(1);
    __global const uchar* src = srcImg + (size_t)rowBytes * y + 4 * x;
    __global uchar* dst = dstImg + (size_t)rowBytes * y + 4 * x;
    float rgb[3] = {unitFromByte(src[1]), unitFromByte(src[2]), unitFromByte(src[3])};
    gradePixel(rgb, p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend);
    dst[0] = 255;
    dst[1] = toChannel8(rgb[0]);
    dst[2] = toChannel8(rgb[1]);
    dst[3] = toChannel8(rgb[2]);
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
