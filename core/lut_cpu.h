// Trilinear lookup through a Lut table on the CPU: one host pixel mixed by a blend amount (the
// render command), and float or 8-bit buffers into float RGB(A) (the LUT Manager's thumbnails).
#pragma once

#include "host/api/ae_effect.h"

// True when a table's input range differs from 0..1 (a NaN bound counts as different), i.e. when
// the caller must pass useRange = true.
inline bool lutUsesInputRange(float inputRange0, float inputRange1)
{
    return !(inputRange0 == 0.0f) || !(inputRange1 == 1.0f);
}

// dimSize is taken at full width, so tables larger than 255 samples are addressed correctly.
// The LUT colour is mixed with the input by `blend` (0..1); the result saturates to 0..255 and the
// alpha is copied. in and out may be the same pixel.
void applyLutCPUTrilinear(PF_Pixel* in, PF_Pixel* out, const float* table, float inputRange0,
                          float inputRange1, bool useRange, unsigned int dimSize, float blend);

// src and dst hold pixelCount pixels of `channels` values (R, G, B[, A]); with 4 channels the
// fourth output value is 1.0.
void applyLutCPUTrilinear(const float* src, float* dst, const float* table, float inputRange0,
                          float inputRange1, bool useRange, unsigned int dimSize, int pixelCount,
                          unsigned char channels);
void applyLutCPUTrilinear(const unsigned char* src, float* dst, const float* table, float inputRange0,
                          float inputRange1, bool useRange, unsigned int dimSize, int pixelCount,
                          unsigned char channels);
