// The colour value of the trilinear lookup and the table-access helpers around it.
#pragma once

#include <algorithm>

struct ColorLut {
    float red;
    float green;
    float blue;

    ColorLut(float r, float g, float b) : red(r), green(g), blue(b) {}
    ColorLut(const ColorLut&) = default;
    ColorLut& operator=(const ColorLut&) = default;

    ColorLut operator*(float s) const { return ColorLut(red * s, green * s, blue * s); }
    ColorLut operator+(const ColorLut& o) const { return ColorLut(red + o.red, green + o.green, blue + o.blue); }
};

// Float offset of the entry with blue sample b, green sample g and red sample r (red varies fastest).
inline unsigned getIndex(unsigned N, unsigned b, unsigned g, unsigned r)
{
    return (b * N * N + g * N + r) * 4u;
}

inline ColorLut getIndexedColor(unsigned N, const float* table, unsigned b, unsigned g, unsigned r)
{
    const unsigned i = getIndex(N, b, g, r);
    return ColorLut(table[i], table[i + 1], table[i + 2]);
}

// The argument order of std::max / std::min matters: a NaN value ends up as `upper`.
inline float clamp(float value, float upper, float lower)
{
    return std::min(upper, std::max(value, lower));
}
