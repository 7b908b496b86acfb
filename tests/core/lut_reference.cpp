/*
 * Gives the slow reference results for the colour lookup. referenceLookup maps each channel onto
 * the table grid and blends the eight surrounding entries trilinearly. referenceMix blends that
 * colour with the source pixel and rounds to bytes, and referencePixel chains the two from an
 * 8-bit pixel.
 */
#include "tests/core/lut_reference.h"

#include <algorithm>
#include <cmath>

ColorLut referenceLookup(const float* table, unsigned n, float r, float g, float b, bool useRange, float low,
                         float high)
{
    float v[3] = {r, g, b};
    unsigned lower[3], upper[3];
    float f[3];
    for (int k = 0; k < 3; ++k) {
        // With useRange, low maps to 0 and high to 1: low 0.25 and high 0.75 turn 0.5 into 0.5 and
        // 0.75 into 1.
        if (useRange) v[k] = (v[k] - low) / (high - low);
        const float c = clamp(v[k], 1.0f, 0.0f);
        // For n = 33 and c = 0.5, lower is 16, upper 17 and f 0; at c = 1, lower is 32 and upper
        // is held at 32.
        lower[k] = static_cast<unsigned>(std::floor(c * static_cast<float>(n - 1)));
        upper[k] = std::min(lower[k] + 1, n - 1);
        f[k] = static_cast<float>(c * (n - 1.0) - lower[k]);
    }
    ColorLut sum(0, 0, 0);
    bool first = true;
    for (int cb = 0; cb < 2; ++cb)
        for (int cg = 0; cg < 2; ++cg)
            for (int cr = 0; cr < 2; ++cr) {
                const ColorLut corner = getIndexedColor(n, table, cb ? upper[2] : lower[2], cg ? upper[1] : lower[1],
                                                        cr ? upper[0] : lower[0]) *
                                        (cb ? f[2] : 1 - f[2]) * (cg ? f[1] : 1 - f[1]) * (cr ? f[0] : 1 - f[0]);
                // The first corner is taken as it is, so the sum is built only by adding corners
                // in a fixed order, red fastest and blue slowest.
                sum = first ? corner : sum + corner;
                first = false;
            }
    return sum;
}

PF_Pixel referenceMix(PF_Pixel in, const ColorLut& lut, float blend)
{
    const float r = float(in.red / 255.0), g = float(in.green / 255.0), b = float(in.blue / 255.0);
    auto mix = [&](float l, float s) {
        const double v = std::round((l * blend + s * (1.0 - blend)) * 255.0);
        // NaN and negative values give 0, and values above 255 give 255.
        return static_cast<A_u_char>(std::isnan(v) || v < 0 ? 0 : v > 255 ? 255 : v);
    };
    // Alpha is passed through unchanged.
    return PF_Pixel{in.alpha, mix(lut.red, r), mix(lut.green, g), mix(lut.blue, b)};
}

PF_Pixel referencePixel(PF_Pixel in, const float* table, unsigned n, bool useRange, float low, float high, float blend)
{
    const float r = float(in.red / 255.0), g = float(in.green / 255.0), b = float(in.blue / 255.0);
    return referenceMix(in, referenceLookup(table, n, r, g, b, useRange, low, high), blend);
}

std::vector<float> randomTable(unsigned n, std::mt19937& random, float lowest, float highest)
{
    std::uniform_real_distribution<float> value(lowest, highest);
    // There are four floats for each of the n^3 entries, drawn in turn from the given generator,
    // so one seed always gives one table.
    std::vector<float> t(4 * n * n * n);
    for (float& v : t) v = value(random);
    return t;
}
