// Frames and LUTs for the OpenCL tests, and the reference output the kernels must produce.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/api/ae_effect.h"

enum class Depth { U8, U16, F32 };

// "8u", "16u" or "32f", for test names and messages.
const char* depthName(Depth depth);
void PrintTo(Depth depth, std::ostream* os);

struct PixelFormatCase {
    const char* name;
    PF_PixelFormat format;
    Depth depth;
};

// The six codes the OpenCL path colours: Premiere's three and the world suite's three.
extern const std::vector<PixelFormatCase> kColouredFormats;
void PrintTo(const PixelFormatCase& format, std::ostream* os);

// Raw channel value of white: 255, 32768 or 1.0.
double whiteOf(Depth depth);

// A four-channel image (alpha, red, green, blue) in memory laid out as a host world: rows may be
// padded and stored bottom row first (negative rowbytes). Coordinates are image coordinates.
class TestImage {
public:
    TestImage(Depth depth, int width, int height, int padPixels = 0, bool bottomUp = false, unsigned char fill = 0);

    Depth depth() const { return depth_; }
    int width() const { return width_; }
    int height() const { return height_; }
    PF_LayerDef world();  // a view of this image's memory

    double channel(int x, int y, int c) const;  // stored value: 0..255, 0..65535 or any float
    void setChannel(int x, int y, int c, double value);
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    std::size_t offset(int x, int y, int c) const;
    std::size_t channelBytes() const;
    std::size_t rowBytes() const;

    Depth depth_;
    int width_, height_, padPixels_;
    bool bottomUp_;
    std::vector<unsigned char> bytes_;
};

// Raw channel values on the kernels' branch and range boundaries of depth (for float: below 0,
// above 1, NaN and both infinities too).
std::vector<double> boundaryGrid(Depth depth);

// Fills img: first every (red, green, blue) combination of grid (raw values, repeated components
// included so that equal fractions occur), then pseudo-random values; alpha pseudo-random.
void fillBoundaryFrame(TestImage& img, const std::vector<double>& grid, unsigned seed);

// size^3 entries of red, green, blue, 1.0; pseudo-random multiples of 1/1024 (so a .cube file holds
// them exactly), partly below 0 and above 1.
std::vector<float> randomLut(int size, unsigned seed);
std::vector<float> identityLut(int size);

// A .cube file of lut with an input range; values written so that reading them back is exact for
// multiples of 1/1024. Throws std::runtime_error when the file cannot be written.
void writeCubeFile(const std::string& path, const std::vector<float>& lut, int size, float range0, float range1);

// What the kernels must make of input (same geometry as input).
TestImage referenceOutput(const TestImage& input, const std::vector<float>& lut, int lutSize, float range0,
                          float range1, float blend);

// "" when every pixel of actual equals expected (integers exactly, floats within 1e-6); otherwise
// the first difference.
std::string compareImages(const TestImage& actual, const TestImage& expected);
