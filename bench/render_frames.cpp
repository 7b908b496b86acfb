// render_frames: the plug-in's steady-state RENDER of one raw frame through the stand-in host, in
// milliseconds per frame, for bench/compare_ffmpeg.sh (which times an ffmpeg filter on the same
// frame and LUT).
//
//   render_frames --frame F.rgba --width W --height H --lut L.cube --render cpu|opencl|none
//                 [--threads N] [--frames K] [--warmup K] [--blend 0..255] [--plugin PATH]
//
// The frame is raw RGBA bytes (ffmpeg's rgba), turned into the host's 8-bit world once. --threads
// sets the host iterator's threads (0: all cores). The plug-in is the build's own unless --plugin
// names another. "none" renders with no render choice, so only the host's own per-frame work and
// the plug-in's checks are timed. Prints the mean milliseconds of the timed frames.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/standin/standin.h"

namespace {

struct Options {
    std::string frame, lut, render = "cpu", plugin;
    int width = 0, height = 0, threads = 0, frames = 20, warmup = 3, blend = 255;
};

Options parse(int argc, char** argv) {
    std::map<std::string, std::string> values;
    for (int i = 1; i + 1 < argc; i += 2) values[argv[i]] = argv[i + 1];
    if (argc % 2 == 0) throw std::runtime_error("options come in pairs");
    Options o;
    auto text = [&](const char* name, std::string& out) {
        if (auto it = values.find(name); it != values.end()) out = it->second;
    };
    auto number = [&](const char* name, int& out) {
        if (auto it = values.find(name); it != values.end()) out = std::stoi(it->second);
    };
    text("--frame", o.frame), text("--lut", o.lut), text("--render", o.render), text("--plugin", o.plugin);
    number("--width", o.width), number("--height", o.height), number("--threads", o.threads);
    number("--frames", o.frames), number("--warmup", o.warmup), number("--blend", o.blend);
    if (o.frame.empty() || o.lut.empty() || o.width <= 0 || o.height <= 0 || o.frames <= 0)
        throw std::runtime_error("--frame, --lut, --width and --height are required");
    return o;
}

standin::World readRawFrame(const Options& o) {
    const std::size_t size = static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height) * 4;
    std::vector<unsigned char> rgba(size);
    std::ifstream in(o.frame, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(size)))
        throw std::runtime_error("cannot read " + std::to_string(size) + " bytes from " + o.frame);
    standin::World world(o.width, o.height, standin::Depth::Eight);
    world.fill8([&](int x, int y) {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * o.width + x) * 4];
        return PF_Pixel{p[3], p[0], p[1], p[2]};
    });
    return world;
}

int renderChoice(const std::string& render) {
    if (render == "opencl") return 1;
    if (render == "cpu") return 2;
    if (render == "none") return 0;
    throw std::runtime_error("--render is cpu, opencl or none");
}

void check(standin::Host& host, PF_Err err, const char* step) {
    if (err != PF_Err_NONE) throw std::runtime_error(std::string(step) + " failed with error " + std::to_string(err));
    if (!host.dialogs().messageBoxes().empty()) throw std::runtime_error(std::string(step) + " showed a message box");
    if (host.lastOutData().return_msg[0] != '\0')
        throw std::runtime_error(std::string(step) + ": " + host.lastOutData().return_msg);
}

double run(const Options& o) {
    standin::World input = readRawFrame(o);
    standin::World output(o.width, o.height, standin::Depth::Eight);
    standin::Host host(standin::Module::load(o.plugin.empty() ? KOLVANE_PLUGIN_PATH : o.plugin));
    check(host, host.apply(), "setting up the effect");
    host.dialogs().answerNextChooser(std::filesystem::absolute(o.lut).string());
    check(host, host.pressButton("Choose LUT File"), "choosing the LUT");
    host.setRenderChoice(renderChoice(o.render));
    host.setBlend(o.blend);
    host.setIterateThreads(o.threads);

    for (int i = 0; i < o.warmup; ++i) check(host, host.render(input, output), "rendering");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < o.frames; ++i) check(host, host.render(input, output), "rendering");
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / o.frames;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::printf("%.3f\n", run(parse(argc, argv)));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "render_frames: " << e.what() << "\n";
        return 1;
    }
}
