/*
 * Provides the test-side model of frames and the data fed to the OpenCL path. TestImage keeps its
 * pixels in a byte vector with optional per-row padding and bottom-up row order. It hands that
 * buffer out as a PF_LayerDef for the path to read and write, and reads channels back at any
 * depth. Boundary grids, random and identity LUTs and .cube files build the inputs.
 * referenceOutput runs referenceGrade over every pixel to give the expected frame, and
 * compareImages reports the first channel that differs.
 */
#include "tests/opencl/test_image.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <sstream>

#include "tests/opencl/reference_grade.h"

// Each name becomes part of a parameterised test's name, so names must be distinct and use only
// characters allowed in test names.
const std::vector<PixelFormatCase> kColouredFormats = {
    {"bgra", PrPixelFormat_BGRA_4444_8u, Depth::U8},
    {"bgrA", PrPixelFormat_BGRA_4444_16u, Depth::U16},
    {"bgRA", PrPixelFormat_BGRA_4444_32f, Depth::F32},
    {"ARGB32", PF_PixelFormat_ARGB32, Depth::U8},
    {"ARGB64", PF_PixelFormat_ARGB64, Depth::U16},
    {"ARGB128", PF_PixelFormat_ARGB128, Depth::F32},
};

const char* depthName(Depth depth) { return depth == Depth::U8 ? "8u" : depth == Depth::U16 ? "16u" : "32f"; }

void PrintTo(Depth depth, std::ostream* os) { *os << depthName(depth); }

void PrintTo(const PixelFormatCase& format, std::ostream* os) { *os << format.name; }

// White is the unit-range 1.0 in stored units: 255, 32768 or 1.0.
double whiteOf(Depth depth) {
    switch (depth) {
        case Depth::U8: return 255.0;
        case Depth::U16: return 32768.0;
        case Depth::F32: return 1.0;
    }
    return 0.0;
}

TestImage::TestImage(Depth depth, int width, int height, int padPixels, bool bottomUp, unsigned char fill)
    : depth_(depth), width_(width), height_(height), padPixels_(padPixels), bottomUp_(bottomUp) {
    // Every byte, padding included, starts as fill, so an output made with a marker such as 0xEE
    // shows any pixel the path left unwritten.
    bytes_.assign(rowBytes() * static_cast<std::size_t>(height), fill);
}

std::size_t TestImage::channelBytes() const {
    return depth_ == Depth::U8 ? 1 : depth_ == Depth::U16 ? 2 : 4;
}

std::size_t TestImage::rowBytes() const {
    // Padding counts whole pixels: width 40 with 3 pad pixels at 16-bit gives 43 * 4 * 2 = 344
    // bytes.
    return static_cast<std::size_t>(width_ + padPixels_) * 4 * channelBytes();
}

std::size_t TestImage::offset(int x, int y, int c) const {
    // In bottom-up order, row y lives at memory row height - 1 - y.
    const int memoryRow = bottomUp_ ? height_ - 1 - y : y;
    return static_cast<std::size_t>(memoryRow) * rowBytes() + (static_cast<std::size_t>(x) * 4 + c) * channelBytes();
}

PF_LayerDef TestImage::world() {
    PF_LayerDef world{};
    // data points at row 0, which is the last row in memory when bottom-up. The negated rowbytes
    // then steps toward lower addresses for each following row.
    world.data = bytes_.data() + offset(0, 0, 0);
    world.rowbytes = static_cast<A_long>(rowBytes()) * (bottomUp_ ? -1 : 1);
    world.width = width_;
    world.height = height_;
    world.extent_hint = PF_Rect{0, 0, width_, height_};
    return world;
}

double TestImage::channel(int x, int y, int c) const {
    const unsigned char* p = bytes_.data() + offset(x, y, c);
    switch (depth_) {
        case Depth::U8: return *p;
        // memcpy reads the value without relying on the buffer's alignment.
        case Depth::U16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        case Depth::F32: { float v; std::memcpy(&v, p, 4); return v; }
    }
    return 0.0;
}

void TestImage::setChannel(int x, int y, int c, double value) {
    unsigned char* p = bytes_.data() + offset(x, y, c);
    switch (depth_) {
        case Depth::U8: *p = static_cast<unsigned char>(value); break;
        case Depth::U16: { const uint16_t v = static_cast<uint16_t>(value); std::memcpy(p, &v, 2); break; }
        case Depth::F32: { const float v = static_cast<float>(value); std::memcpy(p, &v, 4); break; }
    }
}

std::vector<double> boundaryGrid(Depth depth) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    switch (depth) {
        case Depth::U8: return {0, 1, 63, 64, 127, 128, 191, 192, 254, 255};
        case Depth::U16: return {0, 1, 8191, 8192, 16384, 24576, 24577, 32767, 32768, 32769, 65535};
        case Depth::F32: return {-0.5, 0, 0.25, 0.5, 0.75, 1, 1.5, nan, inf, -inf};
    }
    return {};
}

