#include "plugin/opencl_kernels.h"

// Contraction is switched off so that every device rounds the same way as a plain C++ reading of
// the same arithmetic: integer frames then come out identical on every device.
const char kLutKernelSource[] = R"CLC(
#pragma OPENCL FP_CONTRACT OFF

// Entry (b, g, r) of an n x n x n table whose red index varies fastest.
#define LUT_AT(b, g, r) lut[((b) * n + (g)) * n + (r)]

// Tetrahedral interpolation at the unit-range colour (bc, gc, rc). Ties fall to the later branch.
inline float4 lookupTetrahedral(__global const float4* lut, const int n,
                                const float bc, const float gc, const float rc)
{
    const float scale = (float)(n - 1);
    const float sb = bc * scale, sg = gc * scale, sr = rc * scale;
    const float lb = floor(sb), lg = floor(sg), lr = floor(sr);
    const int b0 = max((int)lb, 0), g0 = max((int)lg, 0), r0 = max((int)lr, 0);
    const int b1 = min(b0 + 1, n - 1), g1 = min(g0 + 1, n - 1), r1 = min(r0 + 1, n - 1);
    const float fb = sb - lb, fg = sg - lg, fr = sr - lr;

    const float4 c000 = LUT_AT(b0, g0, r0);
    const float4 c111 = LUT_AT(b1, g1, r1);
    if (fb > fg) {
        if (fg > fr)
            return (1.0f - fb) * c000 + (fb - fg) * LUT_AT(b1, g0, r0) + (fg - fr) * LUT_AT(b1, g1, r0) + fr * c111;
        if (fb > fr)
            return (1.0f - fb) * c000 + (fb - fr) * LUT_AT(b1, g0, r0) + (fr - fg) * LUT_AT(b1, g0, r1) + fg * c111;
        return (1.0f - fr) * c000 + (fr - fb) * LUT_AT(b0, g0, r1) + (fb - fg) * LUT_AT(b1, g0, r1) + fg * c111;
    }
    if (fr > fg)
        return (1.0f - fr) * c000 + (fr - fg) * LUT_AT(b0, g0, r1) + (fg - fb) * LUT_AT(b0, g1, r1) + fb * c111;
    if (fr > fb)
        return (1.0f - fg) * c000 + (fg - fr) * LUT_AT(b0, g1, r0) + (fr - fb) * LUT_AT(b0, g1, r1) + fb * c111;
    return (1.0f - fg) * c000 + (fg - fb) * LUT_AT(b0, g1, r0) + (fb - fr) * LUT_AT(b1, g1, r0) + fr * c111;
}

// Colours one unit-range pixel (red, green, blue): the input range is applied and clamped (a NaN
// becomes 0), looked up, and the result mixed with the clamped input by blend.
inline float3 gradePixel(const float3 rgb, __global const float4* lut, const int n,
                         const float range0, const float rangeWidth, const float blend)
{
    const float rc = fmin(fmax((rgb.x - range0) / rangeWidth, 0.0f), 1.0f);
    const float gc = fmin(fmax((rgb.y - range0) / rangeWidth, 0.0f), 1.0f);
    const float bc = fmin(fmax((rgb.z - range0) / rangeWidth, 0.0f), 1.0f);
    const float4 l = lookupTetrahedral(lut, n, bc, gc, rc);
    return (float3)(l.x * blend + rc * (1.0f - blend),
                    l.y * blend + gc * (1.0f - blend),
                    l.z * blend + bc * (1.0f - blend));
}

// Integer channels saturate instead of wrapping, so LUT values above white stay white.
inline uchar toChannel8(const float v)
{
    return convert_uchar_rtz(fmin(fmax(v * 255.0f, 0.0f), 255.0f));
}

inline ushort toChannel16(const float v)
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
    const float3 rgb = gradePixel((float3)(src[1] / 255.0f, src[2] / 255.0f, src[3] / 255.0f),
                                  p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend);
    dst[0] = 255;
    dst[1] = toChannel8(rgb.x);
    dst[2] = toChannel8(rgb.y);
    dst[3] = toChannel8(rgb.z);
}

__kernel void kVignetteCL16u(__global const ushort* srcImg, __global ushort* dstImg,
                             const int height, const int rowBytes,
                             __global const float4* p_LUT, const int p_LutSize,
                             const float p_InputRange0, const float p_InputRange1, const float p_Blend)
{
    const size_t x = get_global_id(0), y = get_global_id(1);
    __global const ushort* src = srcImg + (size_t)(rowBytes / 2) * y + 4 * x;
    __global ushort* dst = dstImg + (size_t)(rowBytes / 2) * y + 4 * x;
    const float3 rgb = gradePixel((float3)(src[1] / 32768.0f, src[2] / 32768.0f, src[3] / 32768.0f),
                                  p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend);
    dst[0] = 32768;
    dst[1] = toChannel16(rgb.x);
    dst[2] = toChannel16(rgb.y);
    dst[3] = toChannel16(rgb.z);
}

__kernel void kVignetteCL32f(__global const float* srcImg, __global float* dstImg,
                             const int height, const int rowBytes,
                             __global const float4* p_LUT, const int p_LutSize,
                             const float p_InputRange0, const float p_InputRange1, const float p_Blend)
{
    const size_t x = get_global_id(0), y = get_global_id(1);
    __global const float* src = srcImg + (size_t)(rowBytes / 4) * y + 4 * x;
    __global float* dst = dstImg + (size_t)(rowBytes / 4) * y + 4 * x;
    const float3 rgb = gradePixel((float3)(src[1], src[2], src[3]),
                                  p_LUT, p_LutSize, p_InputRange0, p_InputRange1, p_Blend);
    dst[0] = 1.0f;
    dst[1] = rgb.x;
    dst[2] = rgb.y;
    dst[3] = rgb.z;
}
)CLC";
