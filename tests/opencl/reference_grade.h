// The oracle for the OpenCL kernels: their arithmetic written out in plain C++, one pixel at a time.
#pragma once

#include <array>
#include <cstdint>

struct ReferenceLut {
    const float* entries = nullptr;  // size^3 entries of red, green, blue, alpha; red fastest
    int size = 0;
    float inputRange0 = 0.0f;
    float inputRange1 = 1.0f;
};

// The colour (red, green, blue) of one pixel given in the unit range: input range applied and
// clamped, looked up tetrahedrally, mixed with the clamped input by blend (0..1).
std::array<float, 3> referenceGrade(float red, float green, float blue, const ReferenceLut& lut, float blend);

// Unit-range value to a stored channel: scaled, clamped to the channel's range, truncated.
uint8_t referenceChannel8(float value);
uint16_t referenceChannel16(float value);
