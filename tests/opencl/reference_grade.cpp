/*
 * Grades one pixel in plain C++ the way the kernels are checked against. The input range maps each
 * channel to 0..1, which is then clamped. axisOf locates the pixel on each LUT axis. One of six
 * tetrahedra, chosen by the order of the three fractions, interpolates the four corners it uses.
 * The result is blended with the clamped input. The two channel helpers turn a unit value into a
 * stored 8- or 16-bit channel.
 */
#include "tests/opencl/reference_grade.h"

#include <algorithm>
#include <cmath>

namespace {

// fmax returns the non-NaN operand, so a NaN channel clamps to 0: fmax(NaN, 0) is 0.
float clampUnit(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

struct Axis {
    int i0;
    int i1;
    float fraction;
};

// For v = 0.5 and n = 17, s = 8, giving i0 = 8, i1 = 9 and fraction 0. At v = 1, i1 is held at n -
// 1, so the top corner is never read past the table.
Axis axisOf(float v, int n) {
    const float s = v * static_cast<float>(n - 1);
    const int i0 = std::max(static_cast<int>(std::floor(s)), 0);
    return Axis{i0, std::min(i0 + 1, n - 1), s - std::floor(s)};
}

}  // namespace

std::array<float, 3> referenceGrade(float red, float green, float blue, const ReferenceLut& lut, float blend) {
    const float width = lut.inputRange1 - lut.inputRange0;
    const float rc = clampUnit((red - lut.inputRange0) / width);
    const float gc = clampUnit((green - lut.inputRange0) / width);
    const float bc = clampUnit((blue - lut.inputRange0) / width);

    const int n = lut.size;
    const Axis b = axisOf(bc, n), g = axisOf(gc, n), r = axisOf(rc, n);
    const float fb = b.fraction, fg = g.fraction, fr = r.fraction;

    // Corner Cabc: a picks the blue index, b the green one, c the red one; k is the component.
    auto C = [&](int ab, int ag, int ar, int k) {
        const int ib = ab ? b.i1 : b.i0, ig = ag ? g.i1 : g.i0, ir = ar ? r.i1 : r.i0;
        return lut.entries[4 * (ib * n * n + ig * n + ir) + k];
    };

    std::array<float, 3> looked{};
    for (int k = 0; k < 3; ++k) {
        float v;
        // Ties fall through to later branches. With three equal fractions the last branch applies:
        // its middle weights are zero, leaving (1 - f) C000 + f C111.
        if (fb > fg && fg > fr) {
            v = (1 - fb) * C(0, 0, 0, k) + (fb - fg) * C(1, 0, 0, k) + (fg - fr) * C(1, 1, 0, k) + fr * C(1, 1, 1, k);
        } else if (fb > fg && fb > fr) {
            v = (1 - fb) * C(0, 0, 0, k) + (fb - fr) * C(1, 0, 0, k) + (fr - fg) * C(1, 0, 1, k) + fg * C(1, 1, 1, k);
        } else if (fb > fg) {
            v = (1 - fr) * C(0, 0, 0, k) + (fr - fb) * C(0, 0, 1, k) + (fb - fg) * C(1, 0, 1, k) + fg * C(1, 1, 1, k);
        } else if (fr > fg) {
            v = (1 - fr) * C(0, 0, 0, k) + (fr - fg) * C(0, 0, 1, k) + (fg - fb) * C(0, 1, 1, k) + fb * C(1, 1, 1, k);
        } else if (fr > fb) {
            v = (1 - fg) * C(0, 0, 0, k) + (fg - fr) * C(0, 1, 0, k) + (fr - fb) * C(0, 1, 1, k) + fb * C(1, 1, 1, k);
        } else {
            v = (1 - fg) * C(0, 0, 0, k) + (fg - fb) * C(0, 1, 0, k) + (fb - fr) * C(1, 1, 0, k) + fr * C(1, 1, 1, k);
        }
        looked[k] = v;
    }
    // Blend mixes the LUT result with the range-mapped, clamped input, not with the raw channel.
    return {looked[0] * blend + rc * (1 - blend), looked[1] * blend + gc * (1 - blend),
            looked[2] * blend + bc * (1 - blend)};
}

uint8_t referenceChannel8(float value) {
    // Scaling truncates after clamping: 0.5 gives 127.5, stored as 127.
    return static_cast<uint8_t>(std::fmin(std::fmax(value * 255.0f, 0.0f), 255.0f));
}

uint16_t referenceChannel16(float value) {
    // 16-bit white is 32768, so 1.0 stores 32768.
    return static_cast<uint16_t>(std::fmin(std::fmax(value * 32768.0f, 0.0f), 32768.0f));
}
