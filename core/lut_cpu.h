// Trilinear lookup through a Lut table on the CPU: one host pixel mixed by a blend amount (the
// render command), and float or 8-bit buffers into float RGB(A) (the LUT Manager's thumbnails).
#pragma once

#include <array>
#include <memory>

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

// Where one colour component falls on its axis: the float offset of the lower sample, the distance
// to the upper one (0 at the top edge) and the weights of the two.
struct AxisSample {
    unsigned offset;
    unsigned step;
    float lowWeight;
    float highWeight;
};

// Each 8-bit value placed on one axis, a column per field so that a pixel reaches every field with
// its value as the index.
struct AxisColumns {
    std::array<unsigned, 256> offset{}, step{};
    std::array<float, 256> low{}, high{};

    AxisSample operator[](unsigned v) const { return {offset[v], step[v], low[v], high[v]}; }
};

// One 8-bit value on the red or green axis: where it falls and its weights in the order the vector
// paths lay out the corners (four floats per corner), red low, high, low, high and green low, low,
// high, high, so that one load weights four corners (two with the first half). One index reaches
// all of it, the value's share of the mix (as in HostPixelTables::keep) included.
struct alignas(64) WeightedSample {
    std::array<float, 16> weights{};
    AxisSample sample{};
    double keep = 0.0;
};

// What the host-pixel lookup needs that depends only on the table, the range and the blend: each
// 8-bit value placed on each axis, and each value's share of the mix, v/255 x (1 - blend), in
// double precision.
struct HostPixelTables {
    const float* table = nullptr;
    float blend = 0.0f;
    std::array<WeightedSample, 256> red, green;
    AxisColumns blue;
    std::array<double, 256> keep{};
};

// The host-pixel form set up once for a frame: the same bits as applyLutCPUTrilinear's host-pixel
// form with the same arguments, at a fraction of the cost per pixel. Built on the render thread,
// then only read, so the iterator's threads may share one.
class HostPixelLookup {
public:
    // The instruction sets a lookup can run on; the best one this processor has is the default.
    enum class Path { Plain, Sse2, Avx2, Avx512 };

    HostPixelLookup(const float* table, float inputRange0, float inputRange1, bool useRange,
                    unsigned int dimSize, float blend);
    // A given path, for tests and benchmarks; one the processor lacks falls back to the default.
    HostPixelLookup(const float* table, float inputRange0, float inputRange1, bool useRange,
                    unsigned int dimSize, float blend, Path path);

    static bool available(Path path);
    Path path() const { return path_; }

    // The host iterator's pixel function for this lookup, called with refcon(): the whole pixel in
    // one call. in and out may be the same pixel. Without a table the pixel is copied.
    PF_IteratePixel8Func iterateFunction() const { return pixel_; }
    void* refcon() const { return tables_.get(); }

    // One pixel, as the iterator does it.
    void apply(const PF_Pixel& in, PF_Pixel& out) const { pixel_(refcon(), 0, 0, const_cast<PF_Pixel*>(&in), &out); }

private:
    static Path bestPath();

    // On the heap: the tables are larger than a render thread's stack should carry.
    std::unique_ptr<HostPixelTables> tables_;
    Path path_ = Path::Plain;
    PF_IteratePixel8Func pixel_ = nullptr;
};