void fillBoundaryFrame(TestImage& img, const std::vector<double>& grid, unsigned seed) {
    std::mt19937 random(seed);
    const double white = whiteOf(img.depth());
    auto randomValue = [&]() -> double {
        if (img.depth() == Depth::F32) return std::uniform_real_distribution<double>(-0.2, 1.2)(random);
        // 16-bit random values go up to 65535, past the 32768 white, so over-range input is
        // exercised.
        const int top = img.depth() == Depth::U8 ? 255 : 65535;
        return std::uniform_int_distribution<int>(0, top)(random);
    };
    const std::size_t n = grid.size();
    std::size_t i = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x, ++i) {
            img.setChannel(x, y, 0, std::uniform_real_distribution<double>(0.0, white)(random));
            for (int c = 1; c <= 3; ++c) {
                // The first n^3 pixels count through every grid combination, red the slowest digit
                // and blue the fastest: with n = 10, pixel 123 is grid[1], grid[2], grid[3]. Later
                // pixels are random.
                if (i < n * n * n) {
                    const std::size_t digit = c == 1 ? i / (n * n) : c == 2 ? (i / n) % n : i % n;
                    img.setChannel(x, y, c, grid[digit]);
                } else {
                    img.setChannel(x, y, c, randomValue());
                }
            }
        }
    }
}

// Alpha is always 1.0; only red, green and blue are random.
std::vector<float> randomLut(int size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> steps(-256, 1382);  // -0.25 .. 1.35 in steps of 1/1024
    std::vector<float> lut(4 * static_cast<std::size_t>(size) * size * size);
    for (std::size_t i = 0; i < lut.size(); i += 4) {
        lut[i] = steps(random) / 1024.0f;
        lut[i + 1] = steps(random) / 1024.0f;
        lut[i + 2] = steps(random) / 1024.0f;
        lut[i + 3] = 1.0f;
    }
    return lut;
}

std::vector<float> identityLut(int size) {
    std::vector<float> lut;
    const float last = static_cast<float>(size - 1);
    // Blue is the outer loop and red the inner one, matching the red-fastest entry layout that
    // referenceGrade indexes.
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) lut.insert(lut.end(), {r / last, g / last, b / last, 1.0f});
    return lut;
}

void writeCubeFile(const std::string& path, const std::vector<float>& lut, int size, float range0, float range1) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write " + path);
    // Ten decimals write 0.25 and 0.75 exactly, so the file's input range equals the one the
    // reference uses.
    std::fprintf(file, "TITLE \"opencl test\"\nLUT_3D_SIZE %d\nLUT_3D_INPUT_RANGE %.10f %.10f\n", size, range0, range1);
    // Only red, green and blue are written; the table's alpha is dropped.
    for (std::size_t i = 0; i < lut.size(); i += 4)
        std::fprintf(file, "%.10f %.10f %.10f\n", lut[i], lut[i + 1], lut[i + 2]);
    std::fclose(file);
}

TestImage referenceOutput(const TestImage& input, const std::vector<float>& lut, int lutSize, float range0,
                          float range1, float blend) {
    // Copying input keeps its depth, padding and row order, and every channel is overwritten
    // below.
    TestImage out = input;
    const ReferenceLut ref{lut.data(), lutSize, range0, range1};
    const float scale = static_cast<float>(whiteOf(input.depth()));
    for (int y = 0; y < input.height(); ++y) {
        for (int x = 0; x < input.width(); ++x) {
            float unit[3];
            for (int c = 0; c < 3; ++c) {
                const float raw = static_cast<float>(input.channel(x, y, c + 1));
                // Float channels are already on the unit scale; integer channels are divided by
                // white, for example 128 / 255 in 8-bit.
                unit[c] = input.depth() == Depth::F32 ? raw : raw / scale;
            }
            const std::array<float, 3> rgb = referenceGrade(unit[0], unit[1], unit[2], ref, blend);
            // The expected alpha is always opaque white, whatever the input alpha was.
            out.setChannel(x, y, 0, whiteOf(input.depth()));
            for (int c = 0; c < 3; ++c) {
                switch (input.depth()) {
                    case Depth::U8: out.setChannel(x, y, c + 1, referenceChannel8(rgb[c])); break;
                    case Depth::U16: out.setChannel(x, y, c + 1, referenceChannel16(rgb[c])); break;
                    case Depth::F32: out.setChannel(x, y, c + 1, rgb[c]); break;
                }
            }
        }
    }
    return out;
}

std::string compareImages(const TestImage& actual, const TestImage& expected) {
    if (actual.width() != expected.width() || actual.height() != expected.height()) return "sizes differ";
    // Integer channels must match exactly; float channels may differ by up to 1e-6.
    const double tolerance = actual.depth() == Depth::F32 ? 1e-6 : 0.0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            for (int c = 0; c < 4; ++c) {
                const double a = actual.channel(x, y, c), e = expected.channel(x, y, c);
                if (std::fabs(a - e) <= tolerance) continue;
                std::ostringstream why;
                why << "pixel (" << x << ", " << y << ") channel " << c << ": got " << a << ", expected " << e;
                return why.str();
            }
        }
    }
    // An empty string means every channel of every pixel was within tolerance.
    return "";
}
