#include "host/fxhost/png_io.h"

#include <lodepng.h>

#include <stdexcept>
#include <vector>

namespace fxhost {

const bool kPngFrames = true;

namespace {

constexpr unsigned kMaxSide = 32768;  // larger frames are refused rather than allocated

std::runtime_error pngError(const std::string& path, unsigned code) {
    return std::runtime_error(path + ": " + lodepng_error_text(code));
}

}  // namespace

uint16_t pngToHost16(uint16_t v) { return static_cast<uint16_t>((v * 32768u + 32767u) / 65535u); }

uint16_t hostToPng16(uint16_t v) {
    if (v >= 32768) return 65535;
    return static_cast<uint16_t>((v * 65535u + 16384u) / 32768u);
}

standin::World readPng(const std::string& path) {
    std::vector<unsigned char> file;
    if (lodepng::load_file(file, path) != 0 || file.empty()) throw std::runtime_error("cannot read " + path);
    unsigned width = 0, height = 0;
    lodepng::State state;
    if (unsigned code = lodepng_inspect(&width, &height, &state, file.data(), file.size())) throw pngError(path, code);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        throw std::runtime_error(path + ": frame size out of range");

    const bool deep = state.info_png.color.bitdepth == 16;
    std::vector<unsigned char> rgba;
    if (unsigned code = lodepng::decode(rgba, width, height, file, LCT_RGBA, deep ? 16 : 8)) throw pngError(path, code);

    standin::World world(static_cast<int>(width), static_cast<int>(height),
                         deep ? standin::Depth::Sixteen : standin::Depth::Eight);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            if (deep) {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 8];
                auto at = [p](int c) { return static_cast<uint16_t>((p[2 * c] << 8) | p[2 * c + 1]); };
                world.setPixel16(static_cast<int>(x), static_cast<int>(y),
                                 PF_Pixel16{pngToHost16(at(3)), pngToHost16(at(0)), pngToHost16(at(1)),
                                            pngToHost16(at(2))});
            } else {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                world.setPixel8(static_cast<int>(x), static_cast<int>(y), PF_Pixel{p[3], p[0], p[1], p[2]});
            }
        }
    return world;
}

void writePng(const std::string& path, const standin::World& world) {
    const bool deep = world.depth() == standin::Depth::Sixteen;
    if (world.depth() == standin::Depth::Float) throw std::runtime_error(path + ": float frames are not written as PNG");
    const size_t w = static_cast<size_t>(world.width());
    std::vector<unsigned char> rgba(w * world.height() * (deep ? 8 : 4));
    for (int y = 0; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x) {
            if (deep) {
                const PF_Pixel16 px = world.pixel16(x, y);
                const uint16_t c[4] = {hostToPng16(px.red), hostToPng16(px.green), hostToPng16(px.blue),
                                       hostToPng16(px.alpha)};
                unsigned char* p = &rgba[(y * w + x) * 8];
                for (int i = 0; i < 4; ++i) {
                    p[2 * i] = static_cast<unsigned char>(c[i] >> 8);
                    p[2 * i + 1] = static_cast<unsigned char>(c[i] & 0xFF);
                }
            } else {
                const PF_Pixel px = world.pixel8(x, y);
                unsigned char* p = &rgba[(y * w + x) * 4];
                p[0] = px.red;
                p[1] = px.green;
                p[2] = px.blue;
                p[3] = px.alpha;
            }
        }
    // The file keeps the world's depth: no automatic reduction to fewer bits.
    lodepng::State state;
    state.info_raw.colortype = LCT_RGBA;
    state.info_raw.bitdepth = deep ? 16 : 8;
    state.info_png.color.colortype = LCT_RGBA;
    state.info_png.color.bitdepth = deep ? 16 : 8;
    state.encoder.auto_convert = 0;
    std::vector<unsigned char> png;
    if (unsigned code = lodepng::encode(png, rgba, world.width(), world.height(), state)) throw pngError(path, code);
    if (lodepng::save_file(png, path) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace fxhost
