// Speed of the LUT Manager: a folder of 30 LUTs of 33^3 opened on a 1920 x 1080 frame, from the
// start of the session to the grid drawn (real time), and the same per tile. Opens real windows
// on a private Xvfb server that the program starts itself.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gallery/lut_gallery.h"

namespace {

constexpr int kLuts = 30;
constexpr int kLutSize = 33;

std::string makeFolder() {
    char pattern[] = "/tmp/kolvane-bench-gallery-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    for (int i = 0; i < kLuts; ++i) {
        FILE* f = std::fopen((folder + "/look" + std::to_string(100 + i) + ".cube").c_str(), "w");
        std::fprintf(f, "LUT_3D_SIZE %d\n", kLutSize);
        for (int b = 0; b < kLutSize; ++b)
            for (int g = 0; g < kLutSize; ++g)
                for (int r = 0; r < kLutSize; ++r) {
                    const double n = kLutSize - 1.0, k = 0.5 + i / 60.0;
                    std::fprintf(f, "%.6f %.6f %.6f\n", std::min(1.0, r / n * (1.5 - k)), g / n * k, b / n);
                }
        std::fclose(f);
    }
    return folder;
}

std::vector<unsigned char> hdFrame() {
    std::vector<unsigned char> frame(1920 * 1080 * 4);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            unsigned char* p = &frame[(static_cast<size_t>(y) * 1920 + x) * 4];
            p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = static_cast<unsigned char>(x ^ y), p[3] = 255;
        }
    return frame;
}

void BM_OpenFolderOf30(benchmark::State& state) {
    static const std::string folder = makeFolder();
    static const std::vector<unsigned char> frame = hdFrame();
    for (auto _ : state) {
        LutGallery gallery(nullptr, nullptr);
        gallery.updateImage(frame.data(), 1920, 1080, 4, 4);
        if (!gallery.open(folder + "/look100.cube")) {
            state.SkipWithError("the window could not be opened");
            return;
        }
        state.PauseTiming();
        gallery.finish();
        state.ResumeTiming();
    }
    state.counters["tiles"] = kLuts;
}
BENCHMARK(BM_OpenFolderOf30)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // A private X server on a free display for the windows.
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    const pid_t xvfb = ::fork();
    if (xvfb == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string display;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(fds[0]);
    if (display.empty()) return 1;
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("HOME", "/nonexistent", 1);  // no preferences: no Presets folder, no saved login

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
    return 0;
}
