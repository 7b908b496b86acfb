// PAM frames: the header lines WIDTH, HEIGHT, DEPTH 4, MAXVAL 255, TUPLTYPE RGB_ALPHA, then the
// pixels top row first as R, G, B, A bytes.
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "host/fxhost/frame_io.h"

namespace fxhost {
namespace {

constexpr int kMaxSide = 32768;  // larger frames are refused rather than allocated

struct PamHeader {
    int width = 0, height = 0, depth = 0, maxval = 0;
    std::string tupleType;
};

PamHeader readHeader(std::istream& in, const std::string& path) {
    std::string line;
    if (!std::getline(in, line) || line != "P7") throw std::runtime_error(path + ": not a PAM file");
    PamHeader header;
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "WIDTH") words >> header.width;
        else if (key == "HEIGHT") words >> header.height;
        else if (key == "DEPTH") words >> header.depth;
        else if (key == "MAXVAL") words >> header.maxval;
        else if (key == "TUPLTYPE") words >> header.tupleType;
    }
    if (!in) throw std::runtime_error(path + ": PAM header without ENDHDR");
    return header;
}

}  // namespace

standin::World readPam(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const PamHeader h = readHeader(in, path);
    if (h.depth != 4 || h.maxval != 255 || h.tupleType != "RGB_ALPHA")
        throw std::runtime_error(path + ": only 8-bit RGB_ALPHA PAM frames are read");
    if (h.width < 1 || h.height < 1 || h.width > kMaxSide || h.height > kMaxSide)
        throw std::runtime_error(path + ": frame size out of range");
    // The pixels must be in the file before anything is allocated for them.
    const std::streamoff start = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streamoff available = in.tellg() - start;
    in.seekg(start);
    const size_t bytes = static_cast<size_t>(h.width) * static_cast<size_t>(h.height) * 4;
    if (start < 0 || available < 0 || static_cast<unsigned long long>(available) < bytes)
        throw std::runtime_error(path + ": the pixels end early");
    std::vector<unsigned char> rgba(bytes);
    if (!in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(rgba.size())))
        throw std::runtime_error(path + ": the pixels end early");
    standin::World world(h.width, h.height, standin::Depth::Eight);
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * h.width + x) * 4];
            world.setPixel8(x, y, PF_Pixel{p[3], p[0], p[1], p[2]});
        }
    return world;
}

void writePam(const std::string& path, const standin::World& world) {
    if (world.depth() != standin::Depth::Eight) throw std::runtime_error(path + ": only 8-bit frames are written as PAM");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P7\nWIDTH " << world.width() << "\nHEIGHT " << world.height()
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x) {
            const PF_Pixel px = world.pixel8(x, y);
            const char rgba[4] = {char(px.red), char(px.green), char(px.blue), char(px.alpha)};
            out.write(rgba, 4);
        }
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace fxhost
