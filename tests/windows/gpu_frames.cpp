// Renders 16-bit and float frames on the OpenCL path of the effect module it is given, through the
// stand-in host, and writes every input frame, output frame and LUT file into a folder. Both builds
// build it: the Windows build's tests run each build's program on its own module and compare the
// two folders byte for byte.
//   gpu_frames MODULE FOLDER
// Ends with 1 and one line on the standard error stream when a frame was not coloured (an error, a
// message, a message box, or an output equal to its input): identical failures would otherwise
// compare equal.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/opencl/host_frames.h"

namespace {

constexpr int kWidth = 61, kHeight = 37;  // odd sizes: no row is a multiple of a vector width

struct LutCase {
    const char* name;
    int size;
    float range0, range1;
};
const LutCase kLuts[] = {{"full17", 17, 0.0f, 1.0f}, {"narrowed9", 9, 0.25f, 0.75f}};

struct Layout {
    const char* name;
    standin::RowOrder order;
    int extraRowBytes;
};
const Layout kLayouts[] = {{"topdown", standin::RowOrder::TopDown, 0}, {"bottomup-padded", standin::RowOrder::BottomUp, 48}};

// The pixels of a world, rows top to bottom. The row padding is left out: the render path copies the
// whole device buffer back, and the kernels of these depths never write its padding, so the padding
// of an output receives whatever that device memory held.
std::string worldBytes(const standin::World& world) {
    const std::size_t pixelBytes = static_cast<std::size_t>(world.width()) * standin::World::bytesPerPixel(world.depth());
    std::string bytes;
    for (int y = 0; y < world.height(); ++y) bytes.append(reinterpret_cast<const char*>(world.row(y)), pixelBytes);
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void renderCases(const std::string& module, const std::string& folder, standin::HostApp app, Depth depth) {
    standin::Host host(standin::Module::load(module), app);
    if (host.apply() != PF_Err_NONE) throw std::runtime_error("the effect could not be applied");
    host.setRenderChoice(1);
    unsigned seed = 1;
    for (const LutCase& lutCase : kLuts) {
        const std::string cube = folder + "/" + lutCase.name + ".cube";
        writeCubeFile(cube, randomLut(lutCase.size, 7u * lutCase.size), lutCase.size, lutCase.range0, lutCase.range1);
        if (const std::string why = chooseLut(host, cube); !why.empty()) throw std::runtime_error(why);
        for (const int blend : {255, 128}) {
            host.setBlend(blend);
            for (const Layout& layout : kLayouts) {
                const std::string name = std::string(standin::appName(app)) + "-" + depthName(depth) + "-" + lutCase.name +
                                         "-blend" + std::to_string(blend) + "-" + layout.name;
                TestImage source(depth, kWidth, kHeight);
                fillBoundaryFrame(source, boundaryGrid(depth), seed++);
                standin::World input(kWidth, kHeight, hostDepth(depth), layout.order, layout.extraRowBytes);
                standin::World output(kWidth, kHeight, hostDepth(depth), layout.order, layout.extraRowBytes);
                copyPixels(source, input);
                const std::string untouched = worldBytes(output);
                const PF_Err err = host.render(input, output);
                const std::string coloured = worldBytes(output);
                writeFile(folder + "/" + name + ".in", worldBytes(input));
                writeFile(folder + "/" + name + ".out", coloured);
                const std::string message = host.lastOutData().return_msg;
                if (err != PF_Err_NONE) throw std::runtime_error(name + ": error " + std::to_string(err));
                if (!message.empty()) throw std::runtime_error(name + ": " + message);
                if (!host.dialogs().messageBoxes().empty())
                    throw std::runtime_error(name + ": message box " + host.dialogs().messageBoxes().front().text);
                if (coloured == untouched || coloured == worldBytes(input))
                    throw std::runtime_error(name + ": the frame was not coloured");
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gpu_frames MODULE FOLDER\n");
        return 2;
    }
    try {
        for (const standin::HostApp app : {standin::HostApp::AfterEffects, standin::HostApp::Premiere})
            for (const Depth depth : {Depth::U16, Depth::F32}) renderCases(argv[1], argv[2], app, depth);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gpu_frames: %s\n", e.what());
        return 1;
    }
    return 0;
}
