// The CPU lookup written out step by step, with no care for speed: every fast form must agree with
// it to the last bit. Built without floating-point contraction, as the lookup is.
#pragma once

#include <random>
#include <vector>

#include "core/color_lut.h"
#include "host/api/ae_effect.h"

ColorLut referenceLookup(const float* table, unsigned n, float r, float g, float b, bool useRange, float low,
                         float high);

// The host pixel's mix of a looked-up colour with the pixel it came from, rounded to 8 bits.
PF_Pixel referenceMix(PF_Pixel in, const ColorLut& lut, float blend);

PF_Pixel referencePixel(PF_Pixel in, const float* table, unsigned n, bool useRange, float low, float high, float blend);

// 4 n^3 floats drawn from lowest..highest (the fourth float of each entry as well).
std::vector<float> randomTable(unsigned n, std::mt19937& random, float lowest = -0.2f, float highest = 1.3f);
