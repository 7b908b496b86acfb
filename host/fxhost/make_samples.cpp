// Writes the project's sample frame (a colour chart over gradients, 640x360, 8-bit) and sample
// LUT (a warm look, 33^3 .cube) into a folder: make_samples samples/
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/fxhost/png_io.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kLutSize = 33;

struct Rgb {
    unsigned char r, g, b;
};

// Patches of a colour chart: skin tones, sky, foliage, neutrals and the primaries.
constexpr Rgb kPatches[2][6] = {
    {{115, 82, 68}, {194, 150, 130}, {98, 122, 157}, {87, 108, 67}, {133, 128, 177}, {103, 189, 170}},
    {{214, 126, 44}, {80, 91, 166}, {193, 90, 99}, {94, 60, 108}, {157, 188, 64}, {224, 163, 46}},
};
constexpr Rgb kBottomPatches[6] = {{56, 61, 150}, {70, 148, 73}, {175, 54, 60}, {231, 199, 31}, {187, 86, 149}, {8, 133, 161}};

unsigned char toByte(double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

Rgb hue(double h) {  // h in 0..1, full saturation and value
    const double r = std::fabs(h * 6.0 - 3.0) - 1.0;
    const double g = 2.0 - std::fabs(h * 6.0 - 2.0);
    const double b = 2.0 - std::fabs(h * 6.0 - 4.0);
    return {toByte(r), toByte(g), toByte(b)};
}

Rgb frameColour(int x, int y) {
    // Top 216 rows: a chart of 3 x 6 patches with 4-pixel grey gutters.
    if (y < 216) {
        const int col = x / (kWidth / 6), row = y / 72;
        if (x % (kWidth / 6) < 4 || y % 72 < 4) return {40, 40, 40};
        return row < 2 ? kPatches[row][col] : kBottomPatches[col];
    }
    const double t = static_cast<double>(x) / (kWidth - 1);
    const unsigned char v = toByte(t);
    switch ((y - 216) / 24) {
    case 0: return {v, v, v};                   // grey ramp
    case 1: return {v, 0, 0};                   // red ramp
    case 2: return {0, v, 0};                   // green ramp
    case 3: return {0, 0, v};                   // blue ramp
    case 4: return hue(t);                      // hue sweep
    default: return {toByte(std::pow(t, 2.2)), toByte(t * 0.8), toByte(1.0 - t)};  // mixed ramp
    }
}

void writeFrame(const std::filesystem::path& path) {
    standin::World frame(kWidth, kHeight, standin::Depth::Eight);
    frame.fill8([](int x, int y) {
        const Rgb c = frameColour(x, y);
        return PF_Pixel{255, c.r, c.g, c.b};
    });
    fxhost::writePng(path.string(), frame);
}

// A warm look: red lifted, blue lowered, a gentle S-curve for contrast.
double sCurve(double v) { return 0.8 * v + 0.2 * v * v * (3.0 - 2.0 * v); }

void writeLut(const std::filesystem::path& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.string().c_str(), "w"), &std::fclose);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    std::fprintf(file.get(), "TITLE \"Warm\"\nLUT_3D_SIZE %d\n", kLutSize);
    for (int b = 0; b < kLutSize; ++b)
        for (int g = 0; g < kLutSize; ++g)
            for (int r = 0; r < kLutSize; ++r) {  // red varies fastest
                const double n = kLutSize - 1;
                const double red = std::clamp(sCurve(std::pow(r / n, 0.93)) * 1.03 + 0.02, 0.0, 1.0);
                const double green = std::clamp(sCurve(g / n) * 0.99 + 0.01, 0.0, 1.0);
                const double blue = std::clamp(sCurve(std::pow(b / n, 1.08)) * 0.86, 0.0, 1.0);
                std::fprintf(file.get(), "%.6f %.6f %.6f\n", red, green, blue);
            }
    if (std::ferror(file.get())) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_samples FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        writeFrame(folder / "frame.png");
        writeLut(folder / "warm.cube");
    } catch (const std::exception& e) {
        std::cerr << "make_samples: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
